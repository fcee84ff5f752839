#include "tests/support/JackServer.h"

#include "tests/support/TestEnvironment.h"

#include <jack/jack.h>

#include <csignal>
#include <unistd.h>

namespace sv::test
{
namespace
{
// A program runs by its path: jackd's is looked up once.
juce::String jackdPath()
{
    static const auto path = []
    {
        for (auto& folder : juce::StringArray::fromTokens (juce::SystemStats::getEnvironmentVariable ("PATH", {}), ":", ""))
            if (folder.startsWithChar ('/') && juce::File (folder).getChildFile ("jackd").existsAsFile())
                return juce::File (folder).getChildFile ("jackd").getFullPathName();

        return juce::String();
    }();

    return path;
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

    // No device reservation over D-Bus: there is no session bus in CI.
    ::setenv ("JACK_NO_AUDIO_RESERVATION", "1", 1);

    const auto jackd = jackdPath();

    if (jackd.isEmpty())
    {
        failure = "no jackd on PATH";
    }
    else if (! server.start (jackd, { "-n", name, "--no-realtime", "-d", "dummy", "-r", juce::String (sampleRate),
                                      "-p", juce::String (period) }))
    {
        failure = jackd + " could not be started";
    }
    else
    {
        // The server must answer while it lives: one that has ended ends the wait.
        const auto started = juce::Time::getMillisecondCounter();

        while (! (running = jackServerAnswers (name)) && server.isRunning())
        {
            if (juce::Time::getMillisecondCounter() - started > (juce::uint32) hungTestMs)
            {
                failure = "no answer after " + juce::String (hungTestMs / 1000) + " s, which only a hung test takes";
                break;
            }

            juce::Thread::sleep (50);
        }
    }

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

juce::String JackServer::describe()
{
    juce::String text = "the JACK server " + name + ": ";

    if (failure.isNotEmpty())
        text << failure << (server.processId() > 0 ? "; " : "");

    if (server.processId() > 0)
        text << server.describe();

    return text;
}

void JackServer::stop()
{
    if (stopped)
        return;

    stopped = true;
    running = false;

    // Under load a server can take a while to tell its clients and leave:
    // it is given the time. One that has to be killed leaves its shared
    // memory behind.
    if (server.isRunning())
    {
        server.signal (SIGTERM);

        if (server.waitForExit (30000) == -1 && server.isRunning())
        {
            server.signal (SIGKILL);
            server.waitForExit();
        }
    }

    // What is left of the server now is nobody's: its segments (after a
    // kill), and the semaphore of a client still open when its server went
    // (as in the tests of a server going away).
    for (auto& pattern : { "jack_" + name + "_*", "jack_sem.*_" + name + "_*" })
        for (auto& object : juce::File ("/dev/shm").findChildFiles (juce::File::findFiles, false, pattern))
            object.deleteFile();
}

JackServer& processJackServer()
{
    static JackServer own;
    ::setenv ("JACK_DEFAULT_SERVER", own.getName().toRawUTF8(), 1);
    return own;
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
