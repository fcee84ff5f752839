// One command round trip on the host pipe beside a bare pair of JUCE
// connections over the same kind of pipe. In both, a JUCE client sends
// "connected" and waits until the whole answer has arrived on its reader
// thread: from the host's connection "ready_for_login~...", from a bare JUCE
// server the same frame. Both servers live on one message thread of their
// own, as in the program.
#include "benchmarks/support/PairedRows.h"
#include "host/pipe/DeepLink.h"
#include "host/pipe/SvProcessConnection.h"
#include "toolkit/core/EventBus.h"
#include "toolkit/core/ProcessWide.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

namespace
{
constexpr juce::uint32 magic = 0xf2b49e2c;
constexpr int answerWaitMs = 5000;

/** A client whose reader thread hands each received frame to the sender. */
class Client final : public juce::InterprocessConnection
{
public:
    Client() : juce::InterprocessConnection (false, magic) {}
    ~Client() override { disconnect (-1, Notify::no); }

    void connectionMade() override {}
    void connectionLost() override {}

    void messageReceived (const juce::MemoryBlock& message) override
    {
        last = message;
        answered.signal();
    }

    /** Sends the text and waits for one frame; false when none came. */
    bool roundTrip (const juce::MemoryBlock& text)
    {
        return sendMessage (text) && answered.wait (answerWaitMs);
    }

    juce::MemoryBlock last;

private:
    juce::WaitableEvent answered;
};

/** A server that answers every frame with one fixed frame. */
class EchoServer final : public juce::InterprocessConnection
{
public:
    EchoServer() : juce::InterprocessConnection (true, magic) {}
    ~EchoServer() override { disconnect (-1, Notify::no); }

    void connectionMade() override {}
    void connectionLost() override {}
    void messageReceived (const juce::MemoryBlock&) override { sendMessage (answer); }

    juce::MemoryBlock answer;
};

/** Both servers on their message thread, and a connected client for each. */
struct Pipes
{
    Pipes()
    {
        folder.createDirectory();
        ::setenv ("SONVELLA_HOST_PIPE", hostPath.toRawUTF8(), 1);

        juce::WaitableEvent ready;
        messageThread = std::thread ([this, &ready]
        {
            auto* mm = juce::MessageManager::getInstance();
            mm->setCurrentThreadAsMessageThread();
            sv::EventBus::create();
            sv::ProcessWide<sv::DeepLinkValues>::create();
            sv::parseDeepLink ("app://collab_code=AB12&referral_id=R&session_id=S1");
            sv::ProcessWide<sv::SvProcessConnection>::create().createHostPipe();
            echo = std::make_unique<EchoServer>();
            echo->createPipe (echoPath, -1, false);
            ready.signal();

            mm->runDispatchLoop();

            echo.reset();
            sv::ProcessWide<sv::SvProcessConnection>::destroy();
            sv::ProcessWide<sv::DeepLinkValues>::destroy();
            sv::EventBus::destroy();
        });
        ready.wait();

        // A client opens its reading side from its reader thread; the host
        // gives up a peer it cannot write to, so that side must be open
        // before the first frame goes out.
        const bool clientsOpen = toHost.connectToPipe (hostPath, -1) && toEcho.connectToPipe (echoPath, -1);
        juce::Thread::sleep (200);

        // The host's answer, once, is the frame the bare server gives back.
        if (clientsOpen && toHost.roundTrip (connected))
        {
            echo->answer = toHost.last;
            echoReady = true;
        }
    }

    ~Pipes()
    {
        toHost.disconnect (-1, juce::InterprocessConnection::Notify::no);
        toEcho.disconnect (-1, juce::InterprocessConnection::Notify::no);

        auto* mm = juce::MessageManager::getInstance();
        mm->stopDispatchLoop();
        messageThread.join();
        mm->setCurrentThreadAsMessageThread();
        folder.deleteRecursively();
    }

    juce::File folder = juce::File::createTempFile ("pipe-bench");
    juce::String hostPath = folder.getChildFile ("svStandalone").getFullPathName();
    juce::String echoPath = folder.getChildFile ("echo").getFullPathName();
    const juce::MemoryBlock connected { "connected", 9 };
    std::unique_ptr<EchoServer> echo;
    std::thread messageThread;
    Client toHost, toEcho;
    bool echoReady = false;
};

std::unique_ptr<Pipes> pipes;

Pipes& getPipes()
{
    if (pipes == nullptr)
        pipes = std::make_unique<Pipes>();

    return *pipes;
}

/** Times each round trip; the median of a repetition is its figure, as a
    late wake-up of one thread can stretch a single trip many times over. */
void timeRoundTrips (benchmark::State& state, Client& client, bool ready, const juce::MemoryBlock& text)
{
    if (! ready)
    {
        state.SkipWithError ("the pipe did not answer");
        return;
    }

    std::vector<double> nanoseconds;
    nanoseconds.reserve ((size_t) state.max_iterations);

    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();

        if (! client.roundTrip (text))
        {
            state.SkipWithError ("no answer");
            break;
        }

        const auto trip = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime (trip);
        nanoseconds.push_back (trip * 1e9);
    }

    if (! nanoseconds.empty())
    {
        std::sort (nanoseconds.begin(), nanoseconds.end());
        state.counters["figure_ns"] = nanoseconds[nanoseconds.size() / 2];
        state.counters["p99_ns"] = nanoseconds[(size_t) (0.99 * (double) (nanoseconds.size() - 1))];
    }
}

void hostPipeRoundTrip (benchmark::State& state)
{
    auto& p = getPipes();
    timeRoundTrips (state, p.toHost, p.echoReady, p.connected);
}

void bareJucePairRoundTrip (benchmark::State& state)
{
    auto& p = getPipes();
    timeRoundTrips (state, p.toEcho, p.echoReady, p.connected);
}
} // namespace

BENCHMARK (hostPipeRoundTrip)->Iterations (3000)->UseManualTime()->Unit (benchmark::kMicrosecond);
BENCHMARK (bareJucePairRoundTrip)->Iterations (3000)->UseManualTime()->Unit (benchmark::kMicrosecond);

namespace
{
const bool registered = sv::bench::addPairedRow ({ "Pipe round trip", "hostPipeRoundTrip",
                                                   "bare JUCE connection pair", "bareJucePairRoundTrip", "<= 1.0x" })
                        && sv::bench::atEndOfRun ([] { pipes.reset(); });
} // namespace
