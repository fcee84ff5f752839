// The bus log that the program tests read: complete up to the last post.
#include "host/startup/BusLog.h"
#include "tests/support/TestEnvironment.h"
#include "toolkit/core/EventBus.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

namespace sv
{
namespace
{
TEST (BusLogTest, ATextIsLoggedWhenPostedNotWhenDelivered)
{
    const auto log = test::makeTempFolder ("bus").getChildFile ("bus.txt");
    ::setenv ("SONVELLA_BUS_LOG", log.getFullPathName().toRawUTF8(), 1);
    EventBus::create();
    BusLog::startFromEnvironment();

    // Posted from a thread, as a download's end is, with no message loop
    // turning: a program that quits before delivering it still logged it.
    std::thread ([] { EventBus::send ("download_standlaone_end"); }).join();
    EventBus::send ("after_it");
    EXPECT_EQ (log.loadFileAsString(), juce::String ("download_standlaone_end\nafter_it\n"));

    BusLog::stop();
    EventBus::send ("not_logged");
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_EQ (log.loadFileAsString(), juce::String ("download_standlaone_end\nafter_it\n"));

    EventBus::destroy();
    ::unsetenv ("SONVELLA_BUS_LOG");
}
} // namespace
} // namespace sv
