// Downloaded code is trusted only when the one publisher that this build
// names signed it and the file is as it was signed (Authenticode, under Wine).
#include "platform/Platform.h"
#include "tests/support/BuildPaths.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <windows.h>
#include <softpub.h>
#include <wincrypt.h>
#include <wintrust.h>

namespace
{
const juce::File samples (sv::test::paths::signingSamples());

bool isTrusted (const juce::File& file)
{
    return sv::platform::isTrustedCode (file.getFullPathName().toStdString(), {});
}

/** Windows' own verdict on a file's signature and chain (revocation not
    checked), before the build's choice of publisher. */
LONG windowsVerdict (const juce::File& file)
{
    const auto path = file.getFullPathName();
    WINTRUST_FILE_INFO fileInfo {};
    fileInfo.cbStruct = sizeof (fileInfo);
    fileInfo.pcwszFilePath = path.toWideCharPointer();

    WINTRUST_DATA trustData {};
    trustData.cbStruct = sizeof (trustData);
    trustData.dwUIChoice = WTD_UI_NONE;
    trustData.fdwRevocationChecks = WTD_REVOKE_NONE;
    trustData.dwUnionChoice = WTD_CHOICE_FILE;
    trustData.pFile = &fileInfo;
    trustData.dwStateAction = WTD_STATEACTION_IGNORE;

    GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    return WinVerifyTrust (static_cast<HWND> (INVALID_HANDLE_VALUE), &action, &trustData);
}

juce::String hex (LONG status)
{
    return "0x" + juce::String::toHexString ((int) status);
}

/** Makes Windows trust chains that end in a certificate, by installing it
    among the current user's roots while this exists (only if it was not
    there already, so that nothing installed by others is taken away). */
class TrustedRoot final
{
public:
    explicit TrustedRoot (const juce::File& certificate)
    {
        juce::MemoryBlock bytes;
        certificate.loadFileAsData (bytes);
        store = CertOpenStore (CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_CURRENT_USER, L"Root");

        if (store == nullptr || bytes.isEmpty())
            return;

        auto* parsed = CertCreateCertificateContext (X509_ASN_ENCODING, static_cast<const BYTE*> (bytes.getData()), (DWORD) bytes.getSize());

        if (parsed == nullptr)
            return;

        if (auto* present = CertFindCertificateInStore (store, X509_ASN_ENCODING, 0, CERT_FIND_EXISTING, parsed, nullptr))
            CertFreeCertificateContext (present);
        else
            CertAddCertificateContextToStore (store, parsed, CERT_STORE_ADD_NEW, &added);

        CertFreeCertificateContext (parsed);
    }

    ~TrustedRoot()
    {
        if (added != nullptr)
            CertDeleteCertificateFromStore (added);

        if (store != nullptr)
            CertCloseStore (store, 0);
    }

private:
    HCERTSTORE store = nullptr;
    PCCERT_CONTEXT added = nullptr;

    JUCE_DECLARE_NON_COPYABLE (TrustedRoot)
};
} // namespace

TEST (CodeSignatureWindowsTest, TheSignatureIsInsideTheFile)
{
    EXPECT_STREQ (sv::platform::codeSignatureSuffix(), "");
}

TEST (CodeSignatureWindowsTest, FilesWithoutAWholeSignatureAreRefused)
{
    for (auto* name : { "unsigned.exe", "tampered.exe", "missing.exe" })
    {
        const auto file = samples.getChildFile (name);
        EXPECT_FALSE (isTrusted (file)) << name << " (Windows' own verdict: " << hex (windowsVerdict (file)) << ")";
    }
}

// The other publisher's certificate is installed as a root: Windows accepts
// its signature, so the refusal is the build's choice of publisher alone.
TEST (CodeSignatureWindowsTest, AFileThatWindowsTrustsIsRefusedWhenAnotherPublisherSignedIt)
{
    TrustedRoot otherPublisher (samples.getChildFile ("stranger.der"));
    const auto file = samples.getChildFile ("stranger.exe");

    if (const auto verdict = windowsVerdict (file); verdict != ERROR_SUCCESS)
        GTEST_SKIP() << "Wine's trust verification does not accept the test's root certificate (" << hex (verdict) << ")";

    EXPECT_FALSE (isTrusted (file));
}

TEST (CodeSignatureWindowsTest, AFileSignedByTheTrustedPublisherIsTrusted)
{
    TrustedRoot publisher (samples.getChildFile ("publisher.der"));

    // Also from a folder named outside ASCII, as a user's download folder is.
    auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getChildFile ("sv-win-tests")
                      .getNonexistentChildFile (juce::CharPointer_UTF8 ("signiert von Jos\xc3\xa9"), "", false);
    ASSERT_TRUE (folder.createDirectory());
    const auto copy = folder.getChildFile ("publisher.exe");
    ASSERT_TRUE (samples.getChildFile ("publisher.exe").copyFileTo (copy));

    if (const auto verdict = windowsVerdict (copy); verdict != ERROR_SUCCESS)
    {
        folder.deleteRecursively();
        GTEST_SKIP() << "Wine's trust verification does not accept the test's root certificate (" << hex (verdict) << ")";
    }

    EXPECT_TRUE (isTrusted (copy));
    folder.deleteRecursively();
}
