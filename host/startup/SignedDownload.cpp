/*
 * Chains the download of a code file with the download of its signature object, then lets
 * platform::isTrustedCode decide whether the file is handed on. The signature request is a copy of
 * the file request, with the suffix added to the key and the file name, and it starts on the
 * message thread once the file has arrived. A file that fails the check, or whose signature cannot
 * be fetched, is deleted.
 */
#include "host/startup/SignedDownload.h"

#include "host/app/HostServices.h"
#include "platform/Platform.h"

#include <cstdio>

namespace sv
{
namespace
{
void reportUntrusted (const juce::File& file)
{
    std::fprintf (stderr, "Sonvella: %s is not signed by a trusted publisher and was deleted\n",
                  file.getFullPathName().toRawUTF8());

    showWarning ("The downloaded file \"" + file.getFileName() + "\" could not be verified and was not used. "
                 "Please start Sonvella again later.");
}
} // namespace

void handOnIfTrusted (const juce::File& file, const juce::File& signature,
                      const std::function<void (const juce::File&)>& onTrusted,
                      const std::function<void (const juce::File&)>& onFailure)
{
    const auto trusted = platform::isTrustedCode (file.getFullPathName().toStdString(),
                                                  signature.getFullPathName().toStdString());

    // A default File stands for "no separate signature", and there is then nothing to delete.
    if (signature != juce::File())
        signature.deleteFile();

    if (! trusted)
    {
        file.deleteFile();
        reportUntrusted (file);

        // onFailure receives the deleted file, after the user has been warned.
        if (onFailure != nullptr)
            onFailure (file);

        return;
    }

    if (onTrusted != nullptr)
        onTrusted (file);
}

void downloadSignedCode (DownloadRequest request, std::function<void (const juce::File&)> onTrusted)
{
    const juce::String suffix (platform::codeSignatureSuffix());

    // Copied before onSuccess is replaced, so the signature request keeps the caller's onFailure;
    // for example, key "plugin/1.2/pc/SonvellaLib.vst3" becomes that key plus the suffix.
    auto signatureRequest = request;
    signatureRequest.key += suffix;
    signatureRequest.fileName += suffix;

    request.onSuccess = [suffix, signatureRequest, onTrusted] (const juce::File& file) mutable
    {
        auto onFailure = signatureRequest.onFailure;

        // An empty suffix means the platform checks the file without a separate signature, so the
        // check runs at once with an empty signature file.
        if (suffix.isEmpty())
        {
            handOnIfTrusted (file, {}, onTrusted, onFailure);
            return;
        }

        signatureRequest.onSuccess = [file, onTrusted, onFailure] (const juce::File& signature)
        {
            handOnIfTrusted (file, signature, onTrusted, onFailure);
        };
        // Without its signature the file is of no use.
        signatureRequest.onFailure = [file, onFailure] (const juce::File& signature)
        {
            file.deleteFile();
            std::fprintf (stderr, "Sonvella: the signature of %s could not be downloaded; the file was deleted\n",
                          file.getFullPathName().toRawUTF8());

            if (onFailure != nullptr)
                onFailure (signature);
        };

        // Downloads start on the message thread; after a release there is no
        // manager and nothing starts.
        juce::MessageManager::callAsync ([next = std::move (signatureRequest)]() mutable
        {
            DownloadManager::download (std::move (next));
        });
    };

    // The file download's own failure goes straight to the caller's onFailure, which this function
    // leaves unchanged.
    DownloadManager::download (std::move (request));
}
} // namespace sv
