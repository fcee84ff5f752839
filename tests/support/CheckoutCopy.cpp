/*
 * Builds a throwaway copy of parts of the checkout under a temporary root. Each file keeps its
 * path relative to the checkout, so code that finds its resources by walking up from a built file
 * sees the same layout. place hard-links files where it can and copies them otherwise.
 * useResourceFolder and copyResources give the copy a config file or resource folders of its own,
 * and resizeViewDescription rewrites the View size of a JSON description in place.
 */
#include "tests/support/CheckoutCopy.h"

#include "tests/support/BuildPaths.h"
#include "tests/support/TestEnvironment.h"

#include <unistd.h>

namespace sv::test
{
namespace
{
const juce::File checkout { paths::checkout() };

bool placeFile (const juce::File& from, const juce::File& to)
{
    if (! to.getParentDirectory().createDirectory())
        return false;

    // A hard link is tried first; when it fails, for instance across file systems, the file is
    // copied instead.
    if (::link (from.getFullPathName().toRawUTF8(), to.getFullPathName().toRawUTF8()) == 0)
        return true;

    // A copy of a program must stay runnable.
    return from.copyFileTo (to) && to.setExecutePermission (true);
}
} // namespace

CheckoutCopy::CheckoutCopy() : root (makeTempFolder ("checkout")) {}

juce::File CheckoutCopy::place (const juce::File& built) const
{
    // Anything outside the checkout gives an invalid File, as does a failure to place any file
    // below a folder.
    if (! built.isAChildOf (checkout))
        return {};

    const auto placed = root.getChildFile (built.getRelativePathFrom (checkout));

    if (built.existsAsFile())
        return placeFile (built, placed) ? placed : juce::File();

    for (const auto& file : built.findChildFiles (juce::File::findFiles, true))
        if (! placeFile (file, placed.getChildFile (file.getRelativePathFrom (built))))
            return {};

    return placed;
}

juce::File CheckoutCopy::configFile() const
{
    return root.getChildFile ("Source/Resources/Config/config.txt");
}

void CheckoutCopy::useResourceFolder (const juce::File& folder) const
{
    configFile().getParentDirectory().createDirectory();
    configFile().replaceWithText ("# A developer's configuration\nLOCATION_OF_RESOURCE_FOLDER=" + folder.getFullPathName() + "\n");
}

juce::File CheckoutCopy::copyResources (const juce::String& deliverable) const
{
    const auto sources = checkout.getChildFile ("Source/Resources");
    const auto copy = root.getChildFile ("resources-" + deliverable);
    sources.getChildFile (deliverable).copyDirectoryTo (copy);
    sources.getChildFile ("Fonts").copyDirectoryTo (copy.getChildFile ("Fonts"));
    return copy;
}

juce::File CheckoutCopy::configFileOf (const juce::File& built)
{
    // Six times "..", starting from the file itself: the folder five levels
    // above the one that holds it.
    auto folder = built;

    // With built at a/b/c/d/e/f/prog, six steps lead to a, and a's config file is returned.
    for (int i = 0; i < 6; ++i)
        folder = folder.getParentDirectory();

    return folder.getChildFile ("Source/Resources/Config/config.txt");
}

juce::File CheckoutCopy::checkoutConfigFolder()
{
    return checkout.getChildFile ("Source/Resources/Config");
}

bool resizeViewDescription (const juce::File& description, int width, int height)
{
    auto parsed = juce::JSON::parse (description);
    auto* view = parsed["View"].getDynamicObject();

    // A file that fails to parse, or has no View object, is left untouched and the function
    // returns false.
    if (view == nullptr)
        return false;

    view->setProperty ("Width", width);
    view->setProperty ("Height", height);
    return description.replaceWithText (juce::JSON::toString (parsed));
}
} // namespace sv::test
