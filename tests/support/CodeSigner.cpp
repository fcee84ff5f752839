/*
 * Signs bytes with an OpenSSL private key held in the Key struct, whose destructor frees it.
 * publisher reads the key from the PEM file at paths::codeSigningKey. stranger generates a fresh
 * Ed25519 key. Either may leave pkey null, and sign then returns an empty block instead of a
 * signature.
 */
#include "tests/support/CodeSigner.h"

#include "tests/support/BuildPaths.h"

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <cstdio>

namespace sv::test
{
struct CodeSigner::Key
{
    EVP_PKEY* pkey = nullptr;
    ~Key() { EVP_PKEY_free (pkey); }
};

CodeSigner::CodeSigner (std::unique_ptr<Key> keyToUse) : key (std::move (keyToUse)) {}
CodeSigner::CodeSigner (CodeSigner&&) noexcept = default;
CodeSigner::~CodeSigner() = default;

CodeSigner CodeSigner::publisher()
{
    auto key = std::make_unique<Key>();

    // A missing or unreadable key file leaves pkey null rather than failing here; the failure only
    // shows when sign returns empty.
    if (auto* file = std::fopen (paths::codeSigningKey(), "rb"))
    {
        key->pkey = PEM_read_PrivateKey (file, nullptr, nullptr, nullptr);
        std::fclose (file);
    }

    return CodeSigner (std::move (key));
}

CodeSigner CodeSigner::stranger()
{
    auto key = std::make_unique<Key>();
    key->pkey = EVP_PKEY_Q_keygen (nullptr, nullptr, "ED25519");
    return CodeSigner (std::move (key));
}

juce::MemoryBlock CodeSigner::sign (const juce::MemoryBlock& data) const
{
    if (key->pkey == nullptr)
        return {};

    std::unique_ptr<EVP_MD_CTX, decltype (&EVP_MD_CTX_free)> context (EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    juce::MemoryBlock signature (64);
    size_t size = signature.getSize();
    static const unsigned char nothing = 0;
    // OpenSSL gets a valid pointer even for empty data, since an empty MemoryBlock may hold no
    // buffer; the length passed stays 0.
    const auto* bytes = data.getSize() > 0 ? static_cast<const unsigned char*> (data.getData()) : &nothing;

    if (context == nullptr
        || EVP_DigestSignInit (context.get(), nullptr, nullptr, nullptr, key->pkey) != 1
        || EVP_DigestSign (context.get(), static_cast<unsigned char*> (signature.getData()), &size, bytes, data.getSize()) != 1)
        return {};

    // EVP_DigestSign writes the actual length into size, and the block is trimmed to it.
    signature.setSize (size);
    return signature;
}
} // namespace sv::test
