/*
 * Unpacks a zip archive of a plug-in bundle into a staging folder beside the bundle, then moves
 * that folder over the bundle. Every entry is checked before it is written: no links, no absolute
 * or ".." names, and no target outside the staging folder. The unpacked tree must also hold a .so
 * under Contents. On any failure the staging folder is removed and the bundle is not touched.
 */
#include "host/startup/PluginArchive.h"

#include "platform/Platform.h"

namespace sv
{
namespace
{
// Entry names are archive text: only plain relative names below the bundle.
bool isSafeEntryName (const juce::String& name)
{
    // Rejects empty names, absolute paths, backslashes and drive colons.
    if (name.isEmpty() || name.startsWithChar ('/') || name.containsAnyOf ("\\:"))
        return false;

    // Any ".." path segment is rejected, wherever it appears in the name.
    for (const auto& part : juce::StringArray::fromTokens (name, "/", ""))
        if (part == "..")
            return false;

    return true;
}

// Archives made by zipping the bundle folder itself start every entry with
// "NAME.vst3/"; that folder is the bundle and is dropped.
juce::String commonBundleFolder (const juce::ZipFile& zip)
{
    juce::String folder;

    for (int i = 0; i < zip.getNumEntries(); ++i)
    {
        const auto first = zip.getEntry (i)->filename.upToFirstOccurrenceOf ("/", true, false);

        // Returns empty, so nothing is dropped, as soon as one entry's first segment is not a
        // ".vst3/" folder or differs from the others. An archive with no entries also returns
        // empty.
        if (! first.endsWithIgnoreCase (".vst3/") || (folder.isNotEmpty() && first != folder))
            return {};

        folder = first;
    }

    return folder;
}

bool holdsLibrary (const juce::File& bundle)
{
    return bundle.getChildFile ("Contents").findChildFiles (juce::File::findFiles, true, "*.so").size() > 0;
}

bool fail (juce::String* error, const juce::String& reason)
{
    if (error != nullptr)
        *error = reason;

    return false;
}

bool unpack (juce::ZipFile& zip, const juce::File& staging, juce::String* error)
{
    const auto dropped = commonBundleFolder (zip);

    for (int i = 0; i < zip.getNumEntries(); ++i)
    {
        const auto* entry = zip.getEntry (i);
        // With "SonvellaLib.vst3/" dropped,
        // "SonvellaLib.vst3/Contents/x86_64-linux/SonvellaLib.so" becomes
        // "Contents/x86_64-linux/SonvellaLib.so".
        const auto name = entry->filename.substring (dropped.length());

        if (entry->isSymbolicLink)
            return fail (error, "the archive holds a link: " + entry->filename);

        // The entry for the dropped folder itself becomes an empty name, so it is skipped here
        // instead of being rejected by isSafeEntryName.
        if (name.isEmpty() && entry->filename == dropped)
            continue;

        if (! isSafeEntryName (name))
            return fail (error, "an archive entry leaves the bundle: " + entry->filename);

        const auto target = staging.getChildFile (name);

        // A second check on the path that was actually resolved, after the checks on the name
        // alone.
        if (! target.isAChildOf (staging))
            return fail (error, "an archive entry leaves the bundle: " + entry->filename);

        // Zip entries whose names end in '/' are folders.
        if (name.endsWithChar ('/'))
        {
            if (! target.createDirectory())
                return fail (error, "cannot create " + target.getFullPathName());

            continue;
        }

        std::unique_ptr<juce::InputStream> in (zip.createStreamForEntry (i));

        if (in == nullptr || ! target.getParentDirectory().createDirectory())
            return fail (error, "cannot unpack " + entry->filename);

        juce::FileOutputStream out (target);

        if (! out.openedOk())
            return fail (error, "cannot write " + target.getFullPathName());

        const auto written = out.writeFromInputStream (*in, -1);
        out.flush();

        // A short write or a stream error counts as damage, so a truncated entry is never
        // installed.
        if (written != entry->uncompressedSize || out.getStatus().failed())
            return fail (error, "the archive is damaged at " + entry->filename);

        // Files exactly two levels under Contents, such as Contents/x86_64-linux/SonvellaLib.so,
        // are made executable.
        if (target.getParentDirectory().getParentDirectory() == staging.getChildFile ("Contents"))
            target.setExecutePermission (true);
    }

    // The archive must hold at least one .so anywhere under Contents.
    if (! holdsLibrary (staging))
        return fail (error, "the archive holds no plug-in library");

    return true;
}
} // namespace

bool PluginArchive::install (const juce::File& archive, const juce::File& bundle, juce::String* error)
{
    if (! archive.existsAsFile() || archive.getSize() == 0)
        return fail (error, "the archive is empty");

    // "<bundle>.unpacking" beside the bundle is emptied first, so files left by an earlier attempt
    // cannot mix with this one.
    const auto staging = bundle.getSiblingFile (bundle.getFileName() + ".unpacking");
    staging.deleteRecursively();

    if (! staging.createDirectory())
        return fail (error, "cannot create " + staging.getFullPathName());

    bool installed = false;
    {
        // The ZipFile lives only in this block, so the archive is released before the staging
        // folder is cleaned up.
        juce::ZipFile zip (archive);

        // JUCE lists no entries for a file that is not a zip archive, so that case and an empty
        // archive both fail here.
        if (zip.getNumEntries() == 0)
            fail (error, "the archive is not a zip archive or is empty");
        else if (unpack (zip, staging, error))
            installed = platform::replaceBundle (staging.getFullPathName().toStdString(), bundle.getFullPathName().toStdString())
                        || fail (error, "cannot move the unpacked bundle to " + bundle.getFullPathName());
    }

    // After a failed unpack or move only the staging folder is deleted; the bundle stays as it
    // was.
    if (! installed)
        staging.deleteRecursively();

    return installed;
}
} // namespace sv
