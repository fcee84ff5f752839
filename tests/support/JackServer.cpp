#include "tests/support/JackServer.h"

#include "tests/support/ProgramRunner.h"
#include "tests/support/TestEnvironment.h"

#include <jack/jack.h>

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace sv::test
{
namespace
{
bool waitForExit (pid_t pid, int timeoutMs)
{
    for (int waited = 0; waited <= timeoutMs; waited += 10)
    {
        int status = 0;

        if (::waitpid (pid, &status, WNOHANG) == pid)
            return true;

        juce::Thread::sleep (10);
    }

    return false;
}

bool hasEnded (pid_t pid)
{
    // Not reaped here: stop() does that, as for a server that ran.
    siginfo_t ended {};
    return ::waitid (P_PID, (id_t) pid, &ended, WEXITED | WNOHANG | WNOWAIT) == 0 && ended.si_pid == pid;
}
} // namespace

bool jackServerAnswers (const juce::String& serverName)
{
    // A server that is still starting is expected: keep libjack quiet.
    jack_set_error_function ([] (const char*) {});
    jack_set_info_function ([] (const char*) {});

    jack_status_t status {};
    auto* client = jack_client_open ("svprobe", (jack_options_t) (JackNoStartServer | JackServerName), &status,
                                     serverName.toRawUTF8());

    if (client == nullptr)
        return false;

    jack_client_close (client);
    return true;
}

JackServer::JackServer (int sampleRate, int period)
{
    static std::atomic<int> counter { 0 };
    name = "svtest-" + juce::String (::getpid()) + "-" + juce::String (++counter);

    std::vector<std::string> args { "jackd", "-n", name.toStdString(), "--no-realtime", "-d", "dummy",
                                    "-r", std::to_string (sampleRate), "-p", std::to_string (period) };
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back (a.data());
    argv.push_back (nullptr);

    // No device reservation over D-Bus: there is no session bus in CI.
    ::setenv ("JACK_NO_AUDIO_RESERVATION", "1", 1);

    auto log = testRoot().getNonexistentChildFile ("jackd", ".txt", false);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_addopen (&actions, 1, log.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2 (&actions, 1, 2);
    const auto spawned = posix_spawnp (&pid, "jackd", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy (&actions);

    if (spawned != 0)
    {
        pid = -1;
        return;
    }

    // The server must answer while it lives: one that has ended ends the wait.
    const auto started = juce::Time::getMillisecondCounter();

    while (! (running = jackServerAnswers (name)) && ! hasEnded (pid)
           && juce::Time::getMillisecondCounter() - started < (juce::uint32) hungTestMs)
        juce::Thread::sleep (50);

    previousServer = juce::SystemStats::getEnvironmentVariable ("JACK_DEFAULT_SERVER", {});
    ::setenv ("JACK_DEFAULT_SERVER", name.toRawUTF8(), 1);
    ::setenv ("JACK_NO_START_SERVER", "1", 1);
}

JackServer::~JackServer()
{
    stop();

    if (previousServer.isNotEmpty())
        ::setenv ("JACK_DEFAULT_SERVER", previousServer.toRawUTF8(), 1);
    else
        ::unsetenv ("JACK_DEFAULT_SERVER");
}

juce::StringPairArray JackServer::environment() const
{
    juce::StringPairArray variables;
    variables.set ("JACK_DEFAULT_SERVER", name);
    variables.set ("JACK_NO_START_SERVER", "1");
    return variables;
}

void JackServer::stop()
{
    if (pid <= 0)
        return;

    // Under load a server can take a while to tell its clients and leave:
    // it is given the time. One that has to be killed leaves its shared
    // memory behind.
    ::kill (pid, SIGTERM);

    if (! waitForExit (pid, 30000))
    {
        ::kill (pid, SIGKILL);
        waitForExit (pid, 5000);
    }

    pid = -1;
    running = false;

    // What is left of the server now is nobody's: its segments (after a
    // kill), and the semaphore of a client still open when its server went
    // (as in the tests of a server going away).
    for (auto& pattern : { "jack_" + name + "_*", "jack_sem.*_" + name + "_*" })
        for (auto& object : juce::File ("/dev/shm").findChildFiles (juce::File::findFiles, false, pattern))
            object.deleteFile();
}

juce::String processJackServer()
{
    static JackServer own;
    ::setenv ("JACK_DEFAULT_SERVER", own.getName().toRawUTF8(), 1);
    return own.getName();
}

juce::String jackFailuresIn (const juce::String& output)
{
    juce::StringArray failures;

    for (auto& line : juce::StringArray::fromLines (output))
        if (line.contains ("Unable to connect to JACK server") || line.contains ("Cannot connect to server")
            || (line.startsWith ("Cannot open ") && line.endsWith (" client")))
            failures.add (line);

    return failures.joinIntoString ("\n");
}
} // namespace sv::test
