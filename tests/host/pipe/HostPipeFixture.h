#pragma once

#include "host/pipe/DeepLink.h"
#include "host/pipe/SvProcessConnection.h"
#include "tests/host/pipe/RawPipePeer.h"
#include "tests/support/TestEnvironment.h"
#include "toolkit/core/EventBus.h"
#include "toolkit/core/ProcessWide.h"
#include "toolkit/core/StateStore.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace sv::test
{
/** The host's pipe services in this process, on a pipe of the test's own,
    with a recorder of everything that reaches the event bus. */
class HostPipeFixture : public ::testing::Test, public juce::ActionListener
{
protected:
    void SetUp() override
    {
        pipePath = makeTempFolder ("pipe").getChildFile ("svStandalone").getFullPathName();
        ::setenv ("SONVELLA_HOST_PIPE", pipePath.toRawUTF8(), 1);

        EventBus::create();
        EventBus::addListener (this);
        ProcessWide<StateStore>::create();
        ProcessWide<DeepLinkValues>::create();
        ASSERT_TRUE (ProcessWide<SvProcessConnection>::create().createHostPipe());
    }

    void TearDown() override
    {
        ProcessWide<SvProcessConnection>::destroy();
        ProcessWide<DeepLinkValues>::destroy();
        ProcessWide<StateStore>::destroy();
        EventBus::removeListener (this);
        EventBus::destroy();
        ::unsetenv ("SONVELLA_HOST_PIPE");
    }

    SvProcessConnection& connection() { return *ProcessWide<SvProcessConnection>::get(); }

    /** Opens a raw peer on the host's pipe and makes it speak, so the host talks back. */
    void connectPeer (RawPipePeer& peer, const juce::String& firstText = "hello")
    {
        ASSERT_TRUE (peer.open (pipePath));
        ASSERT_TRUE (peer.writeFrame (firstText));
        ASSERT_TRUE (runUntil ([this] { return connection().isPeerConnected(); }));
    }

    /** Lets queued deliveries run. */
    static void settle() { juce::MessageManager::getInstance()->runDispatchLoopUntil (100); }

    void actionListenerCallback (const juce::String& message) override { busMessages.add (message); }

    juce::String pipePath;
    juce::StringArray busMessages;
};
} // namespace sv::test
