// Installing the published plug-in archive into the install folder.
#include "host/startup/PluginArchive.h"
#include "tests/support/BuildPaths.h"
#include "tests/support/LocalObjectStore.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

namespace sv
{
namespace
{
// Builds an in-memory zip from name and content pairs, so a test can set exact entry paths,
// including ones that point outside the bundle or omit its top folder.
juce::MemoryBlock zipOf (std::initializer_list<std::pair<const char*, const char*>> entries)
{
    juce::ZipFile::Builder builder;

    for (auto [name, content] : entries)
        builder.addEntry (new juce::MemoryInputStream (content, std::strlen (content), true), 0, name, juce::Time::getCurrentTime());

    juce::MemoryOutputStream out;
    // A null progress pointer means the write reports no progress.
    builder.writeToStream (out, nullptr);
    return out.getMemoryBlock();
}

class PluginArchiveTest : public ::testing::Test
{
protected:
    // Each test gets a fresh temporary folder holding only the bundle and its archive side by
    // side, which lets the first test count that folder's children exactly.
    void SetUp() override
    {
        folder = test::makeTempFolder ("install");
        bundle = folder.getChildFile ("SonvellaLib.vst3");
        archive = folder.getChildFile ("SonvellaLib.vst3.zip");
    }

    // Stands for a plug-in that is already installed: its library holds the marker text
    // "installed", which every failed install must leave in place.
    void installWorkingBuild()
    {
        library().create();
        library().replaceWithText ("installed");
    }

    // The library sits in the VST3 Linux layout and is named after the bundle, so a library under
    // any other name in an archive must end up at this path.
    juce::File library() const { return bundle.getChildFile ("Contents/x86_64-linux/SonvellaLib.so"); }

    juce::File folder, bundle, archive;
};

TEST_F (PluginArchiveTest, ThePublishedBundleBecomesALoadablePlugIn)
{
    const auto data = test::LocalObjectStore::zipOfBundle (juce::File (test::paths::standInBundle()));
    archive.replaceWithData (data.getData(), data.getSize());
    // An older build is already installed, so the install must replace an existing bundle rather
    // than fill an empty folder.
    installWorkingBuild();

    juce::String error;
    ASSERT_TRUE (PluginArchive::install (archive, bundle, &error)) << error;

    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    // Scanning the result as VST3 shows the replaced bundle is a complete, loadable plug-in, not
    // just a set of unpacked files.
    format.findAllTypesForFile (found, bundle.getFullPathName());
    ASSERT_EQ (found.size(), 1);
    EXPECT_EQ (found[0]->name, "SonvellaLib");

    // No staging or backup folder may remain beside the bundle after a successful install.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 2) << "only the archive and the bundle";
}

TEST_F (PluginArchiveTest, ABundleWithoutItsTopFolderGetsItsLibraryNamedAfterTheBundle)
{
    // Entry paths start at Contents/ with no bundle folder, and the library is named Renamed.so.
    // The install is expected to rename it to SonvellaLib.so and keep every other file at its
    // relative path.
    const auto data = zipOf ({ { "Contents/x86_64-linux/Renamed.so", "lib" }, { "Contents/Resources/info.txt", "i" } });
    archive.replaceWithData (data.getData(), data.getSize());

    ASSERT_TRUE (PluginArchive::install (archive, bundle));
    EXPECT_EQ (library().loadFileAsString(), "lib");
    EXPECT_EQ (bundle.getChildFile ("Contents/Resources/info.txt").loadFileAsString(), "i");
}

TEST_F (PluginArchiveTest, ABadArchiveInstallsNothingAndKeepsTheInstalledPlugIn)
{
    const auto good = zipOf ({ { "SonvellaLib.vst3/Contents/x86_64-linux/SonvellaLib.so", "new" } });
    auto truncated = good;
    // Keeping only the first half of the bytes cuts off the end of the zip.
    truncated.setSize (good.getSize() / 2);

    struct Case
    {
        const char* what;
        juce::MemoryBlock data;
    };

    // Every escaping entry comes with a valid library entry, so each refusal must come from the
    // bad path alone and not from a missing library.
    const Case cases[] = {
        { "empty", {} },
        { "not a zip", juce::MemoryBlock ("<Error>NoSuchKey</Error>", 24) },
        { "truncated", truncated },
        { "no library", zipOf ({ { "SonvellaLib.vst3/Contents/Resources/info.txt", "x" } }) },
        { "parent entry", zipOf ({ { "SonvellaLib.vst3/Contents/x86_64-linux/SonvellaLib.so", "new" }, { "SonvellaLib.vst3/../escaped.txt", "x" } }) },
        { "dot-dot entry", zipOf ({ { "Contents/x86_64-linux/SonvellaLib.so", "new" }, { "Contents/../../escaped.txt", "x" } }) },
        { "absolute entry", zipOf ({ { "Contents/x86_64-linux/SonvellaLib.so", "new" }, { "/tmp/escaped.txt", "x" } }) },
        { "backslash entry", zipOf ({ { "Contents/x86_64-linux/SonvellaLib.so", "new" }, { "..\\escaped.txt", "x" } }) },
        // JUCE reads a leading "~" as the home folder.
        { "home entry", zipOf ({ { "Contents/x86_64-linux/SonvellaLib.so", "new" }, { "~/escaped.txt", "x" } }) },
    };

    for (const auto& c : cases)
    {
        // Each case starts again from the same installed build, so one case's outcome cannot mask
        // another's.
        bundle.deleteRecursively();
        installWorkingBuild();
        archive.replaceWithData (c.data.getData(), c.data.getSize());

        juce::String error;
        EXPECT_FALSE (PluginArchive::install (archive, bundle, &error)) << c.what;
        EXPECT_TRUE (error.isNotEmpty()) << c.what;
        EXPECT_EQ (library().loadFileAsString(), "installed") << c.what;
        // An escaping entry could land in the install folder, in its parent or in the home folder,
        // so all three are checked.
        EXPECT_FALSE (folder.getChildFile ("escaped.txt").exists()) << c.what;
        EXPECT_FALSE (folder.getParentDirectory().getChildFile ("escaped.txt").exists()) << c.what;
        EXPECT_FALSE (juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("escaped.txt").exists()) << c.what;
        EXPECT_FALSE (folder.getChildFile ("SonvellaLib.vst3.unpacking").exists()) << c.what << ": nothing is left beside";
    }
}

TEST_F (PluginArchiveTest, ALinkInTheArchiveIsRefused)
{
    auto outside = test::makeTempFolder ("linked");
    auto source = outside.getChildFile ("SonvellaLib.vst3");
    source.getChildFile ("Contents/x86_64-linux").createDirectory();
    source.getChildFile ("Contents/x86_64-linux/SonvellaLib.so").replaceWithText ("lib");
    outside.getChildFile ("secret.txt").replaceWithText ("outside");
    // Puts a symbolic link at Contents/escape inside the bundle that points at a file outside it;
    // the archive then carries that link.
    ASSERT_TRUE (outside.getChildFile ("secret.txt").createSymbolicLink (source.getChildFile ("Contents/escape"), true));

    const auto data = test::LocalObjectStore::zipOfBundle (source);
    archive.replaceWithData (data.getData(), data.getSize());

    EXPECT_FALSE (PluginArchive::install (archive, bundle));
    // Nothing was installed before, so a refused archive must leave no bundle at all.
    EXPECT_FALSE (bundle.exists());
}
} // namespace
} // namespace sv
