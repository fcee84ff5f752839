// Downloads against the local object store, a real server on loopback.
#include "tests/support/LocalObjectStore.h"
#include "tests/support/ProgramWait.h"
#include "tests/support/TestEnvironment.h"
#include "toolkit/core/ProcessWide.h"
#include "toolkit/downloads/DownloadManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <future>

namespace sv
{
namespace
{
/** What the callbacks of one request saw; they run on the download thread. */
struct Outcome
{
    std::atomic<int> successes { 0 }, failures { 0 };
    juce::WaitableEvent ended { true };

    // The event, not the counts: signalling it is the last the callback
    // does with this, which may go as soon as the wait is over.
    bool hasEnded() { return ended.wait (0); }

    /** Waits for a callback for as long as the store that serves the
        request runs: a store that ends fails the wait at once, saying how. */
    ::testing::AssertionResult wait (test::LocalObjectStore& store)
    {
        return test::runUntil ([this] { return hasEnded(); }, store.program());
    }

    /** Waits for a callback that this process's own time-out brings: within
        that time-out, the few seconds over which curl averages the speed it
        holds against its limit (on Linux: a burst just before the store fell
        silent keeps the average up that long), and the bound of the test's
        own work. */
    ::testing::AssertionResult waitForTheTimeOut (test::LocalObjectStore& store, int timeOutMs)
    {
        constexpr int speedAveragedOverMs = 6000;
        return test::runUntil ([this] { return hasEnded(); }, store.program(), timeOutMs + speedAveragedOverMs + test::ownWorkMs());
    }
};

class DownloadManagerThreadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (store.start());
        installFolder = test::makeTempFolder ("install").getFullPathName() + "/";
        manager = makeManager (store.address());
    }

    std::unique_ptr<DownloadManager> makeManager (const juce::String& address)
    {
        DownloadManager::Endpoint endpoint;
        endpoint.scheme = "http://";
        endpoint.hostSuffix = "." + address.fromFirstOccurrenceOf ("://", false, false);
        return std::make_unique<DownloadManager> (endpoint, [this] { return installFolder; });
    }

    DownloadRequest request (const juce::String& key, const juce::String& fileName, Outcome& outcome)
    {
        DownloadRequest r;
        r.bucket = "config";
        r.key = key;
        r.url = manager->urlFor (r.bucket, r.key);
        r.fileName = fileName;
        r.onSuccess = [&outcome] (const juce::File&) { ++outcome.successes; outcome.ended.signal(); };
        r.onFailure = [&outcome] (const juce::File&) { ++outcome.failures; outcome.ended.signal(); };
        return r;
    }

    test::LocalObjectStore store;
    juce::String installFolder;
    std::unique_ptr<DownloadManager> manager;
};

TEST_F (DownloadManagerThreadTest, OnlyACompleteObjectCountsAsSuccess)
{
    const juce::String body = "{\"sonvella-standalone-version\": \"3.0.15\"}";
    store.put ("config", "good.json", body);
    store.put ("config", "empty.json", juce::String());
    store.put ("config", "truncated.bin", juce::String::repeatedString ("0123456789", 20000));
    store.setBehaviour ("config", "truncated.bin", "truncate");

    struct Case
    {
        const char* key;
        bool succeeds;
        const char* content; // expected file content on success
    };

    const Case cases[] = {
        { "good.json", true, body.toRawUTF8() },
        { "empty.json", true, "" },
        { "missing.json", false, nullptr },   // 404: the error page is no object
        { "truncated.bin", false, nullptr },  // fewer bytes than announced
    };

    for (const auto& c : cases)
    {
        Outcome outcome;
        DownloadManager::startDownload (*manager, request (c.key, "/" + juce::String (c.key), outcome));
        ASSERT_TRUE (outcome.wait (store)) << c.key;

        EXPECT_EQ (outcome.successes.load(), c.succeeds ? 1 : 0) << c.key;
        EXPECT_EQ (outcome.failures.load(), c.succeeds ? 0 : 1) << c.key;

        auto target = juce::File (installFolder + c.key);

        if (c.succeeds)
        {
            EXPECT_EQ (target.loadFileAsString(), c.content) << c.key;
        }
        else if (juce::String (c.key) == "missing.json")
        {
            EXPECT_FALSE (target.exists()) << "no error page is left under the object's name";
        }
    }
}

