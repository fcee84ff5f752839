/*
 * Checks the platform layer against the test environment. The registry reads from a text file of
 * key=value lines, and opening a path is either recorded in a log or, with the log variable
 * cleared, really started. Single-instance claims are keyed by program name and settings folder,
 * and a listener receives lines that later launches send under the same name. Quit signals become
 * callbacks for as long as their listener lives. Several tests rely on the test environment's
 * files and variables, and ScopedVariable puts any variable it changes back at the end of the
 * scope.
 */
#include "platform/Platform.h"
#include "tests/support/RecordingProgram.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <mutex>
#include <optional>

#include <unistd.h>

namespace sv
{
namespace
{
TEST (PlatformTest, RegistryStandInReadsExactKeys)
{
    // The text mixes a CRLF line, a line without '=', a value that itself holds '=' and a line
    // with an empty key, so each read below checks one parsing rule.
    test::registryFile().replaceWithText ("A\\B=1\r\nA\\BC=2\nbroken line\nA\\B\\C=x=y\n=empty key\n");

    // An exact key must not match the longer key "A\\BC", and the trailing "\r" of its CRLF line
    // must not end up in the value.
    EXPECT_EQ (platform::readRegistryValue ("A\\B"), "1");
    EXPECT_EQ (platform::readRegistryValue ("A\\BC"), "2");
    // The line is split at its first '=' only, so "A\\B\\C=x=y" yields "x=y".
    EXPECT_EQ (platform::readRegistryValue ("A\\B\\C"), "x=y");
    EXPECT_EQ (platform::readRegistryValue ("a\\b"), "1") << "registry keys are not case-sensitive";
    EXPECT_EQ (platform::readRegistryValue ("missing"), "");

    // With no file at all, every lookup yields an empty string instead of failing.
    test::registryFile().deleteFile();
    EXPECT_EQ (platform::readRegistryValue ("A\\B"), "");
}

TEST (PlatformTest, OpenIsRecordedWithoutStartingAnything)
{
    test::openLog().deleteFile();

    // Spaces and a ';' must come back in the log as one path, exactly as given, with true
    // returned.
    EXPECT_TRUE (platform::openWithShell ("/some folder/with spaces; rm -rf x"));
    EXPECT_TRUE (platform::openWithShell ("/second"));

    EXPECT_EQ (test::openedPaths(), juce::StringArray ({ "/some folder/with spaces; rm -rf x", "/second" }));
}

// Sets or clears a variable of this process's environment for one scope.
class ScopedVariable final
{
public:
    // An empty value means "unset", so this class cannot set a variable to the empty string.
    ScopedVariable (const char* variableName, const juce::String& value) : name (variableName)
    {
        if (const char* old = std::getenv (name); old != nullptr)
            previous = old;

        // The final 1 lets setenv overwrite a value that is already set.
        value.isEmpty() ? ::unsetenv (name) : ::setenv (name, value.toRawUTF8(), 1);
    }

    ~ScopedVariable()
    {
        // The old value comes back if there was one; a variable that was absent before is removed
        // again.
        previous.has_value() ? ::setenv (name, previous->c_str(), 1) : ::unsetenv (name);
    }

private:
    // Only the pointer is kept, so the name must outlive the object; the string literals used here
    // always do.
    const char* name;
    // Empty means the variable did not exist when the scope began.
    std::optional<std::string> previous;
};

TEST (PlatformTest, OpenRunsProgramsItselfAndHandsEverythingElseToTheOpener)
{
    const auto root = test::makeTempFolder ("open");

    // The desktop's opener, found on PATH as the real one would be.
    test::RecordingProgram opener (root.getChildFile ("bin/xdg-open"));
    // Released at once, so every start of the opener can finish without waiting; the program below
    // stays held until it is released near the end.
    opener.release();
    // The recording opener's folder goes first on PATH, so it is found before any system opener.
    const ScopedVariable path ("PATH", root.getChildFile ("bin").getFullPathName() + ":" + juce::String (std::getenv ("PATH")));
    // With the log variable cleared, opening really starts things instead of recording them,
    // unlike the previous test.
    const ScopedVariable noLog ("SONVELLA_OPEN_LOG", {});

    // A folder name that a shell would read as commands.
    const auto oddFolder = root.getChildFile ("it's \"odd\"; $(touch pwned) & `touch pwned`");
    // Placing the program inside the odd folder also makes that name its working folder, which the
    // check further down compares.
    test::RecordingProgram program (oddFolder.getChildFile ("Program"));

    const auto document = oddFolder.getChildFile ("notes.txt");
    document.replaceWithText ("not a program");

    // Marked executable, but no system can run it.
    const auto broken = oddFolder.getChildFile ("broken");
    broken.replaceWithText ("\x7f" "ELF? no");
    broken.setExecutePermission (true);

    struct Case
    {
        juce::File file;
        bool started;
        juce::String openerArgument; ///< Empty: the opener is not asked.
    };

    // Only the executable runs itself, with no arguments. A document, a folder and a missing path
    // all go to the opener as one full-path argument, and the unrunnable file returns false
    // without reaching the opener.
    const Case cases[] = {
        { program.file, true, {} },
        { document, true, document.getFullPathName() },
        { oddFolder, true, oddFolder.getFullPathName() },
        { oddFolder.getChildFile ("missing"), true, oddFolder.getChildFile ("missing").getFullPathName() },
        { broken, false, {} },
    };

    // A running total, because waitForStarts waits until that many opener starts have been seen in
    // all.
    size_t opened = 0;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file.getFullPathName());
        EXPECT_EQ (platform::openWithShell (c.file.getFullPathName().toStdString()), c.started);

