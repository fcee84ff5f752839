// Downloaded code reaches its user only with a valid signature beside it.
#include "host/startup/SignedDownload.h"
#include "tests/support/CodeSigner.h"
#include "tests/support/LocalObjectStore.h"
#include "tests/support/ProgramWait.h"
#include "tests/support/TestEnvironment.h"
#include "toolkit/core/ProcessWide.h"

#include <gtest/gtest.h>

#include <atomic>

namespace sv
{
namespace
{
// Each test runs a local object store and a process-wide DownloadManager aimed at it, with
// downloads going into a fresh install folder. Callbacks only count outcomes.
class SignedDownloadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (store.start());
        install = test::makeTempFolder ("install");

        DownloadManager::Endpoint endpoint;
        endpoint.scheme = "http://";
        endpoint.hostSuffix = "." + store.address().fromFirstOccurrenceOf ("://", false, false);
        ProcessWide<DownloadManager>::create (endpoint, [this] { return install.getFullPathName() + "/"; });
    }

    void TearDown() override
    {
        // The manager is process-wide, so it is destroyed after each test; the next SetUp can then
        // create it again.
        ProcessWide<DownloadManager>::destroy();
    }

    /** Downloads "build.bin" and waits until it is handed on or given up,
        for as long as the store runs. */
    void fetch()
    {
        DownloadRequest request;
        request.bucket = "releases";
        request.key = "build.bin";
        request.fileName = "/build.bin";
        // Failure and success each bump their own counter, and the wait ends at the first of
        // either.
        request.onFailure = [this] (const juce::File&) { ++failures; };

        downloadSignedCode (std::move (request), [this] (const juce::File& file)
        {
            trustedText = file.loadFileAsString();
            ++trusted;
        });

        // An ASSERT inside a helper returns only from the helper, so a timed-out fetch still lets
        // the calling test run on to its checks.
        ASSERT_TRUE (test::runUntil ([this] { return trusted + failures > 0; }, store.program()));
    }

    juce::MemoryBlock build { "the build", 9 };
    test::LocalObjectStore store;
    juce::File install;
    // Atomic so that the download callbacks can write these counters while the wait loop reads
    // them.
    std::atomic<int> trusted { 0 }, failures { 0 };
    juce::String trustedText;
};

TEST_F (SignedDownloadTest, ABuildSignedByThePublisherIsHandedOn)
{
    store.putSigned ("releases", "build.bin", build);
    fetch();

    EXPECT_EQ (trusted, 1);
    EXPECT_EQ (failures, 0);
    EXPECT_EQ (trustedText, "the build");
    // A valid download leaves only the build itself: the signature file fetched beside it is
    // removed.
    EXPECT_FALSE (install.getChildFile ("build.bin.sig").exists()) << "the signature is not kept";
}

TEST_F (SignedDownloadTest, AnythingElseIsDeletedAndEndsAsAFailedDownload)
{
    struct Case
    {
        const char* name;
        std::function<void (test::LocalObjectStore&, const juce::MemoryBlock&)> publish;
    };

    const Case cases[] = {
        { "signed by another key", [] (auto& s, auto& b) { s.putSigned ("releases", "build.bin", b, test::CodeSigner::stranger()); } },
        { "changed after signing", [] (auto& s, auto& b)
          {
              s.putSigned ("releases", "build.bin", b);
              // Replaces the signed build with different bytes, so the published signature no
              // longer matches the content.
              s.put ("releases", "build.bin", juce::String ("the bulid"));
          } },
        { "no signature published", [] (auto& s, auto& b) { s.put ("releases", "build.bin", b); } },
        { "no build published", [] (auto& s, auto& b) { s.put ("releases", "build.bin.sig", test::CodeSigner::publisher().sign (b)); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Empties the bucket and resets the counters, so each case sees only what it publishes
        // itself.
        store.root().getChildFile ("releases").deleteRecursively();
        trusted = 0;
        failures = 0;
        c.publish (store, build);

        fetch();

        EXPECT_EQ (trusted, 0);
        EXPECT_EQ (failures, 1);
        // A rejected download leaves neither the build nor its signature in the install folder.
        EXPECT_FALSE (install.getChildFile ("build.bin").exists());
        EXPECT_FALSE (install.getChildFile ("build.bin.sig").exists());
    }
}
} // namespace
} // namespace sv
