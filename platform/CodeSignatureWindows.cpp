// Windows builds and installers carry their Authenticode signature inside the
// file. The system's trust verification checks the signature and its
// certificate chain; the build then trusts exactly one publisher, named by the
// SHA-256 thumbprint of its signing certificate (cmake/CodeSigning.cmake), as
// Linux trusts exactly one key.
#include "platform/Platform.h"

#include <windows.h>
#include <bcrypt.h>
#include <softpub.h>
#include <wincrypt.h>
#include <wintrust.h>

#include <array>
#include <filesystem>
#include <optional>

#ifndef SV_CODE_SIGNING_THUMBPRINT
#error "SV_CODE_SIGNING_THUMBPRINT must name the trusted publisher's certificate"
#endif

namespace sv::platform
{
namespace
{
using Thumbprint = std::array<unsigned char, 32>;

int hexDigit (char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Empty when the build names no publisher: then nothing is trusted.
std::optional<Thumbprint> trustedThumbprint()
{
    const std::string hex (SV_CODE_SIGNING_THUMBPRINT);
    Thumbprint thumbprint {};

    if (hex.size() != 2 * thumbprint.size())
        return std::nullopt;

    for (size_t i = 0; i < thumbprint.size(); ++i)
    {
        const auto high = hexDigit (hex[2 * i]);
        const auto low = hexDigit (hex[2 * i + 1]);

        if (high < 0 || low < 0)
            return std::nullopt;

        thumbprint[i] = (unsigned char) (high * 16 + low);
    }

    return thumbprint;
}

std::optional<Thumbprint> sha256 (const BYTE* data, DWORD size)
{
    BCRYPT_ALG_HANDLE algorithm = nullptr;

    if (BCryptOpenAlgorithmProvider (&algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0) != 0)
        return std::nullopt;

    Thumbprint digest {};
    BCRYPT_HASH_HANDLE hash = nullptr;
    bool done = BCryptCreateHash (algorithm, &hash, nullptr, 0, nullptr, 0, 0) == 0;

    if (done)
    {
        done = BCryptHashData (hash, const_cast<BYTE*> (data), size, 0) == 0
               && BCryptFinishHash (hash, digest.data(), (ULONG) digest.size(), 0) == 0;
        BCryptDestroyHash (hash);
    }

    BCryptCloseAlgorithmProvider (algorithm, 0);
    return done ? std::optional<Thumbprint> (digest) : std::nullopt;
}

struct Verification
{
    LONG status = TRUST_E_FAIL;
    std::optional<Thumbprint> signer; // the thumbprint of the certificate that signed, once the signature checks out
};

Verification verify (const std::wstring& path, DWORD revocationChecks)
{
    WINTRUST_FILE_INFO fileInfo {};
    fileInfo.cbStruct = sizeof (fileInfo);
    fileInfo.pcwszFilePath = path.c_str();

    WINTRUST_DATA trustData {};
    trustData.cbStruct = sizeof (trustData);
    trustData.dwUIChoice = WTD_UI_NONE;
    trustData.fdwRevocationChecks = revocationChecks;
    trustData.dwUnionChoice = WTD_CHOICE_FILE;
    trustData.pFile = &fileInfo;
    trustData.dwStateAction = WTD_STATEACTION_VERIFY;

    GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    Verification result;
    result.status = WinVerifyTrust (static_cast<HWND> (INVALID_HANDLE_VALUE), &action, &trustData);

    if (result.status == ERROR_SUCCESS)
    {
        // The certificate of the first signer, as the verification saw it.
        auto* provider = WTHelperProvDataFromStateData (trustData.hWVTStateData);
        auto* signer = provider != nullptr ? WTHelperGetProvSignerFromChain (provider, 0, FALSE, 0) : nullptr;
        auto* certificate = signer != nullptr ? WTHelperGetProvCertFromChain (signer, 0) : nullptr;

        if (certificate != nullptr && certificate->pCert != nullptr)
            result.signer = sha256 (certificate->pCert->pbCertEncoded, certificate->pCert->cbCertEncoded);
    }

    trustData.dwStateAction = WTD_STATEACTION_CLOSE;
    WinVerifyTrust (static_cast<HWND> (INVALID_HANDLE_VALUE), &action, &trustData);
    return result;
}

// Revocation that could not be checked, as opposed to a certificate that
// was found revoked (CERT_E_REVOKED, which is final).
bool revocationUnknown (LONG status)
{
    return status == CERT_E_REVOCATION_FAILURE || status == CRYPT_E_REVOCATION_OFFLINE
           || status == CRYPT_E_NO_REVOCATION_CHECK;
}
} // namespace

const char* codeSignatureSuffix()
{
    return "";
}

bool isTrustedCode (const std::string& path, const std::string&)
{
    const auto trusted = trustedThumbprint();

    if (! trusted)
        return false;

    const auto widePath = std::filesystem::u8path (path).wstring();

    // Revocation is checked over the whole chain, but when it cannot be
    // checked (no revocation server reachable, nothing cached) the signature
    // stands on its own: a machine offline or behind a proxy would otherwise
    // refuse every download.
    auto verification = verify (widePath, WTD_REVOKE_WHOLECHAIN);

    if (revocationUnknown (verification.status))
        verification = verify (widePath, WTD_REVOKE_NONE);

    return verification.status == ERROR_SUCCESS && verification.signer == trusted;
}
} // namespace sv::platform
