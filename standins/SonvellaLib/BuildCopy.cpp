/*
 * Copies the plug-in's own bundle into the install folder under another name: ownBundle climbs
 * from the loaded library to its bundle folder, installFolder takes the registry path or the
 * user's Sonvella folder, and leaveBuild copies to a scratch name before platform::replaceBundle
 * moves it into place.
 */
#include "standins/SonvellaLib/BuildCopy.h"

#include "platform/Platform.h"

namespace sv::standin
{
juce::File ownBundle()
{
    // NAME.vst3/Contents/<arch>/NAME.so
    return juce::File::getSpecialLocation (juce::File::currentExecutableFile)
        .getParentDirectory()
        .getParentDirectory()
        .getParentDirectory();
}

juce::File installFolder()
{
    const juce::String registered (platform::readRegistryValue (platform::installPathKey));

    if (registered.isNotEmpty())
        return juce::File (registered);

    return juce::File (juce::String (platform::userAppDataFolder())).getChildFile ("Sonvella");
}

bool leaveBuild (const juce::String& bundleName)
{
    auto source = ownBundle();
    auto folder = installFolder();

    // Fails when there is no bundle folder to copy or the install folder cannot be made.
    if (! source.isDirectory() || ! folder.createDirectory())
        return false;

    // Copied beside the target first, so the host never finds half a bundle.
    auto scratch = folder.getNonexistentChildFile (".leaving", ".vst3", false);

    if (! source.copyDirectoryTo (scratch))
    {
        // A partial copy is removed, so the failure leaves nothing behind.
        scratch.deleteRecursively();
        return false;
    }

    const auto moved = platform::replaceBundle (scratch.getFullPathName().toStdString(),
                                                folder.getChildFile (bundleName).getFullPathName().toStdString());

    // The scratch copy is removed when the move fails, so failed calls leave no stray copies
    // behind.
    if (! moved)
        scratch.deleteRecursively();

    return moved;
}
} // namespace sv::standin
