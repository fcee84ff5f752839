// Where the relay finds the standalone host, and the settings clean-up.
#include "tests/relay/RelayTestSupport.h"

#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace sv::test
{
// One row of the install-path table; each row becomes its own instance of RelayPathTest.
struct PathCase
{
    const char* name;
    const char* registryValue; // nullptr: no registry entry
    const char* expected;      // nullptr: the application-data folder
};

// The case's name, also in CTest's test name (instead of its raw bytes).
void PrintTo (const PathCase& c, std::ostream* os)
{
    *os << c.name;
}

class RelayPathTest : public ::testing::TestWithParam<PathCase> {};

TEST_P (RelayPathTest, JoinsTheInstallFolderWithAForwardSlash)
{
    const auto& row = GetParam();
    // Starts from no registry file, so a row without a value never sees a previous row's entry.
    registryFile().deleteFile();

    // An empty value still writes a line ending at "=", and the EmptyValue row expects the same
    // fallback as having no entry.
    if (row.registryValue != nullptr)
        registryFile().replaceWithText ("HKEY_LOCAL_MACHINE\\SOFTWARE\\SONVELLA\\InstallPath=" + juce::String (row.registryValue) + "\n");

    const auto expected = row.expected != nullptr
                              ? juce::String (row.expected)
                              : juce::File (juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {}))
                                    .getChildFile ("Sonvella").getFullPathName();

    EXPECT_EQ (SonvellaRelayAudioProcessor::getInstallPath(), expected);
    // The suffix is joined with a forward slash whatever the folder ends in: "C:\Sonvella\" gives
    // "C:\Sonvella\/SonvellaDaw".
    EXPECT_EQ (SonvellaRelayAudioProcessor::getStandalonePath(), expected + "/SonvellaDaw");
    registryFile().deleteFile();
}

INSTANTIATE_TEST_SUITE_P (
    Registry, RelayPathTest,
    ::testing::Values (
        PathCase { "NoValue", nullptr, nullptr },
        PathCase { "EmptyValue", "", nullptr },
        PathCase { "Backslashes", "C:\\Program Files\\Sonvella", "C:\\Program Files\\Sonvella" },
        PathCase { "TrailingBackslashKept", "C:\\Sonvella\\", "C:\\Sonvella\\" },
        PathCase { "PosixFolder", "/opt/sonvella", "/opt/sonvella" }));

// Removed are top-level files whose name has "_temp" and ends ".settings"; kept are a plain
// settings file, the upper-case "USER_TEMP" (a case-sensitive match), a ".txt" file and a matching
// file inside a subfolder (no recursion).
TEST (RelaySettingsTest, ConstructionDeletesOnlyTempSettingsFiles)
{
    auto folder = juce::File (juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {})).getChildFile ("Sonvella");
    folder.createDirectory();
    const juce::StringArray removed { "user_temp.settings", "a_temp_b.settings" };
    const juce::StringArray kept { "user.settings", "USER_TEMP.settings", "a_temp.txt" };

    for (auto& name : removed) folder.getChildFile (name).replaceWithText ("x");
    for (auto& name : kept) folder.getChildFile (name).replaceWithText ("x");
    folder.getChildFile ("sub").createDirectory();
    folder.getChildFile ("sub/inner_temp.settings").replaceWithText ("x");

    // The channels are set up first, as every processor needs them before it is built.
    RelayChannels channels;
    SonvellaRelayAudioProcessor processor;

    for (auto& name : removed) EXPECT_FALSE (folder.getChildFile (name).exists()) << name;
    for (auto& name : kept) EXPECT_TRUE (folder.getChildFile (name).exists()) << name;
    EXPECT_TRUE (folder.getChildFile ("sub/inner_temp.settings").exists());
}
} // namespace sv::test
