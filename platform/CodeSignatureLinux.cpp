// Linux has no system-wide code signing: downloaded code carries a detached
// Ed25519 signature made with the publisher's key, whose public half is
// compiled in.
#include "platform/Platform.h"

#include <openssl/evp.h>

#include <array>
#include <cstdint>
#include <fcntl.h>
#include <memory>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#ifndef SV_CODE_SIGNING_PUBLIC_KEY
#error "SV_CODE_SIGNING_PUBLIC_KEY must name the trusted public key"
#endif

namespace sv::platform
{
namespace
{
// These sizes are fixed by Ed25519: a raw public key is 32 bytes and a signature is 64.
constexpr size_t publicKeySize = 32;
constexpr size_t signatureSize = 64;

int hexDigit (char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The compiled-in key must be exactly 64 hex digits of either case; any other length or character
// fails, and then nothing is trusted. Each pair of digits forms one byte, so "7f" gives 127.
bool trustedPublicKey (std::array<unsigned char, publicKeySize>& key)
{
    const std::string hex (SV_CODE_SIGNING_PUBLIC_KEY);

    if (hex.size() != 2 * publicKeySize)
        return false;

    for (size_t i = 0; i < publicKeySize; ++i)
    {
        const auto high = hexDigit (hex[2 * i]);
        const auto low = hexDigit (hex[2 * i + 1]);

        if (high < 0 || low < 0)
            return false;

        key[i] = (unsigned char) (high * 16 + low);
    }

    return true;
}

struct FileDescriptor
{
    // O_NONBLOCK keeps open from hanging on a FIFO before its type is checked, and O_CLOEXEC keeps
    // the descriptor out of child processes; a failed open leaves fd at -1, which regularFileSize
    // rejects.
    explicit FileDescriptor (const std::string& path) : fd (::open (path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)) {}
    ~FileDescriptor() { if (fd >= 0) ::close (fd); }
    FileDescriptor (const FileDescriptor&) = delete;
    FileDescriptor& operator= (const FileDescriptor&) = delete;
    int fd;
};

// Only regular files: a pipe or device under the name would block or never end.
bool regularFileSize (int fd, size_t& size)
{
    struct stat info {};

    if (fd < 0 || ::fstat (fd, &info) != 0 || ! S_ISREG (info.st_mode) || info.st_size < 0)
        return false;

    size = (size_t) info.st_size;
    return true;
}

bool readSignature (const std::string& path, std::array<unsigned char, signatureSize>& signature)
{
    FileDescriptor file (path);
    size_t size = 0;

    // The signature file must be exactly 64 bytes; the loop below collects short reads, and end of
    // file or a read error fails.
    if (! regularFileSize (file.fd, size) || size != signatureSize)
        return false;

    size_t done = 0;

    while (done < signatureSize)
    {
        const auto got = ::read (file.fd, signature.data() + done, signatureSize - done);

        if (got <= 0)
            return false;

        done += (size_t) got;
    }

    return true;
}

bool verify (const unsigned char* data, size_t size,
             const std::array<unsigned char, signatureSize>& signature,
             const std::array<unsigned char, publicKeySize>& rawKey)
{
    std::unique_ptr<EVP_PKEY, decltype (&EVP_PKEY_free)> key (
        EVP_PKEY_new_raw_public_key (EVP_PKEY_ED25519, nullptr, rawKey.data(), rawKey.size()), &EVP_PKEY_free);
    std::unique_ptr<EVP_MD_CTX, decltype (&EVP_MD_CTX_free)> context (EVP_MD_CTX_new(), &EVP_MD_CTX_free);

    if (key == nullptr || context == nullptr)
        return false;

    // Ed25519 signs the message itself, so no digest is named and verification happens in a single
    // EVP_DigestVerify call.
    if (EVP_DigestVerifyInit (context.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return false;

    // An empty message still gets a valid pointer rather than null.
    static const unsigned char nothing = 0;
    return EVP_DigestVerify (context.get(), signature.data(), signature.size(), size > 0 ? data : &nothing, size) == 1;
}
} // namespace

const char* codeSignatureSuffix()
{
    return ".sig";
}

bool isTrustedCode (const std::string& path, const std::string& signaturePath)
{
    std::array<unsigned char, publicKeySize> key {};
    std::array<unsigned char, signatureSize> signature {};

    // The key and signature are checked before the signed file is opened, and any failure means
    // the code is untrusted.
    if (! trustedPublicKey (key) || ! readSignature (signaturePath, signature))
        return false;

    FileDescriptor file (path);
    size_t size = 0;

    if (! regularFileSize (file.fd, size))
        return false;

    // mmap refuses a length of zero, so an empty file is verified directly.
    if (size == 0)
        return verify (nullptr, 0, signature, key);

    // Installers can be large: map the file rather than copy it.
    auto* mapped = ::mmap (nullptr, size, PROT_READ, MAP_PRIVATE, file.fd, 0);

    if (mapped == MAP_FAILED)
        return false;

    // The mapping is released right after, whatever the verdict, and the descriptor closes when
    // file leaves scope.
    const auto trusted = verify (static_cast<const unsigned char*> (mapped), size, signature, key);
    ::munmap (mapped, size);
    return trusted;
}
} // namespace sv::platform
