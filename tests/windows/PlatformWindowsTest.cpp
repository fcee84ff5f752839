// The Windows platform layer with text outside ASCII: an install folder and a
// user folder named as they are on many machines (C:\Users\José).
#include "platform/Platform.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <cstdlib>
#include <vector>

#include <windows.h>

namespace
{
// The bytes are UTF-8 and include characters of two and three bytes each, so every path built from
// this name exercises the conversion between UTF-8, juce::String and wide Windows text.
const juce::String nonAscii = juce::CharPointer_UTF8 ("Jos\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac \xc3\x85se");

// getNonexistentChildFile adds a suffix when the name is taken, so each call gives a new, empty
// folder under temp\sv-win-tests. Tests that reuse the same name therefore never see each other's
// files.
juce::File freshFolder (const juce::String& name)
{
    auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getChildFile ("sv-win-tests")
                      .getNonexistentChildFile (name, "", false);
    folder.createDirectory();
    return folder;
}

// The platform layer takes and returns std::string; toStdString gives UTF-8, which is the encoding
// these tests compare against.
std::string utf8 (const juce::String& text)
{
    return text.toStdString();
}

// HKCU's setting of where the user's application data lives, put back after
// exactly as it was (type and unexpanded text: "%USERPROFILE%\AppData\Roaming").
// Every test of the prefix reads it, so this test holds the app-data lock.
class AppDataSetting final
{
public:
    // Opens the key, saves the current AppData value with its type, then writes the folder as a
    // plain REG_SZ. If the key cannot be opened, nothing is changed and the destructor does
    // nothing.
    explicit AppDataSetting (const juce::String& folder)
    {
        if (::RegOpenKeyExW (HKEY_CURRENT_USER, keyPath, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, &key) != ERROR_SUCCESS)
            return;

        DWORD size = 0;

        // The first call, with a null buffer, only asks for the size in bytes. The second fills
        // the buffer, and the last resize keeps just the bytes it returned.
        if (::RegQueryValueExW (key, L"AppData", nullptr, &previousType, nullptr, &size) == ERROR_SUCCESS)
        {
            previous.resize (size);
            hadValue = ::RegQueryValueExW (key, L"AppData", nullptr, &previousType, previous.data(), &size) == ERROR_SUCCESS;
            previous.resize (size);
        }

        // The size counts the terminating null: a 10-character folder is written as (10 + 1) * 2 =
        // 22 bytes.
        write (REG_SZ, folder.toWideCharPointer(), (DWORD) (sizeof (wchar_t) * (folder.toUTF16().length() + 1)));
    }

    // Restores the saved bytes under their old type, so a REG_EXPAND_SZ value stays unexpanded.
    // When there was no value before, the one written is deleted instead.
    ~AppDataSetting()
    {
        if (key == nullptr)
            return;

        if (hadValue)
            write (previousType, previous.data(), (DWORD) previous.size());
        else
            ::RegDeleteValueW (key, L"AppData");

        ::RegCloseKey (key);
    }

private:
    void write (DWORD type, const void* data, DWORD size)
    {
        ::RegSetValueExW (key, L"AppData", 0, type, static_cast<const BYTE*> (data), size);
    }

    static constexpr const wchar_t* keyPath = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
    HKEY key = nullptr;
    DWORD previousType = REG_NONE;
    std::vector<BYTE> previous;
    bool hadValue = false;
};
} // namespace

// Values are written through JUCE and read back through the platform layer. A string comes back as
// its UTF-8 text and a DWORD of 42 as "42". A missing value, or a key that does not exist, gives
// an empty string.
TEST (PlatformWindowsTest, RegistryValuesComeBackAsTheirText)
{
    // A random number in the key name keeps runs apart. The trailing backslash lets value names be
    // appended, and dropLastCharacters (1) strips it again before the key is deleted.
    const juce::String folder = "HKEY_LOCAL_MACHINE\\SOFTWARE\\SonvellaTests" + juce::String (juce::Random().nextInt64()) + "\\";
    const auto installFolder = "C:\\Program Files\\" + nonAscii;

    ASSERT_TRUE (juce::WindowsRegistry::setValue (folder + "InstallPath", installFolder));
    ASSERT_TRUE (juce::WindowsRegistry::setValue (folder + "Count", (juce::uint32) 42));

    EXPECT_EQ (sv::platform::readRegistryValue (utf8 (folder + "InstallPath")), utf8 (installFolder));
    EXPECT_EQ (sv::platform::readRegistryValue (utf8 (folder + "Count")), "42");
    EXPECT_EQ (sv::platform::readRegistryValue (utf8 (folder + "Missing")), "");
    EXPECT_EQ (sv::platform::readRegistryValue ("HKEY_CURRENT_USER\\Software\\x"), "");

    juce::WindowsRegistry::deleteKey (folder.dropLastCharacters (1));
}

