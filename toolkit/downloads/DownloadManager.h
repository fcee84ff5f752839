#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace sv
{
/** One object to fetch from the object store into the install folder. */
struct DownloadRequest
{
    juce::String bucket;
    juce::String objectKey;
    juce::String url;
    juce::String subFolder;
    juce::String targetFileName;
    std::function<void (const juce::File&)> onSuccess;
    std::function<void (const juce::File&)> onFailure;
};

/** Downloads object-store objects to files, each on its own thread. */
class DownloadManager final
{
public:
    DownloadManager() = default;

    /** Starts the download of a request. */
    void download (DownloadRequest request);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DownloadManager)
};
} // namespace sv
