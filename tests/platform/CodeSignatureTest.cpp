// Downloaded code is trusted only with a valid signature by the publisher.
#include "platform/Platform.h"
#include "tests/support/CodeSigner.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace sv
{
namespace
{
// Writes a file and its detached signature into a temporary folder and asks
// platform::isTrustedCode whether the pair is trusted. The signatures come from test::CodeSigner,
// made either with the publisher's key or with another key. One table changes the file or the
// signature by a single bit, a byte or the key, and expects trust only for an unchanged file with
// the publisher's signature, an empty file included. Another test expects no trust for missing
// paths, a folder, or a FIFO under either name.
juce::MemoryBlock bytesOf (const juce::String& text)
{
    // Only the UTF-8 bytes, without the terminating zero, so the signed data is exactly the text.
    return { text.toRawUTF8(), text.getNumBytesAsUTF8() };
}

bool isTrusted (const juce::File& file, const juce::File& signature)
{
    return platform::isTrustedCode (file.getFullPathName().toStdString(), signature.getFullPathName().toStdString());
}

void write (const juce::File& file, const juce::MemoryBlock& data)
{
    file.replaceWithData (data.getData(), data.getSize());
    file.create(); // replaceWithData deletes the file for no bytes
}

TEST (CodeSignatureTest, SignaturesAreDetachedOnThisPlatform)
{
    EXPECT_STREQ (platform::codeSignatureSuffix(), ".sig");
}

TEST (CodeSignatureTest, OnlyTheUnchangedFileSignedByThePublisherIsTrusted)
{
    // 80,000 bytes: the 16-character phrase repeated 5000 times, which is long enough for byte
    // 1234 to exist.
    const auto build = bytesOf (juce::String::repeatedString ("installer bytes ", 5000));
    const auto publisher = test::CodeSigner::publisher();
    const auto goodSignature = publisher.sign (build);
    // The publisher's signature is 64 bytes, so the cut and padded variants below are 63 and 65
    // bytes.
    ASSERT_EQ (goodSignature.getSize(), 64u);

    auto changed = build;
    // Flips the lowest bit of byte 1234 in the copy, while the signature stays that of the
    // original.
    static_cast<char*> (changed.getData())[1234] ^= 1;
    auto longer = build;
    longer.append ("x", 1);
    auto brokenSignature = goodSignature;
    static_cast<char*> (brokenSignature.getData())[10] ^= 1;
    juce::MemoryBlock shortSignature (goodSignature.getData(), 63);
    auto paddedSignature = goodSignature;
    // A trailing zero byte, which the check must not ignore.
    paddedSignature.append ("\0", 1);

    struct Case
    {
        const char* name;
        juce::MemoryBlock file, signature;
        bool trusted;
    };

    // An empty file with its own publisher signature is trusted, while an empty signature is
    // refused.
    const Case cases[] = {
        { "signed by the publisher", build, goodSignature, true },
        { "an empty file signed by the publisher", {}, publisher.sign ({}), true },
        { "one bit changed", changed, goodSignature, false },
        { "one byte added", longer, goodSignature, false },
        { "signed by another key", build, test::CodeSigner::stranger().sign (build), false },
        { "a damaged signature", build, brokenSignature, false },
        { "a signature cut short", build, shortSignature, false },
        { "a signature with a byte more", build, paddedSignature, false },
        { "an empty signature", build, {}, false },
        { "the signature of another file", build, publisher.sign (bytesOf ("something else")), false },
    };

    const auto folder = test::makeTempFolder ("signed");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Every case reuses the same two names and overwrites what the previous case wrote.
        const auto file = folder.getChildFile ("setup.exe");
        const auto signature = folder.getChildFile ("setup.exe.sig");
        write (file, c.file);
        write (signature, c.signature);

        EXPECT_EQ (isTrusted (file, signature), c.trusted);
    }
}

TEST (CodeSignatureTest, WhatIsNotARegularFileIsNeverTrusted)
{
    const auto folder = test::makeTempFolder ("signed");
    const auto file = folder.getChildFile ("build");
    const auto signature = folder.getChildFile ("build.sig");
    write (file, bytesOf ("build"));
    write (signature, test::CodeSigner::publisher().sign (bytesOf ("build")));
    // The pair is trusted first, so each refusal below comes from the one path that is changed.
    ASSERT_TRUE (isTrusted (file, signature));

    EXPECT_FALSE (isTrusted (folder.getChildFile ("missing"), signature));
    EXPECT_FALSE (isTrusted (file, folder.getChildFile ("missing.sig")));
    // A folder in place of the file is refused.
    EXPECT_FALSE (isTrusted (folder, signature));

    // A pipe under either name would block a reader for ever.
    const auto pipe = folder.getChildFile ("pipe");
    // A FIFO only its owner can open; trust is refused whether it stands for the file or for the
    // signature.
    ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);
    EXPECT_FALSE (isTrusted (pipe, signature));
    EXPECT_FALSE (isTrusted (file, pipe));
}
} // namespace
} // namespace sv
