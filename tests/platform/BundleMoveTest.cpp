// Moving plug-in builds over one another in the install folder.
#include "platform/Platform.h"
#include "tests/support/BuildPaths.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

namespace sv
{
namespace
{
// Builds bundle-shaped folders in a temporary folder and moves one onto another with
// platform::replaceBundle. Each bundle has a library under Contents/x86_64-linux, named after the
// bundle and holding a marker text. The marker read back from the target's library shows which
// build ended up installed, and the library's file name shows that it was renamed to match the
// target bundle. The tests cover replacing an installed bundle, moving onto a free name, moving
// plain files, failed moves that must leave both sides unchanged, and a real built bundle that
// must still load as a VST3 plug-in after the move.
juce::File libraryOf (const juce::File& bundle, const juce::String& name)
{
    return bundle.getChildFile ("Contents/x86_64-linux/" + name + ".so");
}

/** A bundle-shaped folder whose library holds a marker text. */
juce::File makeBundle (const juce::File& folder, const juce::String& name, const juce::String& marker)
{
    auto bundle = folder.getChildFile (name + ".vst3");
    // create makes the library's parent folders and an empty file; the marker is written
    // afterwards, so reading it back identifies the build.
    libraryOf (bundle, name).create();
    libraryOf (bundle, name).replaceWithText (marker);
    bundle.getChildFile ("Contents/Resources/moduleinfo.json").create();
    return bundle;
}

bool move (const juce::File& source, const juce::File& target)
{
    return platform::replaceBundle (source.getFullPathName().toStdString(), target.getFullPathName().toStdString());
}

TEST (BundleMoveTest, ANewerBuildReplacesTheInstalledOneWithItsLibraryRenamed)
{
    auto folder = test::makeTempFolder();
    auto installed = makeBundle (folder, "SonvellaLib", "old");
    auto newer = makeBundle (folder, "SonvellaLibNew", "new");

    ASSERT_TRUE (move (newer, installed));

    EXPECT_FALSE (newer.exists());
    // The library now sits under the name SonvellaLib.so and carries the newer build's marker, and
    // no SonvellaLibNew.so is left inside.
    EXPECT_EQ (libraryOf (installed, "SonvellaLib").loadFileAsString(), "new");
    EXPECT_FALSE (libraryOf (installed, "SonvellaLibNew").exists());
    EXPECT_TRUE (installed.getChildFile ("Contents/Resources/moduleinfo.json").existsAsFile());

    juce::Array<juce::File> left;
    folder.findChildFiles (left, juce::File::findFilesAndDirectories, false);
    // Only the installed bundle is left, so neither the source nor any copy of the old build stays
    // in the folder.
    EXPECT_EQ (left.size(), 1) << "nothing is left beside the bundle";
}

TEST (BundleMoveTest, MovingOntoAFreeNameAndMovingPlainFiles)
{
    auto folder = test::makeTempFolder();
    auto temp = makeBundle (folder, "tempSonvellaLib", "temp");
    auto target = folder.getChildFile ("SonvellaLib.vst3");

    // tempSonvellaLib.so is renamed to SonvellaLib.so, after the target bundle's name.
    ASSERT_TRUE (move (temp, target));
    EXPECT_EQ (libraryOf (target, "SonvellaLib").loadFileAsString(), "temp");

    auto file = folder.getChildFile ("a.bin");
    auto other = folder.getChildFile ("b.bin");
    file.replaceWithText ("a");
    other.replaceWithText ("b");
    // Plain files need no library renaming; the target is simply overwritten by the source.
    ASSERT_TRUE (move (file, other));
    EXPECT_EQ (other.loadFileAsString(), "a");
    EXPECT_FALSE (file.exists());
}

TEST (BundleMoveTest, AFailedMoveLeavesBothBuildsAsTheyWere)
{
    auto folder = test::makeTempFolder();
    auto installed = makeBundle (folder, "SonvellaLib", "old");

    // A missing source fails, and the installed build keeps its marker.
    EXPECT_FALSE (move (folder.getChildFile ("SonvellaLibNew.vst3"), installed)) << "no source";
    EXPECT_EQ (libraryOf (installed, "SonvellaLib").loadFileAsString(), "old");

    // A target whose folder is a plain file cannot be written.
    auto blocker = folder.getChildFile ("blocker");
    blocker.replaceWithText ("x");
    auto newer = makeBundle (folder, "SonvellaLibNew", "new");

    // The target's parent is a plain file, so nothing can be written there, and the move fails.
    EXPECT_FALSE (move (newer, blocker.getChildFile ("SonvellaLib.vst3")));
    EXPECT_EQ (libraryOf (newer, "SonvellaLibNew").loadFileAsString(), "new") << "the source keeps its own library name";
    EXPECT_EQ (libraryOf (installed, "SonvellaLib").loadFileAsString(), "old");
}

TEST (BundleMoveTest, TheBuiltPlugInStaysLoadableUnderANewName)
{
    auto folder = test::makeTempFolder();
    auto copy = folder.getChildFile ("SonvellaLibNew.vst3");
    ASSERT_TRUE (juce::File (test::paths::standInBundle()).copyDirectoryTo (copy));
    // Renames the copied library so that the copy looks like a newer build with its own name; the
    // move must rename it back.
    ASSERT_TRUE (libraryOf (copy, "SonvellaLib").moveFileTo (libraryOf (copy, "SonvellaLibNew")));

    auto target = folder.getChildFile ("SonvellaLib.vst3");
    ASSERT_TRUE (move (copy, target));

    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    // Scans the moved bundle as VST3 and expects exactly one plug-in, named SonvellaLib.
    format.findAllTypesForFile (found, target.getFullPathName());
    ASSERT_EQ (found.size(), 1);
    EXPECT_EQ (found[0]->name, "SonvellaLib");
}
} // namespace
} // namespace sv
