#pragma once

#include "tests/support/ProgramRunner.h"

#include <juce_core/juce_core.h>

namespace sv::test
{
/** A JACK server with the dummy back end (a real, real-time paced device
    without a sound card) under a name of its own, started by the constructor
    and stopped by the destructor. While it exists, JACK clients of this
    process (JUCE's JACK device type among them) reach it. */
class JackServer final
{
public:
    explicit JackServer (int sampleRate = 48000, int period = 512);
    ~JackServer();

    /** True once the server accepts clients. */
    bool isRunning() const noexcept { return running; }

    /** How jackd ended (or that it runs, or why it could not be started)
        and what it printed: for the message of a failed start or wait. */
    juce::String describe();

    /** The jackd process: what a wait on the server or on its clients leans on. */
    ProgramRunner& program() noexcept { return server; }

    /** The server's name (JACK_DEFAULT_SERVER for its clients). */
    const juce::String& getName() const noexcept { return name; }

    /** The variables that point a child program at this server. */
    juce::StringPairArray environment() const;

    /** Ends the server, as when a device goes away, and removes what it
        leaves in /dev/shm. */
    void stop();

    JackServer (const JackServer&) = delete;
    JackServer& operator= (const JackServer&) = delete;

private:
    juce::String name, previousServer, failure;
    ProgramRunner server;
    bool running = false, stopped = false;
};

/** True when a JACK client can open the named server. */
bool jackServerAnswers (const juce::String& serverName);

/** A server of this test process, started on first use and stopped when
    the process ends; now the default of the process's clients. */
JackServer& processJackServer();

/** The lines of a program's output in which libjack or JUCE say that a
    client could not reach its server; "" when there are none. */
juce::String jackFailuresIn (const juce::String& output);
} // namespace sv::test