TEST_F (DownloadManagerThreadTest, ARefusedConnectionReachesTheFailureCallback)
{
    store.stop();

    // No store: the refusal is this process's own work.
    Outcome outcome;
    DownloadManager::startDownload (*manager, request ("good.json", "/good.json", outcome));
    ASSERT_TRUE (test::runUntil ([&] { return outcome.hasEnded(); }));
    EXPECT_EQ (outcome.failures.load(), 1);
    EXPECT_EQ (outcome.successes.load(), 0);
}

TEST_F (DownloadManagerThreadTest, AStoreThatAnswersNothingOrNextToNothingEndsAsAFailureAfterTheBound)
{
    constexpr int bound = 1000;
    manager = std::make_unique<DownloadManager> (DownloadManager::Endpoint { "http://", "." + store.address().fromFirstOccurrenceOf ("://", false, false) },
                                                 [this] { return installFolder; }, bound);

    for (auto* behaviour : { "silent", "trickle", "stall" })
    {
        SCOPED_TRACE (behaviour);
        const juce::String key = juce::String (behaviour) + ".bin";
        store.put ("config", key, juce::String::repeatedString ("z", 100000));
        store.setBehaviour ("config", key, behaviour);

        // Starting must not wait for the store, which never answers in full:
        // it is this process's own work.
        Outcome outcome;
        const auto started = juce::Time::getMillisecondCounterHiRes();
        auto start = std::async (std::launch::async, [&] { DownloadManager::startDownload (*manager, request (key, "/" + key, outcome)); });
        ASSERT_EQ (start.wait_for (std::chrono::milliseconds (test::ownWorkMs())), std::future_status::ready)
            << "the start waited for the store";

        ASSERT_TRUE (outcome.waitForTheTimeOut (store, bound));
        EXPECT_GE (juce::Time::getMillisecondCounterHiRes() - started, bound - 50) << "ended before the bound";
        EXPECT_EQ (outcome.failures.load(), 1);
        EXPECT_EQ (outcome.successes.load(), 0);
    }
}

TEST_F (DownloadManagerThreadTest, BothSeparatorsNameOneTargetAndTheSecondFetchRuns)
{
    store.put ("config", "startup_config.json", "{\"a\": 1}");

    Outcome first, second;
    DownloadManager::startDownload (*manager, request ("startup_config.json", "\\startup_config.json", first));
    ASSERT_TRUE (first.wait (store));

    const juce::File target (installFolder + "startup_config.json");
    EXPECT_TRUE (target.existsAsFile()) << "the doubled separator is harmless";
    EXPECT_TRUE (manager->hasTaskFor (target)) << "a finished task stays stored";

    // The first task is still stored when the same target is fetched again.
    store.put ("config", "startup_config.json", "{\"b\": 2}");
    DownloadManager::startDownload (*manager, request ("startup_config.json", "/startup_config.json", second));
    ASSERT_TRUE (second.wait (store));

    EXPECT_EQ (first.successes.load(), 1);
    EXPECT_EQ (second.successes.load(), 1);
    EXPECT_EQ (target.loadFileAsString(), "{\"b\": 2}");
}

