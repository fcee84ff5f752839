/*
 * Streams one URL into a file on a thread of its own. start opens the target on the calling thread
 * and builds the task, whose constructor starts the thread. run then connects, copies the body
 * block by block, fills the DownloadTask fields (length, status, bytes, error) and reports to the
 * listener. The destructor cancels the stream and joins the thread.
 */
#include "toolkit/downloads/StoreDownloadTask.h"

namespace sv
{
namespace
{
// As JUCE's own downloads: progress is reported once per block.
constexpr int blockSize = 0x8000;
} // namespace

std::unique_ptr<juce::URL::DownloadTask> StoreDownloadTask::start (const juce::URL& url, const juce::File& target,
                                                                   int timeoutMs, juce::URL::DownloadTask::Listener* listener)
{
    // A FileOutputStream writes after any existing content, so the old file goes first and the new
    // one starts empty.
    target.deleteFile();
    auto file = target.createOutputStream (blockSize);

    if (file == nullptr)
        return nullptr;

    // On Linux (curl) the time-out bounds the connection and aborts a
    // transfer that stays under 100 bytes a second that long; on Windows it
    // bounds the connection and each wait for data.
    auto stream = std::make_unique<juce::WebInputStream> (url, false);
    stream->withConnectionTimeout (timeoutMs);

    // The constructor is private, so std::make_unique cannot reach it.
    return std::unique_ptr<juce::URL::DownloadTask> (new StoreDownloadTask (std::move (stream), std::move (file), listener));
}

StoreDownloadTask::StoreDownloadTask (std::unique_ptr<juce::WebInputStream> streamToUse,
                                      std::unique_ptr<juce::FileOutputStream> fileToUse,
                                      juce::URL::DownloadTask::Listener* listenerToUse)
    : juce::Thread ("Store download"),
      stream (std::move (streamToUse)),
      file (std::move (fileToUse)),
      listener (listenerToUse)
{
    // Set before the thread starts, because the listener looks the task up by its target location.
    targetLocation = file->getFile();
    startThread();
}

StoreDownloadTask::~StoreDownloadTask()
{
    // Exit is signalled before the stream is cancelled, so a run that wakes from a cancelled read
    // skips the listener; stopThread (-1) then waits with no limit.
    signalThreadShouldExit();
    stream->cancel();
    stopThread (-1);
}

void StoreDownloadTask::run()
{
    if (stream->connect (nullptr))
    {
        contentLength = stream->getTotalLength();
        httpCode = stream->getStatusCode();

        juce::HeapBlock<char> buffer (blockSize);

        while (! (stream->isExhausted() || stream->isError() || threadShouldExit()))
        {
            if (listener != nullptr)
                listener->progress (this, downloaded, contentLength);

            // With the length known, the last read asks only for the rest: 40000 bytes with 32768
            // done asks for 7232.
            const auto wanted = contentLength < 0 ? (juce::int64) blockSize
                                                  : juce::jmin ((juce::int64) blockSize, contentLength - downloaded);
            const auto got = stream->read (buffer.get(), (int) wanted);

            if (got < 0 || threadShouldExit() || stream->isError())
                break;

            if (! file->write (buffer.get(), (size_t) got))
            {
                error = true;
                break;
            }

            downloaded += got;

            // A known length ends the loop as soon as it is reached, without another read.
            if (downloaded == contentLength)
                break;
        }
    }
    else
    {
        error = true; // no connection, or the time-out passed before the answer
    }

    // The file is closed before the report, so the listener sees every byte and may delete the
    // file.
    file.reset();

    // A body shorter than its announced length fails: 32768 of 40000 bytes sets error. An unknown
    // length (negative) is not checked.
    if (threadShouldExit() || stream->isError() || (contentLength > 0 && downloaded < contentLength))
        error = true;

    finished = true;

    if (listener != nullptr && ! threadShouldExit())
        listener->finished (this, ! error);
}
} // namespace sv
