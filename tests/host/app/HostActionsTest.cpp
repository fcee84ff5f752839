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

// Who runs the action, and so what its pointer is.
enum class Caller
{
    nobody,     // a null pointer
    viewCombo,  // a view's combo box passing itself, as the view does
    plainBox,   // a juce::ComboBox of no view
    looseCombo, // a ComboBoxExt of no view
    button,     // a button's "OnClick": the view
    input       // an input's "OnChange": a pointer to its text
};

struct TypeChangeCase
{
    const char* text;
    Caller caller;
    const char* typeAfter;
    bool posts;
};

TEST_F (HostActionsTest, AudioDeviceTypeChangeSwitchesToTheBoxTextUnlessItIsTheCurrentType)
{
    loadHostViews();
    ASSERT_NE (startTwoDeviceTypes(), nullptr);
    ASSERT_EQ (audio().deviceManager.getCurrentAudioDeviceType(), "Test");
    auto* view = viewNamed<ViewComponent> ("Audio Settings");
    ASSERT_NE (view, nullptr);
    auto* typeCombo = addTypeCombo (*view);
    ASSERT_NE (typeCombo, nullptr);
    auto& viewCombo = *typeCombo;

    const TypeChangeCase cases[] = {
        { nullptr, Caller::nobody, "Test", false },
        // Anything but a view's combo box is ignored, whatever it points at.
        { "Other Test", Caller::plainBox, "Test", false },
        { "Other Test", Caller::looseCombo, "Test", false },
        { "Other Test", Caller::button, "Test", false },
        { "Other Test", Caller::input, "Test", false },
        { "TEST", Caller::viewCombo, "Test", false },
        { "Other Test", Caller::viewCombo, "Other Test", true },
        { "OTHER test", Caller::viewCombo, "Other Test", false },
        { "Test", Caller::viewCombo, "Test", true },
        { "No Such Type", Caller::viewCombo, "Test", true }, // nothing to switch to, still reported
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text != nullptr ? c.text : "(null)");
        SCOPED_TRACE ((int) c.caller);
        const juce::String text (c.text != nullptr ? c.text : "");
        juce::ComboBox plain;
        ComboBoxExt looseCombo;
        juce::String inputText (text);

        for (juce::ComboBox* box : { &plain, static_cast<juce::ComboBox*> (&looseCombo), static_cast<juce::ComboBox*> (&viewCombo) })
        {
            box->clear (juce::dontSendNotification);
            box->addItemList ({ "Test", "Other Test" }, 1);
            box->setText (text, juce::dontSendNotification);
        }

        const auto posted = "change_device_type~" + text;
        const auto postsBefore = bus->count (posted);
        void* argument = nullptr;

        switch (c.caller)
        {
            case Caller::nobody:     break;
            case Caller::viewCombo:  argument = &viewCombo; break;
            case Caller::plainBox:   argument = &plain; break;
            case Caller::looseCombo: argument = &looseCombo; break;
            case Caller::button:     argument = view; break;
            case Caller::input:      argument = &inputText; break;
        }

        runAction ("AudioDeviceTypeChange", argument);

        EXPECT_EQ (audio().deviceManager.getCurrentAudioDeviceType(), c.typeAfter);
        ASSERT_NE (audio().deviceManager.getCurrentAudioDevice(), nullptr);
        EXPECT_EQ (audio().deviceManager.getCurrentAudioDevice()->getTypeName(), c.typeAfter);

        if (c.posts)
        {
            EXPECT_TRUE (bus->waitFor (posted, postsBefore));
        }

        // A quiet window: no second post may come.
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

        // Stops at the first flag that is not reported, so a fault shows in seconds.
        ASSERT_TRUE (test::runUntil ([&] { return countOf (peer.received(), c.sent) == before + 1; })) << peer.received().joinIntoString ("|");
    }

    EXPECT_EQ (countOf (peer.received(), "bypass_input~1") + countOf (peer.received(), "bypass_input~0"), 4);
}
} // namespace
} // namespace sv
