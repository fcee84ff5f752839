/*
 * Tests the config file reader, the shared ConfigStore instance and settings initialisation. The
 * line rules run as a parameterised table: each case writes its text to a fresh temporary file,
 * reads it into a new store and checks every listed key, where an expected empty string stands for
 * a key that was not set. The settings tests share a fixture that closes the store's files and
 * deletes the settings folder after each test, so each test starts without that folder.
 */
#include "tests/support/TestEnvironment.h"
#include "toolkit/config/ConfigStore.h"
#include "toolkit/config/SettingsStore.h"

#include <gtest/gtest.h>

namespace sv
{
namespace
{
// One table row: name becomes the test's suffix and its printed form, fileText is written to disk
// as it stands, and expected lists the keys to look up.
struct LineCase
{
    const char* name;
    const char* fileText;
    std::vector<std::pair<const char*, const char*>> expected; // key -> value ("" = absent)
};

// Lets gtest print a case by its name rather than by its bytes.
void PrintTo (const LineCase& c, std::ostream* os)
{
    *os << c.name;
}

class ConfigLineTest : public ::testing::TestWithParam<LineCase>
{
};

TEST_P (ConfigLineTest, AppliesTheLineRules)
{
    auto file = test::makeTempFolder().getChildFile ("config.txt");
    // Written without line-end conversion, so the \r and \r\n cases reach the reader as they are
    // written.
    file.replaceWithText (GetParam().fileText, false, false, nullptr);

    ConfigStore store;
    readConfigFile (store, file.getFullPathName());

    // Values are compared as UTF-8; a key that was never set reads back as an empty string, which
    // is what the table's empty entries expect.
    for (auto [key, value] : GetParam().expected)
        EXPECT_EQ (store.get (key), juce::String (juce::CharPointer_UTF8 (value))) << "key '" << key << "'";
}

// By these rows: a line splits at its first '=' and keeps the blanks on both sides; a line with a
// trailing '#' remark, a comment line or a line with no '=' sets nothing; an empty key or value
// reads back as empty; the last of several equal keys wins; and \r, \r\n, \n and the end of the
// file all end a line. The lambda names each case after its row, such as plainKey.
INSTANTIATE_TEST_SUITE_P (Lines, ConfigLineTest, ::testing::Values (
    LineCase { "plainKey", "LOCATION_OF_RESOURCE_FOLDER=/src/res\n", { { "LOCATION_OF_RESOURCE_FOLDER", "/src/res" } } },
    LineCase { "trailingRemark", "LOCATION_OF_RESOURCE_FOLDER=/src/res #mine\n", { { "LOCATION_OF_RESOURCE_FOLDER", "" } } },
    LineCase { "commentLine", "# LOCATION_OF_RESOURCE_FOLDER=/x\n", { { "# LOCATION_OF_RESOURCE_FOLDER", "" } } },
    LineCase { "valueKeepsLaterEquals", "A=B=C\n", { { "A", "B=C" } } },
    LineCase { "emptyKeyOrValue", "=B\nA=\n", { { "", "" }, { "A", "" } } },
    LineCase { "noEquals", "JUSTTEXT\n", { { "JUSTTEXT", "" } } },
    LineCase { "blanksAreKept", "KEY = value\n", { { "KEY ", " value" }, { "KEY", "" } } },
    LineCase { "laterLineWins", "K=1\nK=2\n", { { "K", "2" } } },
    LineCase { "allLineEnds", "A=1\rB=2\r\nC=3\nD=4", { { "A", "1" }, { "B", "2" }, { "C", "3" }, { "D", "4" } } },
    LineCase { "keysAreCaseSensitive", "key=1\n", { { "key", "1" }, { "KEY", "" } } },
    LineCase { "badLinesDoNotStopTheRest", "#\nnothing\n=x\nGOOD=yes\n", { { "GOOD", "yes" } } }
), [] (const auto& info) { return std::string (info.param.name); });

// Each path must be rejected without adding a key: a folder, a missing file, a file over two
// megabytes whose first line alone would parse, and an empty path.
TEST (ConfigFileTest, UnusableFilesAddNothing)
{
    auto folder = test::makeTempFolder();

    auto huge = folder.getChildFile ("huge.txt");
    {
        juce::FileOutputStream out (huge);
        out << "A=1\n";
        // Two megabytes of zero bytes follow a valid first line; since A is expected to stay
        // unset, the file is refused as a whole rather than read up to a limit.
        juce::MemoryBlock filler (2 * 1024 * 1024, true);
        out.write (filler.getData(), filler.getSize());
    }

    for (auto path : { folder.getFullPathName(), folder.getChildFile ("missing.txt").getFullPathName(),
                       huge.getFullPathName(), juce::String() })
    {
        ConfigStore store;
        readConfigFile (store, path);
        EXPECT_EQ (store.get ("A"), "") << path;
    }
}

TEST (ConfigFileTest, BinaryContentKeepsWhatParses)
{
    auto file = test::makeTempFolder().getChildFile ("config.txt");
    const char bytes[] = "\xff\xfe\x00garbage\x01\x02=\x80\nGOOD=1\n\x00\x00";
    // sizeof counts the literal's closing zero, so the data ends with three zero bytes; the GOOD
    // line between the other bytes must still parse.
    file.replaceWithData (bytes, sizeof (bytes));

    ConfigStore store;
    readConfigFile (store, file.getFullPathName());
    EXPECT_EQ (store.get ("GOOD"), "1");
}

TEST (ConfigStoreTest, InstanceIsCreatedOnceAndReleased)
{
    // instance() is expected to return the same object until release(), and a fresh, empty one
    // afterwards; the closing release() leaves no store behind for later tests.
    auto& first = ConfigStore::instance();
    first.set ("K", "V");
    EXPECT_EQ (&ConfigStore::instance(), &first);

    ConfigStore::release();
    EXPECT_EQ (ConfigStore::instance().get ("K"), "");
    ConfigStore::release();
}

class SettingsTest : public ::testing::Test
{
protected:
    // Closes the store's files before deleting the folder, so the next test starts without a
    // settings folder.
    void TearDown() override
    {
        settingsStore().closeFiles();
        settingsFolder().deleteRecursively();
    }
};

TEST_F (SettingsTest, RemovesTempSettingsAndWritesTheTestKey)
{
    auto folder = settingsFolder();
    folder.getChildFile ("sub").createDirectory();

    // Only top-level files whose names contain _temp and end in .settings are expected to go; the
    // other .settings files, the .txt file and the file in the subfolder are expected to stay.
    for (auto name : { "SonvellaDaw_temp.settings", "x_temp_y.settings", "SonvellaDaw.settings",
                       "SonvellaRelay.settings", "notes_temp.txt", "sub/inner_temp.settings" })
        folder.getChildFile (name).replaceWithText ("<?xml version=\"1.0\"?><PROPERTIES/>");

    initialiseSettings ("SonvellaDaw");

    EXPECT_FALSE (folder.getChildFile ("SonvellaDaw_temp.settings").exists());
    EXPECT_FALSE (folder.getChildFile ("x_temp_y.settings").exists());
    EXPECT_TRUE (folder.getChildFile ("SonvellaRelay.settings").exists());
    EXPECT_TRUE (folder.getChildFile ("notes_temp.txt").exists());
    EXPECT_TRUE (folder.getChildFile ("sub/inner_temp.settings").exists());

    // initialiseSettings is expected to write an entry named test with the value TEST into the
    // file named after the application.
    auto xml = juce::parseXML (folder.getChildFile ("SonvellaDaw.settings"));
    ASSERT_NE (xml, nullptr);
    auto* entry = xml->getChildByAttribute ("name", "test");
    ASSERT_NE (entry, nullptr);
    EXPECT_EQ (entry->getStringAttribute ("val"), "TEST");
}

TEST_F (SettingsTest, CreatesTheFolderAndUsesTheDeliverablesName)
{
    settingsFolder().deleteRecursively();

    initialiseSettings ("SonvellaRelay");

    EXPECT_TRUE (settingsFolder().getChildFile ("SonvellaRelay.settings").existsAsFile());
    // The folder is expected to sit directly in XDG_CONFIG_HOME, which isolateEnvironment()
    // pointed into the test root.
    EXPECT_EQ (settingsFolder().getParentDirectory().getFullPathName(),
               juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {}));

    auto* user = settingsStore().getUserSettings();
    ASSERT_NE (user, nullptr);
    EXPECT_EQ (user->getValue ("test"), "TEST");
}

TEST_F (SettingsTest, AFolderThatCannotBeCreatedIsNotFatal)
{
    // A plain file where the settings folder should be.
    settingsFolder().deleteRecursively();
    // With a plain file where the folder belongs, creating the folder fails; initialiseSettings
    // must still return and leave that file in place.
    settingsFolder().replaceWithText ("in the way");

    initialiseSettings ("SonvellaDaw");

    EXPECT_TRUE (settingsFolder().existsAsFile());
    settingsFolder().deleteFile();
}
} // namespace
} // namespace sv