TEST (PlatformWindowsTest, TheApplicationDataFolderOfAUserWithANonAsciiName)
{
    auto folder = freshFolder (nonAscii).getChildFile ("AppData").getChildFile ("Roaming");
    ASSERT_TRUE (folder.createDirectory());

    AppDataSetting setting (folder.getFullPathName());
    // The result holds UTF-8 bytes, so it is read as UTF-8 before being compared with JUCE's own
    // path.
    const auto reported = juce::String (juce::CharPointer_UTF8 (sv::platform::userAppDataFolder().c_str()));

    EXPECT_EQ (reported, folder.getFullPathName());
    EXPECT_TRUE (juce::File (reported).isDirectory());
}

TEST (PlatformWindowsTest, TheOpenLogRecordsNonAsciiPathsInUtf8)
{
    auto folder = freshFolder (nonAscii);
    auto log = folder.getChildFile ("opened " + nonAscii + ".log");
    const auto opened = folder.getChildFile (nonAscii + ".exe").getFullPathName();

    // With SONVELLA_OPEN_LOG set, each opened path is expected as one line of the log, in call
    // order. Setting the variable to empty afterwards turns the log off for the tests that follow.
    ASSERT_EQ (_wputenv_s (L"SONVELLA_OPEN_LOG", log.getFullPathName().toWideCharPointer()), 0);
    EXPECT_TRUE (sv::platform::openWithShell (utf8 (opened)));
    EXPECT_TRUE (sv::platform::openWithShell ("C:\\second"));
    _wputenv_s (L"SONVELLA_OPEN_LOG", L"");

    juce::StringArray lines;
    log.readLines (lines);
    lines.removeEmptyStrings();
    EXPECT_EQ (lines.joinIntoString ("|"), opened + "|C:\\second");
}

// Without the log the shell really opens the file: a script in a folder whose
// name is not ASCII leaves a mark beside itself; a missing file is refused.
TEST (PlatformWindowsTest, TheShellOpensAScriptInANonAsciiFolder)
{
    auto folder = freshFolder (nonAscii);
    auto script = folder.getChildFile ("mark " + nonAscii + ".cmd");
    auto mark = folder.getChildFile ("mark.txt");
    // %~dp0 expands to the script's own drive and folder, so the mark lands beside the script
    // whatever the folder is called.
    ASSERT_TRUE (script.replaceWithText ("@echo opened> \"%~dp0mark.txt\"\r\n"));
    ASSERT_EQ (_wputenv_s (L"SONVELLA_OPEN_LOG", L""), 0);

    EXPECT_TRUE (sv::platform::openWithShell (utf8 (script.getFullPathName())));

    // The script runs apart from this process, so this polls for up to 300 × 100 ms = 30 seconds.
    for (int i = 0; i < 300 && ! mark.existsAsFile(); ++i)
        juce::Thread::sleep (100);

    EXPECT_TRUE (mark.existsAsFile());
    EXPECT_FALSE (sv::platform::openWithShell (utf8 (folder.getChildFile ("missing " + nonAscii + ".exe").getFullPathName())));
}

// One table: what a move leaves behind, in a folder whose name is not ASCII.
TEST (PlatformWindowsTest, BundleMovesInANonAsciiFolder)
{
    // expected is both what replaceBundle must return and whether the target afterwards holds the
    // new build (true) or keeps the old one (false).
    struct Case
    {
        const char* name;
        bool sourceExists, targetExists, expected;
    };

    for (auto c : { Case { "replaces", true, true, true },
                    Case { "free name", true, false, true },
                    Case { "no source", false, true, false } })
    {
        SCOPED_TRACE (c.name);
        auto folder = freshFolder (nonAscii);
        auto source = folder.getChildFile ("new " + nonAscii + ".vst3");
        auto target = folder.getChildFile ("Sonvella " + nonAscii + ".vst3");

        // Builds a bundle with one module under Contents\x86_64-win; the module's name shows
        // afterwards which build the target holds.
        const auto makeBuild = [] (const juce::File& bundle, const char* module, const char* content)
        {
            auto file = bundle.getChildFile ("Contents").getChildFile ("x86_64-win").getChildFile (module);
            return file.create().wasOk() && file.replaceWithText (content);
        };

        if (c.sourceExists)
        {
            ASSERT_TRUE (makeBuild (source, "new.vst3", "new build"));
        }

        if (c.targetExists)
        {
            ASSERT_TRUE (makeBuild (target, "old.vst3", "old build"));
        }

        EXPECT_EQ (sv::platform::replaceBundle (utf8 (source.getFullPathName()), utf8 (target.getFullPathName())), c.expected);

        const juce::String expectedContent = c.expected ? "new build" : "old build";
        const auto inner = target.getChildFile ("Contents").getChildFile ("x86_64-win").getChildFile (c.expected ? "new.vst3" : "old.vst3");
        EXPECT_EQ (inner.loadFileAsString(), expectedContent);
        // After a successful replace, the source must no longer exist.
        EXPECT_FALSE (source.exists() && c.expected);
        // In every case, no bundle named after the target with ".previous" may be left in the
        // folder.
        EXPECT_FALSE (folder.getChildFile ("Sonvella " + nonAscii + ".vst3.previous").exists());
        folder.deleteRecursively();
    }
}
