// One command round trip on the host pipe: a peer sends "connected" over a
// real pipe, the host's connection answers "ready_for_login~...", the peer
// has read the whole answer. The host's message loop runs on its own thread,
// as in the program.
#include "host/pipe/DeepLink.h"
#include "host/pipe/SvProcessConnection.h"
#include "toolkit/core/EventBus.h"
#include "toolkit/core/ProcessWide.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
constexpr juce::uint32 magic = 0xf2b49e2c;

/** Blocking raw client of the host pipe. */
struct Peer
{
    int toHost = -1, fromHost = -1;

    bool open (const juce::String& path)
    {
        // The read end is opened first and non-blocking, because opening a FIFO read-only with
        // O_NONBLOCK returns at once even before the host has opened its side. The write end then
        // blocks until a reader exists on "_in".
        fromHost = ::open ((path + "_out").toRawUTF8(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        toHost = ::open ((path + "_in").toRawUTF8(), O_WRONLY | O_CLOEXEC);
        return toHost >= 0 && fromHost >= 0;
    }

    ~Peer()
    {
        ::close (toHost);
        ::close (fromHost);
    }

    void send (const juce::String& text)
    {
        juce::MemoryBlock frame;
        // The header is two 32-bit words in host byte order: the magic value, then the payload
        // length. For example, "connected" gives a length of 9 and a 17-byte frame.
        const juce::uint32 header[2] = { magic, (juce::uint32) text.getNumBytesAsUTF8() };
        frame.append (header, sizeof (header));
        frame.append (text.toRawUTF8(), text.getNumBytesAsUTF8());
        [[maybe_unused]] auto written = ::write (toHost, frame.getData(), frame.getSize());
    }

    /** Reads exactly one frame; false on a time-out. */
    bool receive (std::vector<char>& buffer)
    {
        juce::uint32 header[2];
        // The comma expression resizes the buffer only after a valid header. Short-circuiting
        // leaves the buffer untouched when the magic differs or the header read times out.
        return readExactly (header, sizeof (header)) && header[0] == magic
               && (buffer.resize (header[1]), readExactly (buffer.data(), header[1]));
    }

    bool readExactly (void* destination, size_t size)
    {
        auto* bytes = static_cast<char*> (destination);

        while (size > 0)
        {
            pollfd p { fromHost, POLLIN, 0 };
            // Each wait allows up to 5000 ms, and the limit restarts for every chunk, so only a
            // single stall of 5 s fails the read.
            if (::poll (&p, 1, 5000) <= 0)
                return false;

            // A read may return fewer bytes than requested. The pointer and remaining size advance
            // by what arrived, and the loop polls again for the rest.
            auto count = ::read (fromHost, bytes, size);
            if (count > 0)
            {
                bytes += count;
                size -= (size_t) count;
            }
        }

        return true;
    }
};

void hostPipeRoundTrip (benchmark::State& state)
{
    auto folder = juce::File::createTempFile ("pipe-bench");
    folder.createDirectory();
    auto path = folder.getChildFile ("svStandalone").getFullPathName();
    ::setenv ("SONVELLA_HOST_PIPE", path.toRawUTF8(), 1);

    // The host side lives on a message thread of its own.
    juce::WaitableEvent ready;
    std::thread messageThread ([&]
    {
        auto* mm = juce::MessageManager::getInstance();
        mm->setCurrentThreadAsMessageThread();
        sv::EventBus::create();
        sv::ProcessWide<sv::DeepLinkValues>::create();
        sv::parseDeepLink ("app://collab_code=AB12&referral_id=R&session_id=S1");
        // The event bus and deep-link values are created, and the link parsed, before the
        // connection exists. After the dispatch loop ends they are destroyed in reverse order.
        sv::ProcessWide<sv::SvProcessConnection>::create().createHostPipe();
        // The signal comes only after createHostPipe, so the peer's open on the main thread finds
        // the pipe already made.
        ready.signal();
        mm->runDispatchLoop();
        sv::ProcessWide<sv::SvProcessConnection>::destroy();
        sv::ProcessWide<sv::DeepLinkValues>::destroy();
        sv::EventBus::destroy();
    });
    ready.wait();

    {
        Peer peer;
        if (! peer.open (path))
            state.SkipWithError ("cannot open the host pipe");

        std::vector<char> answer;
        std::vector<double> microseconds;

        for (auto _ : state)
        {
            auto start = std::chrono::steady_clock::now();
            peer.send ("connected");

            if (! peer.receive (answer))
            {
                state.SkipWithError ("no answer");
                break;
            }

            // Each sample covers the send, the host's handling and the peer reading the whole
            // answer frame.
            microseconds.push_back (std::chrono::duration<double, std::micro> (std::chrono::steady_clock::now() - start).count());
        }

        if (! microseconds.empty())
        {
            std::sort (microseconds.begin(), microseconds.end());
            // This takes the nearest rank rounded down, index q × (n − 1). With 5000 samples, 0.5
            // gives index 2499 and 0.99 gives index 4949.
            auto at = [&] (double q) { return microseconds[(size_t) (q * (double) (microseconds.size() - 1))]; };
            state.counters["median_us"] = at (0.5);
            state.counters["p99_us"] = at (0.99);
        }
    }

    // The loop is stopped from this thread, and join waits for the message thread's teardown
    // before the folder is removed.
    juce::MessageManager::getInstance()->stopDispatchLoop();
    messageThread.join();
    folder.deleteRecursively();
}

// UseRealTime is set because each trip spans two threads and the pipe wait.
BENCHMARK (hostPipeRoundTrip)->Iterations (5000)->Unit (benchmark::kMicrosecond)->UseRealTime();
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
