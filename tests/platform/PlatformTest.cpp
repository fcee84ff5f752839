#include "platform/Platform.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <mutex>

namespace sv
{
namespace
{
TEST (PlatformTest, RegistryStandInReadsExactKeys)
{
    test::registryFile().replaceWithText ("A\\B=1\r\nA\\BC=2\nbroken line\nA\\B\\C=x=y\n=empty key\n");

    EXPECT_EQ (platform::readRegistryValue ("A\\B"), "1");
    EXPECT_EQ (platform::readRegistryValue ("A\\BC"), "2");
    EXPECT_EQ (platform::readRegistryValue ("A\\B\\C"), "x=y");
    EXPECT_EQ (platform::readRegistryValue ("a\\b"), "1") << "registry keys are not case-sensitive";
    EXPECT_EQ (platform::readRegistryValue ("missing"), "");

    test::registryFile().deleteFile();
    EXPECT_EQ (platform::readRegistryValue ("A\\B"), "");
}

TEST (PlatformTest, OpenIsRecordedWithoutStartingAnything)
{
    test::openLog().deleteFile();

    EXPECT_TRUE (platform::openWithShell ("/some folder/with spaces; rm -rf x"));
    EXPECT_TRUE (platform::openWithShell ("/second"));

    EXPECT_EQ (test::openedPaths(), juce::StringArray ({ "/some folder/with spaces; rm -rf x", "/second" }));
}

TEST (PlatformTest, ALaterLaunchReachesTheListener)
{
    std::mutex lock;
    std::vector<std::string> received;

    {
        auto listener = platform::listenForOtherInstances ("ChannelTest", [&] (std::string line)
        {
            std::lock_guard<std::mutex> guard (lock);
            received.push_back (std::move (line));
        });
        ASSERT_NE (listener, nullptr);

        EXPECT_EQ (platform::listenForOtherInstances ("ChannelTest", [] (std::string) {}), nullptr)
            << "only one instance listens";

        EXPECT_TRUE (platform::sendToRunningInstance ("ChannelTest", "app://collab_code=1"));
        EXPECT_TRUE (platform::sendToRunningInstance ("ChannelTest", ""));

        EXPECT_TRUE (test::runUntil ([&] { std::lock_guard<std::mutex> g (lock); return received.size() == 2; }));
    }

    EXPECT_EQ (received.front(), "app://collab_code=1");
    EXPECT_FALSE (platform::sendToRunningInstance ("ChannelTest", "x")) << "nothing listens after the listener is gone";
    EXPECT_FALSE (platform::sendToRunningInstance ("OtherName", "x"));
}

TEST (PlatformTest, QuitSignalsBecomeCallbacks)
{
    std::atomic<int> requests { 0 };

    {
        auto listener = platform::listenForQuitRequests ([&] { ++requests; });
        ASSERT_NE (listener, nullptr);

        ::raise (SIGTERM);
        ::raise (SIGHUP);
        EXPECT_TRUE (test::runUntil ([&] { return requests == 2; }));
    }

    // The default disposition is back once the listener is gone.
    struct sigaction current {};
    sigaction (SIGTERM, nullptr, &current);
    EXPECT_EQ (current.sa_handler, SIG_DFL);
}
} // namespace
} // namespace sv
