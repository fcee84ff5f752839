#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace sv::test
{
/** Makes detached Ed25519 signatures of downloadable builds: with the build's
    signing key (the one the host trusts) or with a fresh key nobody trusts. */
class CodeSigner final
{
public:
    /** The key that publishes builds for this build's host. */
    static CodeSigner publisher();

    /** A key of its own, made now. */
    static CodeSigner stranger();

    CodeSigner (CodeSigner&&) noexcept;
    ~CodeSigner();

    /** The 64-byte signature of data; empty when signing failed. */
    juce::MemoryBlock sign (const juce::MemoryBlock& data) const;

private:
    struct Key;
    explicit CodeSigner (std::unique_ptr<Key> key);
    std::unique_ptr<Key> key;
};
} // namespace sv::test
