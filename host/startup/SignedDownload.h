#pragma once

#include "toolkit/downloads/DownloadManager.h"

namespace sv
{
/** Downloads code (a plug-in build or the installer) and hands the file on
    only once its signature checks out (platform::isTrustedCode). Where the
    platform keeps signatures beside the file, the signature object
    "<key><suffix>" is fetched after the file. A file that fails the check is
    deleted and the user is told. A failed download of either object, and a
    file that fails the check, end in the request's onFailure. onTrusted
    runs on a download thread. */
void downloadSignedCode (DownloadRequest request, std::function<void (const juce::File&)> onTrusted);

/** Checks a downloaded file against its signature file (which is deleted
    afterwards); on success calls onTrusted, otherwise deletes the file,
    reports it and calls onFailure. */
void handOnIfTrusted (const juce::File& file, const juce::File& signature,
                      const std::function<void (const juce::File&)>& onTrusted,
                      const std::function<void (const juce::File&)>& onFailure);
} // namespace sv