TEST_F (DownloadManagerThreadTest, AReplacedOrReleasedDownloadNeverCallsBack)
{
    store.put ("config", "stalled.bin", juce::String::repeatedString ("x", 100000));
    store.setBehaviour ("config", "stalled.bin", "stall");
    store.put ("config", "fine.bin", "fine");

    // A second request for a target that is still downloading cancels the first.
    Outcome replaced, replacing;
    DownloadManager::startDownload (*manager, request ("stalled.bin", "/same.bin", replaced));
    DownloadManager::startDownload (*manager, request ("fine.bin", "/same.bin", replacing));
    ASSERT_TRUE (replacing.wait (store));
    EXPECT_EQ (replacing.successes.load(), 1);
    EXPECT_EQ (juce::File (installFolder + "same.bin").loadFileAsString(), "fine");

    // Releasing the manager mid-transfer ends its threads before it returns.
    Outcome released;
    DownloadManager::startDownload (*manager, request ("stalled.bin", "/stalled.bin", released));
    EXPECT_TRUE (manager->hasTaskFor (juce::File (installFolder + "stalled.bin")));
    manager.reset();

    EXPECT_EQ (replaced.successes + replaced.failures, 0);
    EXPECT_EQ (released.successes + released.failures, 0);
    EXPECT_FALSE (released.ended.wait (200)) << "nothing arrives after the release either";
}

TEST_F (DownloadManagerThreadTest, AnUnwritableTargetStartsNothing)
{
    store.put ("config", "good.json", "{}");
    auto blocker = test::makeTempFolder ("blocked").getChildFile ("file");
    blocker.replaceWithText ("a file where the install folder should be");
    installFolder = blocker.getFullPathName() + "/";

    Outcome outcome;
    DownloadManager::startDownload (*manager, request ("good.json", "/good.json", outcome));

    EXPECT_FALSE (manager->hasTaskFor (juce::File (installFolder + "good.json")));
    EXPECT_FALSE (outcome.ended.wait (300)) << "a quiet window: nothing may come";
    EXPECT_TRUE (blocker.existsAsFile());
}

TEST_F (DownloadManagerThreadTest, TheProcessWideManagerFillsTheUrlAndReportsProgress)
{
    store.put ("config", "sub/object.bin", juce::String::repeatedString ("y", 70000));
    ProcessWide<DownloadManager>::create (DownloadManager::Endpoint { "http://", ".localhost:" + store.address().fromLastOccurrenceOf (":", false, false) },
                                          [this] { return installFolder; });

    Outcome outcome;
    auto r = request ("sub/object.bin", "/object.bin", outcome);
    r.url = {};
    r.subFolder = "nested";
    DownloadManager::download (r);
    ASSERT_TRUE (outcome.wait (store));

    EXPECT_EQ (outcome.successes.load(), 1);
    EXPECT_EQ (juce::File (installFolder + "nested/object.bin").getSize(), 70000);
    EXPECT_GT (ProcessWide<DownloadManager>::get()->progressValue.load(), 0.0);
    ProcessWide<DownloadManager>::destroy();
}

TEST (DownloadEndpointTest, TheStoreIsReplacedOnlyByAPlainAddress)
{
    struct Case
    {
        const char* variable; // nullptr: unset
        const char* url;
    };

    const Case cases[] = {
        { nullptr, "https://bucket.store.example/a/b.json" },
        { "", "https://bucket.store.example/a/b.json" },
        { "http://localhost:8080", "http://bucket.localhost:8080/a/b.json" },
        { "http://localhost:8080/", "http://bucket.localhost:8080/a/b.json" },
        { "HTTPS://store.test", "https://bucket.store.test/a/b.json" },
        { "ftp://localhost", "https://bucket.store.example/a/b.json" },
        { "localhost:8080", "https://bucket.store.example/a/b.json" },
        { "http://localhost:8080/path?x=1", "https://bucket.store.example/a/b.json" },
        { "http://user@evil:1", "https://bucket.store.example/a/b.json" },
        { "http://", "https://bucket.store.example/a/b.json" },
    };

    for (const auto& c : cases)
    {
        if (c.variable == nullptr)
            ::unsetenv ("SONVELLA_OBJECT_STORE");
        else
            ::setenv ("SONVELLA_OBJECT_STORE", c.variable, 1);

        DownloadManager manager (DownloadManager::Endpoint::fromEnvironment (".store.example"), [] { return juce::String ("/tmp/"); });
        EXPECT_EQ (manager.urlFor ("bucket", "a/b.json"), c.url) << (c.variable ? c.variable : "(unset)");
    }

    ::setenv ("SONVELLA_OBJECT_STORE", "http://localhost:1", 1);
}
} // namespace
} // namespace sv
