#include "tests/windows/ChildModes.h"

#include "standins/client/RelaySegmentReader.h"

namespace sv::test::ChildModes
{
namespace
{
constexpr juce::uint32 magic = 0xf2b49e2c;
constexpr int ioTimeoutMs = 60000;

bool readExactly (juce::NamedPipe& pipe, void* data, int size)
{
    auto* bytes = static_cast<char*> (data);

    for (int done = 0; done < size;)
    {
        auto count = pipe.read (bytes + done, size - done, ioTimeoutMs);

        if (count <= 0)
            return false;

        done += count;
    }
    return true;
}

bool writeFrame (juce::NamedPipe& pipe, const juce::String& text)
{
    const juce::uint32 header[2] = { juce::ByteOrder::swapIfBigEndian (magic),
                                     juce::ByteOrder::swapIfBigEndian ((juce::uint32) text.getNumBytesAsUTF8()) };
    juce::MemoryBlock frame (header, sizeof (header));
    frame.append (text.toRawUTF8(), text.getNumBytesAsUTF8());
    return pipe.write (frame.getData(), (int) frame.getSize(), ioTimeoutMs) == (int) frame.getSize();
}

// "<index>:<size>\n" then 'x' up to size: anything else is a cut or mixed frame.
juce::String judge (const juce::MemoryBlock& payload)
{
    auto text = payload.toString();
    auto index = text.upToFirstOccurrenceOf (":", false, false);
    auto size = text.fromFirstOccurrenceOf (":", false, false).upToFirstOccurrenceOf ("\n", false, false).getIntValue();
    auto prefix = index.length() + 1 + juce::String (size).length() + 1;
    bool whole = (int) payload.getSize() == size && size >= prefix;

    for (auto i = (size_t) prefix; whole && i < payload.getSize(); ++i)
        whole = static_cast<const char*> (payload.getData())[i] == 'x';

    return "got " + index + (whole ? " whole" : " cut");
}

bool waitForFile (const juce::File& goOn)
{
    for (int i = 0; i < 6000; ++i)
    {
        if (goOn.exists())
            return true;
        juce::Thread::sleep (20);
    }
    return false;
}

// Opens the host's pipe as the plug-in does, says "ready", then answers each
// frame with its verdict. Behaviours: "read" reads on; "leave" waits for the
// file goOn (once the host has heard "ready": a peer gone at once may take
// its last frame with it) and goes;
// "stall" waits for the file goOn before reading anything; "stall-mid" reads
// the first frame's header and part of its payload, says "stalled", waits
// for goOn and reads on; "leave-mid" does the same but goes instead.
int pipePeer (const juce::String& pipeName, const juce::String& behaviour, const juce::File& goOn)
{
    juce::NamedPipe pipe;

    if (! pipe.openExisting (pipeName) || ! writeFrame (pipe, "ready"))
        return 2;

    if (behaviour == "leave")
        return waitForFile (goOn) ? 0 : 6;

    if (behaviour == "stall")
        waitForFile (goOn);

    bool stallInFrame = behaviour == "stall-mid" || behaviour == "leave-mid";

    for (;;)
    {
        juce::uint32 header[2];

        if (! readExactly (pipe, header, sizeof (header)))
            return 3;

        if (juce::ByteOrder::swapIfBigEndian (header[0]) != magic)
            return writeFrame (pipe, "bad magic") ? 4 : 5;

        juce::MemoryBlock payload (juce::ByteOrder::swapIfBigEndian (header[1]));
        auto* bytes = static_cast<char*> (payload.getData());
        const auto size = (int) payload.getSize();
        int done = 0;

        if (stallInFrame)
        {
            stallInFrame = false;
            done = juce::jmin (size, 1000);

            if (! readExactly (pipe, bytes, done) || ! writeFrame (pipe, "stalled"))
                return 3;

            waitForFile (goOn);

            if (behaviour == "leave-mid")
                return 0;
        }

        if (! readExactly (pipe, bytes + done, size - done))
            return 3;

        if (payload.toString() == "quit")
            return 0;

        writeFrame (pipe, judge (payload));
    }
}

// The collaboration client's side of the relay's segment: asks to listen,
// then reads what the relay writes and prints its sum.
int segmentClient (const juce::String& segmentName, int samplesExpected)
{
    standin::RelaySegmentReader reader;

    if (auto error = reader.open (segmentName); error.isNotEmpty())
    {
        std::printf ("open failed: %s\n", error.toRawUTF8());
        return 2;
    }

    reader.set ("listenRequested", 1);
    reader.set ("peerOnline", 1);

    double sum = 0;
    int read = 0;

    for (int i = 0; i < 6000 && read < samplesExpected; ++i)
    {
        read += reader.read ([&sum] (const float* left, const float* right, int count)
                             {
                                 for (int s = 0; s < count; ++s)
                                     sum += left[s] - right[s];
                             });
        juce::Thread::sleep (10);
    }

    std::printf ("read %d sum %.1f\n", read, sum);
    std::fflush (stdout);
    return read == samplesExpected ? 0 : 3;
}
} // namespace

juce::MemoryBlock framePayload (int index, int size)
{
    auto head = juce::String (index) + ":" + juce::String (size) + "\n";
    juce::MemoryBlock payload ((size_t) juce::jmax (size, head.length()), false);
    payload.fillWith ('x');
    payload.copyFrom (head.toRawUTF8(), 0, (size_t) head.length());
    return payload;
}

int runIfAsked (int argc, char* argv[])
{
    if (argc < 3 || juce::String (argv[1]) != "--child")
        return -1;

    const juce::String mode (argv[2]);
    const auto argument = [&] (int i) { return i < argc ? juce::String (juce::CharPointer_UTF8 (argv[i])) : juce::String(); };

    if (mode == "pipe-peer")
        return pipePeer (argument (3), argument (4), juce::File (argument (5)));

    if (mode == "segment-client")
        return segmentClient (argument (3), argument (4).getIntValue());

    return 1;
}

std::unique_ptr<juce::ChildProcess> start (const juce::StringArray& modeAndArguments)
{
    juce::StringArray command;
    command.add (juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName());
    command.add ("--child");
    command.addArray (modeAndArguments);

    auto child = std::make_unique<juce::ChildProcess>();
    return child->start (command) ? std::move (child) : nullptr;
}
} // namespace sv::test::ChildModes
