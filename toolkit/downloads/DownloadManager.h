#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <map>

namespace sv
{
/** One object to fetch from the object store into the install folder. */
struct DownloadRequest
{
    /** Bucket of the object store (the configuration or the release bucket). */
    juce::String bucket;
    /** Object key inside the bucket, for example "startup_config.json". */
    juce::String key;
    /** Filled by DownloadManager::download; callers leave it empty. */
    juce::String url;
    /** Optional folder below the install folder. */
    juce::String subFolder;
    /** Target file name, appended to the folder text as it stands. */
    juce::String fileName;
    /** Called on the download thread with the target once the object arrived. */
    std::function<void (const juce::File&)> onSuccess;
    /** Called on the download thread with the target when the download failed. */
    std::function<void (const juce::File&)> onFailure;
};

/** Fetches objects of the object store into files of the install folder, one
    download thread per request, and reports each end through the request's
    callbacks on that thread. One per process (ProcessWide). */
class DownloadManager final : public juce::URL::DownloadTask::Listener
{
public:
    /** Where the object store is reached: "https://" and a host suffix that
        starts with "." by default. */
    struct Endpoint
    {
        juce::String scheme { "https://" };
        juce::String hostSuffix;

        /** The default endpoint, unless $SONVELLA_OBJECT_STORE holds an
            address of the form http[s]://host[:port], which then replaces
            scheme and suffix (bucket.host[:port]). */
        static Endpoint fromEnvironment (const juce::String& defaultHostSuffix);
    };

    /** How long a download may wait for its connection, and how long it may
        receive (next to) nothing, before it ends as a failure. A store that
        has not answered in this time is unreachable, not slow. */
    static constexpr int defaultTimeoutMs = 15000;

    /** installFolder gives the folder that targets go into; its text ends
        with the path separator. timeoutMs bounds each download (see
        defaultTimeoutMs). */
    DownloadManager (Endpoint endpoint, std::function<juce::String()> installFolder,
                     int timeoutMs = defaultTimeoutMs);

    /** Cancels unfinished downloads and waits for their threads; no callback
        runs once this returns. */
    ~DownloadManager() override;

    /** Fills the request's url and starts it on the process-wide manager
        (message thread). Does nothing when there is no manager. */
    static void download (DownloadRequest request);

    /** Computes the target, replaces any request and task stored for it and
        starts the transfer, which connects on its own thread (message thread). */
    static void startDownload (DownloadManager& manager, DownloadRequest request);

    /** The URL of an object of a bucket. */
    juce::String urlFor (const juce::String& bucket, const juce::String& key) const;

    /** The file a request downloads into. */
    juce::File targetFor (const DownloadRequest& request) const;

    void finished (juce::URL::DownloadTask* task, bool success) override;
    void progress (juce::URL::DownloadTask* task, juce::int64 bytesDownloaded, juce::int64 totalLength) override;

    /** The last reported fraction, written by whichever download reports.
        Atomic because download threads write it while the message thread
        reads it; a view keeps its own copy for a progress bar. */
    std::atomic<double> progressValue { 0.0 };

    /** True while a task is stored under the target's key (tests). */
    bool hasTaskFor (const juce::File& target) const;

private:
    Endpoint endpoint;
    std::function<juce::String()> installFolder;
    int timeoutMs;

    // Download threads read these in finished() while the message thread
    // may start the next download, so they are guarded; no callback runs
    // under the lock.
    juce::CriticalSection lock;
    std::map<int, std::unique_ptr<juce::URL::DownloadTask>> tasks;
    std::map<int, DownloadRequest> requests;
    bool closing = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DownloadManager)
};
} // namespace sv
