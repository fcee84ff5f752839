#include "toolkit/downloads/DownloadManager.h"

#include "platform/Platform.h"
#include "toolkit/core/ProcessWide.h"
#include "toolkit/downloads/StoreDownloadTask.h"

#include <cstdio>
#include <cstdlib>

namespace sv
{
namespace
{
int keyOf (const juce::File& target)
{
    return target.hashCode();
}

// An error page is a completed transfer too: only a 2xx answer is the object.
bool isObjectStatus (int status)
{
    return status >= 200 && status < 300;
}

bool isStoreAddress (const juce::String& hostAndPort)
{
    return hostAndPort.isNotEmpty()
        && hostAndPort.containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-:");
}
} // namespace

DownloadManager::Endpoint DownloadManager::Endpoint::fromEnvironment (const juce::String& defaultHostSuffix)
{
    Endpoint result;
    result.hostSuffix = defaultHostSuffix;

    const auto* value = std::getenv ("SONVELLA_OBJECT_STORE");

    if (value == nullptr || *value == 0)
        return result;

    const auto address = juce::String (juce::CharPointer_UTF8 (value)).trim().trimCharactersAtEnd ("/");

    for (auto scheme : { "http://", "https://" })
    {
        if (address.startsWithIgnoreCase (scheme) && isStoreAddress (address.substring ((int) std::strlen (scheme))))
        {
            result.scheme = scheme;
            result.hostSuffix = "." + address.substring ((int) std::strlen (scheme));
            return result;
        }
    }

    std::fprintf (stderr, "SONVELLA_OBJECT_STORE is not of the form http://host:port; using the default object store\n");
    return result;
}

DownloadManager::DownloadManager (Endpoint endpointToUse, std::function<juce::String()> installFolderToUse, int timeout)
    : endpoint (std::move (endpointToUse)), installFolder (std::move (installFolderToUse)), timeoutMs (timeout)
{
}

DownloadManager::~DownloadManager()
{
    std::map<int, std::unique_ptr<juce::URL::DownloadTask>> doomed;
    {
        const juce::ScopedLock guard (lock);
        closing = true;
        doomed.swap (tasks);
    }

    // Deleting a task cancels it and waits for its thread, which may be
    // waiting for the lock in finished(): so outside the lock.
    doomed.clear();
}

juce::String DownloadManager::urlFor (const juce::String& bucket, const juce::String& key) const
{
    return endpoint.scheme + bucket + endpoint.hostSuffix + "/" + key;
}

juce::File DownloadManager::targetFor (const DownloadRequest& request) const
{
    const auto separator = juce::String::charToString (platform::pathSeparator());
    auto folder = installFolder != nullptr ? installFolder() : juce::String();

    if (request.subFolder.isNotEmpty())
        folder = folder + separator + request.subFolder + separator;

    // Names are written with either separator; both must name one file.
    return juce::File ((folder + request.fileName).replaceCharacters ("\\/", separator + separator));
}

void DownloadManager::download (DownloadRequest request)
{
    auto* manager = ProcessWide<DownloadManager>::get();

    if (manager == nullptr)
        return;

    request.url = manager->urlFor (request.bucket, request.key);
    startDownload (*manager, std::move (request));
}

void DownloadManager::startDownload (DownloadManager& manager, DownloadRequest request)
{
    juce::URL url (request.url);
    const auto target = manager.targetFor (request);
    const auto folder = target.getParentDirectory();

    if (! folder.isDirectory())
        folder.createDirectory();

    const auto key = keyOf (target);

    // The earlier task for this target ends before the target is opened
    // again: a task may hold its file open until it is deleted.
    std::unique_ptr<juce::URL::DownloadTask> previous;
    {
        const juce::ScopedLock guard (manager.lock);

        if (auto found = manager.tasks.find (key); found != manager.tasks.end())
            previous = std::move (found->second);
    }
    previous.reset();

    // Held while the task starts, so that a transfer that ends at once finds
    // itself stored when it reports.
    const juce::ScopedLock guard (manager.lock);

    manager.requests[key] = std::move (request);
    manager.tasks[key] = StoreDownloadTask::start (url, target, manager.timeoutMs, &manager);
}

void DownloadManager::finished (juce::URL::DownloadTask* task, bool success)
{
    const auto target = task->getTargetLocation();
    const auto key = keyOf (target);
    DownloadRequest request;
    {
        const juce::ScopedLock guard (lock);

        // A task that was replaced or is being deleted reports nothing.
        auto found = tasks.find (key);

        if (closing || found == tasks.end() || found->second.get() != task)
            return;

        request = requests[key];
    }

    if (success && isObjectStatus (task->statusCode()))
    {
        if (request.onSuccess != nullptr)
            request.onSuccess (target);

        return;
    }

    // No error page stays behind under the object's name.
    if (success)
        target.deleteFile();

    if (request.onFailure != nullptr)
        request.onFailure (target);
}

void DownloadManager::progress (juce::URL::DownloadTask*, juce::int64 bytesDownloaded, juce::int64 totalLength)
{
    progressValue.store ((double) bytesDownloaded / (double) totalLength, std::memory_order_relaxed);
}

bool DownloadManager::hasTaskFor (const juce::File& target) const
{
    const juce::ScopedLock guard (lock);
    auto found = tasks.find (keyOf (target));
    return found != tasks.end() && found->second != nullptr;
}
} // namespace sv
