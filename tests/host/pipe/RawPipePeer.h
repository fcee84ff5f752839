#pragma once

#include "tests/support/TestEnvironment.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <mutex>
#include <thread>

namespace sv::test
{
/** A client of a framed pipe that works on the FIFOs' bytes directly, so a
    test can send what a well-behaved peer never would (wrong magic numbers,
    half frames), stop reading, or vanish mid-frame. A reader thread collects
    the frames that arrive until stopReading() or close(). */
class RawPipePeer final
{
public:
    static constexpr juce::uint32 magic = 0xf2b49e2c;

    ~RawPipePeer();

    /** Opens both sides of the pipe at path; reading starts when readNow is set. */
    bool open (const juce::String& path, bool readNow = true);

    /** Writes bytes as they are; false unless all were written. */
    bool writeRaw (const void* data, size_t size);

    /** Writes one frame with the given payload bytes and magic number. */
    bool writeFrame (const juce::MemoryBlock& payload, juce::uint32 magicNumber = magic);
    bool writeFrame (const juce::String& text) { return writeFrame (juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8())); }

    /** Frames received so far, as texts. */
    juce::StringArray frames() const;

    /** True when a received frame had a wrong magic number or length. */
    bool sawBrokenFrame() const noexcept { return broken; }

    /** True once the host's side has closed (end of file). */
    bool sawEndOfFile() const noexcept { return endOfFile; }

    /** Waits for a frame equal to text (the message loop runs meanwhile). */
    bool waitForFrame (const juce::String& text, int timeoutMs = ownWorkMs()) const;

    /** Stops taking frames off the pipe; the pipe stays open. */
    void stopReading();

    /** Takes frames off the pipe again after stopReading(). */
    void startReading();

    /** Closes both sides. */
    void close();

private:
    void readLoop();

    int inFd = -1, outFd = -1;
    std::thread reader;
    std::atomic<bool> stop { false }, broken { false }, endOfFile { false };
    mutable std::mutex lock;
    juce::StringArray received;
    juce::MemoryBlock pending; // bytes of a frame not complete yet, kept across a pause
};
} // namespace sv::test
