// The host's named actions whose triggers lie in other views (a combo box's
// change, menu entries, the audio callback), called as those triggers call
// them: through the action registry with the argument they pass.
#include "host/app/HostServices.h"
#include "host/pipe/SvProcessConnection.h"
#include "tests/host/views/HostViewsFixture.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestPipePeer.h"
#include "toolkit/core/ActionRegistry.h"
#include "toolkit/core/ProcessWide.h"
#include "toolkit/core/StateStore.h"
#include "toolkit/widgets/ComboBoxExt.h"

namespace sv
{
namespace
{
using test::testSample;

void runAction (const char* name, void* argument = nullptr)
{
    auto action = ActionRegistry::getAction (name);
    ASSERT_TRUE (action) << name;
    action (argument);
}

int countOf (const juce::StringArray& texts, const juce::String& text)
{
    return (int) std::count (texts.begin(), texts.end(), text);
}

using HostActionsTest = test::HostViewsFixture;

struct TypeChangeCase
{
    const char* text;     // nullptr: the action gets no box
    bool toolkitBox;      // a ComboBoxExt, passed as the view passes it
    const char* typeAfter;
    bool posts;
};

TEST_F (HostActionsTest, AudioDeviceTypeChangeSwitchesToTheBoxTextUnlessItIsTheCurrentType)
{
    ASSERT_NE (startTwoDeviceTypes(), nullptr);
    ASSERT_EQ (audio().deviceManager.getCurrentAudioDeviceType(), "Test");

    const TypeChangeCase cases[] = {
        { nullptr, false, "Test", false },
        { "TEST", false, "Test", false },
        { "test", true, "Test", false },
        { "Other Test", true, "Other Test", true },
        { "OTHER test", false, "Other Test", false },
        { "Test", false, "Test", true },
        { "No Such Type", true, "Test", true }, // nothing to switch to, still reported
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text != nullptr ? c.text : "(null)");
        juce::ComboBox plain;
        ComboBoxExt toolkitBox;
        juce::ComboBox& box = c.toolkitBox ? toolkitBox : plain;
        box.addItemList ({ "Test", "Other Test" }, 1);
        box.setText (c.text != nullptr ? c.text : "", juce::dontSendNotification);

        const auto posted = "change_device_type~" + juce::String (c.text != nullptr ? c.text : "");
        const auto postsBefore = bus->count (posted);
        void* argument = nullptr;

        if (c.text != nullptr)
            argument = c.toolkitBox ? static_cast<void*> (&toolkitBox) : static_cast<void*> (&plain);

        runAction ("AudioDeviceTypeChange", argument);

        EXPECT_EQ (audio().deviceManager.getCurrentAudioDeviceType(), c.typeAfter);
        ASSERT_NE (audio().deviceManager.getCurrentAudioDevice(), nullptr);
        EXPECT_EQ (audio().deviceManager.getCurrentAudioDevice()->getTypeName(), c.typeAfter);

        if (c.posts)
        {
            EXPECT_TRUE (bus->waitFor (posted, postsBefore));
        }

        test::runUntil ([] { return false; }, 50);
        EXPECT_EQ (bus->count (posted), postsBefore + (c.posts ? 1 : 0));
    }
}

TEST_F (HostActionsTest, AudioSetupChangePostsItsMessage)
{
    runAction ("AudioSetupChange");
    runAction ("AudioSetupChange");

    EXPECT_TRUE (bus->waitFor ("audio_setup_change", 1));
}

TEST_F (HostActionsTest, AudioTestOutputPlaysTheTestToneOnTheOpenOutput)
{
    auto* device = startTestDevice();
    ASSERT_NE (device, nullptr);

    const auto changedSamples = [&]
    {
        const auto start = renderedSamples;
        const auto output = renderBlocks (*device, 1);
        int changed = 0;

        for (int c = 0; c < output.getNumChannels(); ++c)
            for (int s = 0; s < output.getNumSamples(); ++s)
                changed += output.getSample (c, s) != testSample (c, start + s) ? 1 : 0;

        return changed;
    };

    ASSERT_EQ (changedSamples(), 0) << "without the tone the output carries the input";

    runAction ("AudioTestOutput");

    EXPECT_GT (changedSamples(), 500);
}

TEST_F (HostActionsTest, AudioMonitorInputReportsTheMonitorFlagToThePlugIn)
{
    test::TestPipePeer peer;
    ASSERT_TRUE (peer.open (pipePath));
    ASSERT_TRUE (peer.sendText ("connected"));
    ASSERT_TRUE (test::runUntil ([] { return ProcessWide<SvProcessConnection>::get()->isPeerConnected(); }));

    struct Case
    {
        int flag; // -1: never set
        const char* sent;
    };

    for (const auto c : { Case { -1, "bypass_input~0" }, Case { 1, "bypass_input~1" }, Case { 0, "bypass_input~0" },
                          Case { 1, "bypass_input~1" } })
    {
        SCOPED_TRACE (c.flag);

        if (c.flag >= 0)
            StateStore::setFlag ("MonitorInput", c.flag == 1);

        const auto before = countOf (peer.received(), c.sent);
        runAction ("AudioMonitorInput");

        EXPECT_TRUE (test::runUntil ([&] { return countOf (peer.received(), c.sent) == before + 1; })) << peer.received().joinIntoString ("|");
    }

    EXPECT_EQ (countOf (peer.received(), "bypass_input~1") + countOf (peer.received(), "bypass_input~0"), 4);
}
} // namespace
} // namespace sv
