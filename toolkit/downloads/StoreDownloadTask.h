#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace sv
{
/** A download of one URL into a file that does all its network work on its
    own thread, within a time-out.

    JUCE's own download opens the connection (request sent, answer headers
    received) on the calling thread and without a time-out, so a server that
    accepts and never answers would hold the message thread for good. Here the
    calling thread only opens the target file; connecting, receiving and the
    listener's calls all happen on the task's thread. */
class StoreDownloadTask final : public juce::URL::DownloadTask,
                                private juce::Thread
{
public:
    /** Deletes the target, opens it for writing and starts the transfer.
        Null when the target cannot be opened for writing. timeoutMs bounds
        the connection and any stretch in which (next to) nothing arrives;
        either ends the download as a failure. */
    static std::unique_ptr<juce::URL::DownloadTask> start (const juce::URL& url, const juce::File& target,
                                                           int timeoutMs, juce::URL::DownloadTask::Listener* listener);

    /** Cancels a running transfer and waits for its thread; a cancelled
        transfer does not call the listener. */
    ~StoreDownloadTask() override;

private:
    StoreDownloadTask (std::unique_ptr<juce::WebInputStream> stream, std::unique_ptr<juce::FileOutputStream> file,
                       juce::URL::DownloadTask::Listener* listener);

    void run() override;

    std::unique_ptr<juce::WebInputStream> stream;
    std::unique_ptr<juce::FileOutputStream> file;
    juce::URL::DownloadTask::Listener* const listener;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StoreDownloadTask)
};
} // namespace sv