        // A start returns once the program runs: its record comes, unless
        // it ends first.
        if (c.openerArgument.isNotEmpty())
        {
            ++opened;
            ASSERT_TRUE (opener.waitForStarts (opened));
            EXPECT_EQ (opener.starts().back().arguments, c.openerArgument);
        }
        else if (c.started)
        {
            ASSERT_TRUE (program.waitForStarts (1));
        }
    }

    // The program's record was seen once in the loop; a second record would mean it was also
    // started some other way.
    ASSERT_EQ (program.starts().size(), 1u) << "only the program ran itself";
    EXPECT_EQ (opener.starts().size(), opened);

    const auto started = program.starts().front();
    EXPECT_EQ (started.workingFolder, oddFolder.getFullPathName());
    EXPECT_EQ (started.arguments, "");

    // Detached: not this process's child (it never becomes its zombie), and a
    // session of its own, so the caller's terminal and group signals miss it.
    EXPECT_TRUE (test::processIsRunning (started.processId));
    // A different parent means the launch went through an intermediate process that then ended.
    EXPECT_NE (test::parentOf (started.processId), (int) ::getpid());
    EXPECT_NE (test::sessionOf (started.processId), test::sessionOf ((int) ::getpid()));

    // The wait is for the program's own end: only a hung one reaches the ceiling.
    program.release();
    // The program ends by itself once released, so hungTestMs serves only as a ceiling.
    EXPECT_TRUE (test::runUntil ([&] { return ! test::processIsRunning (started.processId); }, test::hungTestMs));

    // No file named pwned anywhere under the root or in the working folder shows that no shell
    // ever expanded the odd names.
    EXPECT_TRUE (root.findChildFiles (juce::File::findFiles, true, "pwned").isEmpty());
    EXPECT_FALSE (juce::File::getCurrentWorkingDirectory().getChildFile ("pwned").exists());
}

TEST (PlatformTest, OneInstanceClaimPerProgramAndSettingsFolder)
{
    // The settings folder does not exist yet, so claiming must work before the folder is made.
    const auto mine = test::makeTempFolder ("settings").getChildFile ("not yet made").getFullPathName().toStdString();
    const auto other = test::makeTempFolder ("settings").getFullPathName().toStdString();

    auto first = platform::claimInstance ("ClaimTest", mine);
    ASSERT_NE (first, nullptr);
    // A second claim with the same program and folder yields null while the first handle is alive.
    EXPECT_EQ (platform::claimInstance ("ClaimTest", mine), nullptr) << "held until it goes";
    EXPECT_NE (platform::claimInstance ("ClaimTest", other), nullptr) << "another user's settings folder";
    EXPECT_NE (platform::claimInstance ("OtherProgram", mine), nullptr);

    // Dropping the handle releases the claim, so the same pair can be claimed again.
    first.reset();
    EXPECT_NE (platform::claimInstance ("ClaimTest", mine), nullptr);

    // A folder that cannot hold the lock does not stop the program.
    const auto file = test::makeTempFolder ("settings").getChildFile ("a file");
    file.replaceWithText ("x");
    // No folder can be made below a regular file, yet the claim still returns a handle instead of
    // null.
    EXPECT_NE (platform::claimInstance ("ClaimTest", file.getChildFile ("below").getFullPathName().toStdString()), nullptr);
}

TEST (PlatformTest, ALaterLaunchReachesTheListener)
{
    std::mutex lock;
    std::vector<std::string> received;

    {
        // The callback may run on another thread, so the vector is only touched under the mutex.
        auto listener = platform::listenForOtherInstances ("ChannelTest", [&] (std::string line)
        {
            std::lock_guard<std::mutex> guard (lock);
            received.push_back (std::move (line));
        });
        ASSERT_NE (listener, nullptr);

        EXPECT_EQ (platform::listenForOtherInstances ("ChannelTest", [] (std::string) {}), nullptr)
            << "only one instance listens";

        EXPECT_TRUE (platform::sendToRunningInstance ("ChannelTest", "app://collab_code=1"));
        // An empty line is delivered too, which is why two lines are waited for.
        EXPECT_TRUE (platform::sendToRunningInstance ("ChannelTest", ""));

        EXPECT_TRUE (test::runUntil ([&] { std::lock_guard<std::mutex> g (lock); return received.size() == 2; }));
    }

    // Read after the listener's scope has closed, so no callback can still be writing the vector.
    EXPECT_EQ (received.front(), "app://collab_code=1");
    EXPECT_FALSE (platform::sendToRunningInstance ("ChannelTest", "x")) << "nothing listens after the listener is gone";
    EXPECT_FALSE (platform::sendToRunningInstance ("OtherName", "x"));
}

TEST (PlatformTest, QuitSignalsBecomeCallbacks)
{
    // Atomic because the callback need not run on the thread that raises the signals.
    std::atomic<int> requests { 0 };

    {
        auto listener = platform::listenForQuitRequests ([&] { ++requests; });
        ASSERT_NE (listener, nullptr);

        ::raise (SIGTERM);
        ::raise (SIGHUP);
        // SIGTERM and SIGHUP each count as one request.
        EXPECT_TRUE (test::runUntil ([&] { return requests == 2; }));
    }

    // The default disposition is back once the listener is gone.
    struct sigaction current {};
    // A null new action only reads the current disposition.
    sigaction (SIGTERM, nullptr, &current);
    EXPECT_EQ (current.sa_handler, SIG_DFL);
}
} // namespace
} // namespace sv
