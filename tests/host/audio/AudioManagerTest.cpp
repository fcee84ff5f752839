// The audio manager in process: a test device with exact samples, the
// stand-in plug-in loaded from an install folder of the test's own.
#include "host/audio/AudioManager.h"
#include "host/audio/LateRelease.h"
#include "host/views/MainView.h"
#include "tests/host/audio/AudioTestSupport.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/JuceXEvents.h"
#include "tests/support/OutsideWindowMove.h"
#include "tests/support/StandInControl.h"
#include "tests/support/TestEnvironment.h"
#include "toolkit/config/SettingsStore.h"
#include "toolkit/core/ProcessWide.h"
#include "toolkit/core/StateStore.h"

#include <gtest/gtest.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <memory>
#include <optional>

namespace sv
{
namespace
{
using test::testSample;

// The stand-in's documented transform: every sample times -0.5.
float throughStandIn (float sample)
{
    return -0.5f * sample;
}

float rmsOfChannel0 (int64_t start, int count)
{
    double sum = 0.0;

    for (int s = 0; s < count; ++s)
        sum += (double) testSample (0, start + s) * (double) testSample (0, start + s);

    return (float) std::sqrt (sum / count);
}

/** As a plug-in could, puts another window into an unloaded editor's old
    host window and resizes it at every pass through the message queue until
    that editor is gone, and has JUCE handle the news each time, as the
    program does from a message at each vblank (QueuedWindowEvents). JUCE
    runs what is posted while its queue runs in that same round of the loop,
    so the news is handled from a message, between any two others. The first
    window comes at once, before the queue runs. Gives up after the bound of
    a wait on the test's own work. */
class WindowsPutIntoTheOldHostWindow final
{
public:
    WindowsPutIntoTheOldHostWindow (unsigned long hostWindow,
                                    const juce::Component::SafePointer<juce::AudioProcessorEditor>& unloaded)
        : state (std::make_shared<State> (hostWindow, unloaded))
    {
        putAnother (state);
    }

    ~WindowsPutIntoTheOldHostWindow() { state->stopped = true; }

    int windowsPut() const { return state->put; }
    int windowsTaken() const { return state->taken; }
    bool gaveUp() const { return state->gaveUp; }

private:
    struct State
    {
        State (unsigned long hostWindowToUse, const juce::Component::SafePointer<juce::AudioProcessorEditor>& unloadedToUse)
            : hostWindow (hostWindowToUse), unloaded (unloadedToUse)
        {
        }

        unsigned long hostWindow;
        juce::Component::SafePointer<juce::AudioProcessorEditor> unloaded;
        test::OutsideWindows plugIn;
        juce::uint32 deadline = juce::Time::getMillisecondCounter() + (juce::uint32) test::ownWorkMs();
        int put = 0, taken = 0;
        bool stopped = false, gaveUp = false;
    };

    static void putAnother (const std::shared_ptr<State>& s)
    {
        if (s->stopped || s->unloaded == nullptr)
            return;

        if (juce::Time::getMillisecondCounter() > s->deadline)
        {
            s->gaveUp = true;
            return;
        }

        const auto window = s->plugIn.makeInside (s->hostWindow);
        ++s->put;
        test::handleXEventsSentSoFar();

        if (test::jucesConnectionWatches (window))
            ++s->taken;

        test::setWindowBoundsFromOutside (window, 0, 0, 321, 123);
        test::handleXEventsSentSoFar();

        juce::MessageManager::callAsync ([s] { putAnother (s); });
    }

    std::shared_ptr<State> state;
};

/** How a window that the plug-in makes comes into its editor's host window. */
enum class TheWindowComes
{
    madeThere,
    madeElsewhereAndPutThere // as a plug-in that reparents its own window in
};

/** What the plug-in does with that window after the unload, once it has
    resized it. */
enum class ThenTheWindow
{
    staysThere,
    isDestroyed,
    isMovedOut
};

class AudioManagerTest : public test::AudioHostFixture
{
protected:
    /** The program's LateRelease, for one test. However the test ends, the
        view leaves the desktop, the plug-in is unloaded and the message queue
        runs out before it goes: nothing queued for an editor outlives it. */
    class ProgramsLateRelease final
    {
    public:
        explicit ProgramsLateRelease (AudioManagerTest& fixtureToUse);
        ~ProgramsLateRelease();

    private:
        AudioManagerTest& fixture;
    };

    /** The stand-in's editor on the desktop and its plug-in's window. */
    struct ShownEditor
    {
        unsigned long hostWindow = 0; // the editor's embedding's
        unsigned long pluginWindow = 0;
    };

    /** Loads the stand-in, connected over its pipe, and shows its editor on
        the desktop until the editor's embedding holds the plug-in's window. */
    void showConnectedEditor (const test::StandInControl& control, ShownEditor& shown);

    /** Unloads the plug-in and starts the next load at once, as a swap does.
        The next instance works with a control folder of its own: the
        unloaded one, deleted a round after its editor, takes no command
        meant for it. */
    juce::Component::SafePointer<juce::AudioProcessorEditor> swapOut (const test::StandInControl& next);

    /** Lets the message queue run out, by when the unloaded editor must be
        gone; then the next editor embeds its window and its plug-in, greeted
        over the renewed pipe, is still served. */
    void expectTheNextLoadServed (test::StandInControl& next,
                                  const juce::Component::SafePointer<juce::AudioProcessorEditor>& unloaded);
};

/** The program's LateRelease and the stand-in's editor shown and connected:
    the tests of what an unload leaves. */
class AudioManagerEditorTest : public AudioManagerTest
{
protected:
    void SetUp() override
    {
        AudioManagerTest::SetUp();
        late.emplace (*this);
        ASSERT_NO_FATAL_FAILURE (showConnectedEditor (control, shown));
    }

    void TearDown() override
    {
        late.reset();
        AudioManagerTest::TearDown();
    }

    /** A window of the plug-in comes into its editor's host window, and
        JUCE reads that news just before the unload (as its repaint step
        reads events) and handles it after. The plug-in resizes that window
        and does `then` with it before the deletion runs. The unloaded
        editor's embedding must not take the window, and the next load must
        be served. */
    void expectAWindowThatCameJustBeforeTheUnloadNotTaken (TheWindowComes comes, ThenTheWindow then);

    std::optional<ProgramsLateRelease> late; // as the program has one
    test::StandInControl control, next;
    ShownEditor shown;
};

TEST_F (AudioManagerTest, WithoutAPluginTheOutputCarriesTheInputAndTheLevels)
{
    auto* device = startTestDevice();
    ASSERT_NE (device, nullptr);
    EXPECT_TRUE (bus->waitFor ("failed_to_load_sv")) << bus->messages().joinIntoString ("|");
    EXPECT_FALSE (audio().isPluginLoaded());

    struct Case
    {
        bool inputEnabled, monoInput;
        bool silent, channel1FollowsChannel0, rightFollowsLeft;
    };

    const Case cases[] = {
        { true, false, false, false, false },
        { true, true, false, true, true },
        { false, false, true, false, false },
        { true, false, false, false, false }, // mono off again: the right level keeps its value
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ("enabled ") + (c.inputEnabled ? "1" : "0") + " mono " + (c.monoInput ? "1" : "0"));
        audio().inputEnabled = c.inputEnabled;
        StateStore::setFlag ("MonoInput", c.monoInput);
        const auto rightBefore = audio().getInputLevelRight();

        auto start = renderedSamples;
        auto output = renderBlocks (*device, 1);
        ASSERT_EQ (output.getNumChannels(), 2);

        for (int s = 0; s < output.getNumSamples(); ++s)
        {
            const auto in0 = c.silent ? 0.0f : testSample (0, start + s);
            const auto in1 = c.silent ? 0.0f : testSample (c.channel1FollowsChannel0 ? 0 : 1, start + s);
            ASSERT_EQ (output.getSample (0, s), in0) << s;
            ASSERT_EQ (output.getSample (1, s), in1) << s;
        }

        const auto expectedLeft = c.silent ? -100.0f : rmsOfChannel0 (start, 512);
        EXPECT_FLOAT_EQ (audio().getInputLevelLeft(), expectedLeft);
        EXPECT_FLOAT_EQ (audio().getInputLevelRight(), c.rightFollowsLeft ? expectedLeft : rightBefore);
    }
}

TEST_F (AudioManagerTest, LoadsTheStandInWiresItAndTheAudioGoesThroughIt)
{
    installStandIn();
    auto* device = startTestDevice();
    ASSERT_NE (device, nullptr);

    ASSERT_TRUE (waitForPlugin()) << bus->messages().joinIntoString ("|");
    EXPECT_TRUE (bus->waitFor ("create_sonvella_editor"));
    EXPECT_EQ (bus->messages()[0], "load_plugin_message_thread~" + installFolder.getChildFile ("SonvellaLib.vst3").getFullPathName());

    auto& graph = audio().getGraph();
    EXPECT_EQ (graph.getNumNodes(), 5);
    EXPECT_EQ (graph.getConnections().size(), 5u);
    EXPECT_DOUBLE_EQ (graph.getSampleRate(), 48000.0);
    EXPECT_EQ (graph.getBlockSize(), 512);

    ASSERT_NE (audio().editor, nullptr);
    EXPECT_EQ (audio().editor->getParentComponent(), view.get());
    EXPECT_TRUE (audio().editor->isVisible());

    ASSERT_TRUE (waitForPluginOutput (*device));
    auto start = renderedSamples;
    auto output = renderBlocks (*device, 1);

    for (int c = 0; c < 2; ++c)
        for (int s = 0; s < output.getNumSamples(); ++s)
            ASSERT_EQ (output.getSample (c, s), throughStandIn (testSample (c, start + s))) << c << " " << s;

    // The level is the input's, measured before the plug-in.
    EXPECT_FLOAT_EQ (audio().getInputLevelLeft(), rmsOfChannel0 (start, 512));
}

TEST_F (AudioManagerTest, TheAudioCallbackDoesNotAllocate)
{
    installStandIn();
    auto* device = startTestDevice();
    ASSERT_NE (device, nullptr);
    ASSERT_TRUE (waitForPlugin());

    // JUCE's VST3 host grows its event list the first time MIDI arrives and
    // keeps it: a burst before counting reaches that size once.
    auto note = [] (int i)
    {
        return juce::MidiMessage::noteOn (1, 60 + i % 12, (juce::uint8) 100)
            .withTimeStamp (juce::Time::getMillisecondCounterHiRes() * 0.001);
    };

    StateStore::setFlag ("MonoInput", true);

    std::vector<juce::MidiMessage> burst;
    for (int i = 0; i < 16; ++i)
        burst.push_back (note (i));

    renderBlocksAfter (burst, *device, 4);

    juce::AudioBuffer<float> input (2, 512), output (2, 512);
    long allocations = -1;

    test::runOnAudioThread ([&]
    {
        allocations = 0;

        for (int i = 0; i < 50; ++i)
        {
            // Stands in for the MIDI input thread; only the block is counted.
            if (i % 5 == 0)
                audio().getMidiCallback().handleIncomingMidiMessage (nullptr, note (i));

            audio().inputEnabled = i % 7 != 0;
            test::fillTestSignal (input, i * 512);

            // The plug-in is not the host: JUCE 7.0.5's VST3 wrapper inside
            // the stand-in copies a channel map in every block.
            test::AllocationCounter counter ("SonvellaLib.so");
            device->renderBlock (input, output);
            allocations += counter.count();
        }
    });

    EXPECT_EQ (allocations, 0);
}

bool outputWentThroughStandIn (const juce::AudioBuffer<float>& output, int64_t start, int channels)
{
    for (int c = 0; c < channels; ++c)
        for (int s = 0; s < output.getNumSamples(); ++s)
            if (output.getSample (c, s) != throughStandIn (testSample (c, start + s)))
                return false;

    return true;
}

TEST_F (AudioManagerTest, TheLibraryFilesInPlaceAtALoadDecideWhatIsLoaded)
{
    auto* device = startTestDevice();
    ASSERT_NE (device, nullptr);
    ASSERT_TRUE (bus->waitFor ("failed_to_load_sv"));

    struct Case
    {
        const char* name;
        bool installed, temp, newer, swap;
        const char* loaded;          // the library asked for
        const char* installedMarker; // "SonvellaLib.vst3" afterwards ("" = none)
        bool tempRemains, newerRemains, loads;
    };

    const Case cases[] = {
        { "installed only", true, false, false, false, "SonvellaLib.vst3", "installed", false, false, true },
        { "temp promoted", true, true, false, false, "SonvellaLib.vst3", "temp", false, false, true },
        { "newer build over the promoted temp", true, true, true, false, "SonvellaLib.vst3", "new", false, false, true },
        { "newer build", true, false, true, false, "SonvellaLib.vst3", "new", false, false, true },
        { "temp alone is not promoted", false, true, false, false, "SonvellaLib.vst3", "", true, false, false },
        { "after a swap the temp copy loads, nothing moves", true, true, true, true, "tempSonvellaLib.vst3", "installed", true, true, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        installFolder.deleteRecursively();

        if (c.installed) installStandIn ("SonvellaLib.vst3", "installed");
        if (c.temp) installStandIn ("tempSonvellaLib.vst3", "temp");
        if (c.newer) installStandIn ("SonvellaLibNew.vst3", "new");

        const auto created = bus->count ("create_sonvella_editor");
        const auto failed = bus->count ("failed_to_load_sv");

        audio().unloadPlugin();
        audio().loadTempLibrary = c.swap;
        audio().deviceManager.addAudioCallback (&audio().getAudioCallback());

        ASSERT_TRUE (test::runUntil ([&] { return bus->count ("create_sonvella_editor") > created
                                                  || bus->count ("failed_to_load_sv") > failed; }));

        EXPECT_TRUE (bus->messages().contains ("load_plugin_message_thread~" + installFolder.getChildFile (c.loaded).getFullPathName()));
        EXPECT_EQ (bus->count ("create_sonvella_editor") > created, c.loads);
        EXPECT_EQ (audio().isGraphPrepared(), c.loads);
        EXPECT_EQ (test::bundleMarker ("SonvellaLib.vst3"), c.installedMarker);
        EXPECT_EQ (installFolder.getChildFile ("tempSonvellaLib.vst3").exists(), c.tempRemains);
        EXPECT_EQ (installFolder.getChildFile ("SonvellaLibNew.vst3").exists(), c.newerRemains);
        EXPECT_FALSE (audio().loadTempLibrary);

        if (c.loads)
        {
            // Every move leaves a bundle whose library is named after it.
            EXPECT_TRUE (installFolder.getChildFile (juce::String (c.loaded) + "/Contents/x86_64-linux")
                             .getChildFile (juce::File (c.loaded).getFileNameWithoutExtension() + ".so").existsAsFile());
        }
    }
}

TEST_F (AudioManagerTest, ALibraryWithoutAPlugInIsReportedAndTheHostStaysUsable)
{
    auto* device = startTestDevice();
    ASSERT_NE (device, nullptr);

    struct Case
    {
        const char* name;
        std::function<void (const juce::File& bundle)> make;
    };

    auto library = [] (const juce::File& bundle) { return bundle.getChildFile ("Contents/x86_64-linux/SonvellaLib.so"); };

    const Case cases[] = {
        { "missing", [] (const juce::File&) {} },
        { "an empty file", [] (const juce::File& bundle) { bundle.create(); } },
        { "a file of random bytes", [] (const juce::File& bundle) { bundle.replaceWithText ("\x7f" "ELF not really\x01\x02"); } },
        { "an empty bundle folder", [] (const juce::File& bundle) { bundle.getChildFile ("Contents/x86_64-linux").createDirectory(); } },
        { "a bundle with a corrupt library", [&] (const juce::File& bundle)
          {
              library (bundle).create();
              library (bundle).replaceWithText ("\x7f" "ELF\x02\x01\x01 truncated");
          } },
        { "a bundle with a library that is no plug-in", [&] (const juce::File& bundle)
          {
              library (bundle).create();
              juce::File ("/usr/lib/x86_64-linux-gnu/libjack.so.0").copyFileTo (library (bundle));
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A folder per case: JUCE keeps every library path it opened.
        useNewInstallFolder();
        installFolder.createDirectory();
        c.make (installFolder.getChildFile ("SonvellaLib.vst3"));

        const auto failed = bus->count ("failed_to_load_sv");
        audio().unloadPlugin();
        audio().deviceManager.addAudioCallback (&audio().getAudioCallback());

        ASSERT_TRUE (bus->waitFor ("failed_to_load_sv", failed));
        EXPECT_FALSE (audio().isPluginLoaded());
        EXPECT_EQ (audio().getGraph().getNumNodes(), 4);

        auto start = renderedSamples;
        auto output = renderBlocks (*device, 1);

        for (int s = 0; s < output.getNumSamples(); ++s)
            ASSERT_EQ (output.getSample (0, s), testSample (0, start + s));
    }
}

TEST_F (AudioManagerTest, SwapVersionsReloadsFromTheTemporaryCopyAndReportsTheMonitorOnce)
{
    test::StandInControl control;
    control.useInThisProcess();
    installStandIn();
    auto* device = startTestDevice();
    ASSERT_NE (device, nullptr);
    ASSERT_TRUE (waitForPlugin());
    ASSERT_TRUE (control.waitForJournalLine ("host < ready_for_login~0~0~0")) << control.describe();

    // The first block after the plug-in has spoken reports the monitor input.
    renderBlocks (*device, 2);
    EXPECT_TRUE (control.waitForJournalLine ("host < bypass_input~0")) << control.describe();

    control.send ("leave-build temp");
    ASSERT_TRUE (control.waitForJournalLine ("build = left tempSonvellaLib.vst3")) << control.describe();
    ASSERT_TRUE (installFolder.getChildFile ("tempSonvellaLib.vst3/Contents/x86_64-linux/tempSonvellaLib.so").existsAsFile());

    auto* firstEditor = audio().editor.get();
    ASSERT_NE (firstEditor, nullptr);
    control.send ("host-send swap_versions");

    EXPECT_TRUE (control.waitForJournalLine ("host < disconnect")) << control.describe();
    EXPECT_TRUE (control.waitForJournalLine ("state = created tempSonvellaLib.vst3")) << control.describe();
    ASSERT_TRUE (bus->waitFor ("create_sonvella_editor", 1));
    ASSERT_TRUE (waitForPlugin());
    EXPECT_EQ (audio().getPluginPath(), installFolder.getChildFile ("tempSonvellaLib.vst3").getFullPathName());
    EXPECT_EQ (audio().getGraph().getConnections().size(), 5u);
    ASSERT_NE (audio().editor, nullptr);
    EXPECT_EQ (audio().editor->getParentComponent(), view.get());

    // The new instance finds a fresh pipe and is greeted again.
    auto greetings = [&]
    {
        int n = 0;
        for (auto& line : control.journal())
            n += line == "host < ready_for_login~0~0~0" ? 1 : 0;
        return n;
    };
    EXPECT_TRUE (test::runUntil ([&] { return greetings() == 2; }))
        << control.describe();

    auto start = renderedSamples + 512;
    renderBlocks (*device, 1);
    auto output = renderBlocks (*device, 1);
    EXPECT_TRUE (outputWentThroughStandIn (output, start, 2));

    // A quiet window: no further bypass report may come.
    test::runUntil ([] { return false; }, 300);
    int reports = 0;
    for (auto& line : control.journal())
        reports += line.startsWith ("host < bypass_input") ? 1 : 0;
    EXPECT_EQ (reports, 1) << control.describe();
}

juce::XEmbedComponent* findEmbedding (juce::Component& component)
{
    if (auto* embedding = dynamic_cast<juce::XEmbedComponent*> (&component))
        return embedding;

    for (auto* child : component.getChildren())
        if (auto* embedding = findEmbedding (*child))
            return embedding;

    return nullptr;
}

AudioManagerTest::ProgramsLateRelease::ProgramsLateRelease (AudioManagerTest& fixtureToUse)
    : fixture (fixtureToUse)
{
    ProcessWide<LateRelease>::create();
}

AudioManagerTest::ProgramsLateRelease::~ProgramsLateRelease()
{
    fixture.view->removeFromDesktop();
    fixture.audio().unloadPlugin();

    bool queueRanOut = false;
    juce::MessageManager::callAsync ([&queueRanOut] { queueRanOut = true; });
    test::runUntil ([&] { return queueRanOut; });

    ProcessWide<LateRelease>::destroy();
}

void AudioManagerTest::showConnectedEditor (const test::StandInControl& control, ShownEditor& shown)
{
    control.useInThisProcess();
    installStandIn();
    ASSERT_NE (startTestDevice(), nullptr);
    ASSERT_TRUE (waitForPlugin());
    ASSERT_TRUE (bus->waitFor ("create_sonvella_editor"));
    ASSERT_NE (audio().editor, nullptr);

    // Connected, as an instance that is swapped out is: a later pipe is not its own.
    ASSERT_TRUE (control.waitForJournalLine ("host < ready_for_login~0~0~0")) << control.describe();

    // Shown on the desktop, the editor embeds the window the plug-in makes.
    view->setSize (400, 300);
    view->addToDesktop (0);
    view->setVisible (true);
    auto* embedding = findEmbedding (*audio().editor);
    ASSERT_NE (embedding, nullptr);
    shown.hostWindow = embedding->getHostWindowID();
    ASSERT_TRUE (test::runUntil ([&] { return (shown.pluginWindow = test::firstChildWindow (shown.hostWindow)) != 0; }));
    test::handleXEventsSentSoFar();
    ASSERT_TRUE (test::jucesConnectionWatches (shown.pluginWindow));
}

juce::Component::SafePointer<juce::AudioProcessorEditor> AudioManagerTest::swapOut (const test::StandInControl& next)
{
    juce::Component::SafePointer<juce::AudioProcessorEditor> unloaded (audio().editor.get());
    audio().unloadPlugin();
    EXPECT_EQ (audio().editor, nullptr);
    EXPECT_EQ (view->getNumChildComponents(), 0);

    next.useInThisProcess();
    audio().deviceManager.addAudioCallback (&audio().getAudioCallback());
    return unloaded;
}

void AudioManagerTest::expectTheNextLoadServed (test::StandInControl& next,
                                                const juce::Component::SafePointer<juce::AudioProcessorEditor>& unloaded)
{
    // What was queued before this runs before it (the queue keeps its order).
    bool queueRanOut = false;
    juce::MessageManager::callAsync ([&queueRanOut] { queueRanOut = true; });
    EXPECT_TRUE (test::runUntil ([&] { return queueRanOut && unloaded == nullptr; }));

    ASSERT_TRUE (bus->waitFor ("create_sonvella_editor", 1));
    ASSERT_NE (audio().editor, nullptr);
    auto* embedding = findEmbedding (*audio().editor);
    ASSERT_NE (embedding, nullptr);
    EXPECT_TRUE (test::runUntil ([&] { return test::firstChildWindow (embedding->getHostWindowID()) != 0; }));

    // Greeted over the renewed pipe, the new instance is connected.
    ASSERT_TRUE (next.waitForJournalLine ("host < ready_for_login~0~0~0")) << next.describe();
    next.send ("host-send still_served");
    EXPECT_TRUE (next.waitForJournalLine ("host > still_served")) << next.describe();
}

// JUCE answers a resize of the plug-in's own window with a message to the
// editor's embedding. An unload that comes before that message has run (the
// plug-in resized its window just before a swap) must leave it a live editor,
// and the next editor of the same library must still be served.
TEST_F (AudioManagerEditorTest, AnEditorUnloadedWhileAResizeOfItsWindowIsQueuedOutlivesTheQueuedWork)
{
    // The plug-in resizes its window; JUCE's answer waits in the message queue.
    ASSERT_TRUE (test::setWindowBoundsFromOutside (shown.pluginWindow, 0, 0, 321, 123));
    test::handleXEventsSentSoFar();

    auto unloaded = swapOut (next);
    expectTheNextLoadServed (next, unloaded);
}

// The embedding takes a window that its X connection reports made in, or
// put into, its host window, and answers a resize of the window it holds
// with a message to itself. Had the unloaded editor's embedding taken such a
// window (news read just before the unload, handled after it), that message
// could come after the editor's deletion: JUCE handles no DestroyNotify and
// no ReparentNotify out of the host window, so the window gone from there is
// still its own.
void AudioManagerEditorTest::expectAWindowThatCameJustBeforeTheUnloadNotTaken (TheWindowComes comes, ThenTheWindow then)
{
    // Read into Xlib's queue, not handled: JUCE hears of a window made in the
    // host window as its creation, and of one put there as its reparenting.
    test::OutsideWindows plugIn;
    unsigned long window = 0;

    if (comes == TheWindowComes::madeThere)
    {
        window = plugIn.makeInside (shown.hostWindow);
    }
    else
    {
        window = plugIn.makeAtTheRoot();
        ASSERT_NE (window, 0u);
        plugIn.moveInto (window, shown.hostWindow);
    }

    ASSERT_NE (window, 0u);
    test::readXEventsSentSoFar();

    auto unloaded = swapOut (next);

    // Handled now, the news has the embedding take nothing, so its resize
    // queues nothing.
    test::handleXEventsSentSoFar();
    EXPECT_FALSE (test::jucesConnectionWatches (window));
    ASSERT_TRUE (test::setWindowBoundsFromOutside (window, 0, 0, 321, 123));
    test::handleXEventsSentSoFar();

    // Before the deletion runs.
    if (then == ThenTheWindow::isDestroyed)
        plugIn.destroy (window);
    else if (then == ThenTheWindow::isMovedOut)
        plugIn.moveToTheRoot (window);

    test::handleXEventsSentSoFar();

    expectTheNextLoadServed (next, unloaded);
}

struct WindowCase
{
    const char* name;
    TheWindowComes comes;
    ThenTheWindow then;
};

class AudioManagerWindowTest : public AudioManagerEditorTest,
                               public ::testing::WithParamInterface<WindowCase>
{
};

TEST_P (AudioManagerWindowTest, AnUnloadedEditorTakesNoWindowThatCameJustBeforeTheUnload)
{
    expectAWindowThatCameJustBeforeTheUnloadNotTaken (GetParam().comes, GetParam().then);
}

INSTANTIATE_TEST_SUITE_P (
    Windows, AudioManagerWindowTest,
    ::testing::Values (WindowCase { "MadeThereThenStays", TheWindowComes::madeThere, ThenTheWindow::staysThere },
                       WindowCase { "MadeThereThenDestroyed", TheWindowComes::madeThere, ThenTheWindow::isDestroyed },
                       WindowCase { "MadeThereThenMovedOut", TheWindowComes::madeThere, ThenTheWindow::isMovedOut },
                       WindowCase { "PutThereThenStays", TheWindowComes::madeElsewhereAndPutThere, ThenTheWindow::staysThere },
                       WindowCase { "PutThereThenDestroyed", TheWindowComes::madeElsewhereAndPutThere, ThenTheWindow::isDestroyed },
                       WindowCase { "PutThereThenMovedOut", TheWindowComes::madeElsewhereAndPutThere, ThenTheWindow::isMovedOut }),
    [] (const auto& info) { return std::string (info.param.name); });

// The window the editor held at the unload is the plug-in's still, until its
// editor goes. Resized from outside before the deletion runs, it must bring
// the unloaded embedding nothing to handle: the embedding let go of it at the
// unload, so no answer to the resize is queued behind the deletion.
TEST_F (AudioManagerEditorTest, AnUnloadedEditorHearsNothingOfTheWindowItHeldResizedBeforeItsDeletion)
{
    auto unloaded = swapOut (next);
    ASSERT_NE (unloaded, nullptr) << "deleted at the unload";
    EXPECT_FALSE (test::jucesConnectionWatches (shown.pluginWindow));

    ASSERT_TRUE (test::setWindowBoundsFromOutside (shown.pluginWindow, 0, 0, 321, 123));
    test::handleXEventsSentSoFar();

    expectTheNextLoadServed (next, unloaded);
}

// A plug-in that keeps putting windows into its unloaded editor's old host
// window does not keep that editor: it goes with the deletion posted at the
// unload, before the next editor comes.
TEST_F (AudioManagerEditorTest, AnUnloadedEditorGoesWhileThePlugInKeepsPuttingWindowsIntoItsHostWindow)
{
    auto unloaded = swapOut (next);
    WindowsPutIntoTheOldHostWindow windows (shown.hostWindow, unloaded);
    expectTheNextLoadServed (next, unloaded);

    EXPECT_FALSE (windows.gaveUp()) << windows.windowsPut() << " windows put";
    EXPECT_EQ (windows.windowsTaken(), 0);
}

TEST_F (AudioManagerTest, MidiBeforeTheFirstDeviceStartIsDroppedAndLaterMidiReachesThePlugIn)
{
    test::StandInControl control;
    control.useInThisProcess();
    installStandIn();

    auto note = [] (int number)
    {
        return juce::MidiMessage::noteOn (1, number, (juce::uint8) 100)
            .withTimeStamp (juce::Time::getMillisecondCounterHiRes() * 0.001);
    };

    audio().getMidiCallback().handleIncomingMidiMessage (nullptr, note (61));

    auto* device = startTestDevice();
    ASSERT_NE (device, nullptr);
    ASSERT_TRUE (waitForPlugin());
    renderBlocks (*device, 2);

    renderBlocksAfter ({ note (62), juce::MidiMessage::controllerEvent (2, 7, 99) }, *device, 2);

    EXPECT_TRUE (control.waitForJournalLine ("midi < note_on 1 62 100")) << control.describe();
    EXPECT_TRUE (control.waitForJournalLine ("midi < cc 2 7 99")) << control.describe();
    EXPECT_FALSE (control.journal().contains ("midi < note_on 1 61 100")) << control.describe();
}

TEST_F (AudioManagerTest, ANewRateOrBufferSizeKeepsTheRunningPlugInAndPreparesTheGraph)
{
    test::StandInControl control;
    control.useInThisProcess();
    installStandIn();
    auto* device = startTestDevice();
    ASSERT_NE (device, nullptr);
    ASSERT_TRUE (waitForPlugin());
    auto node = audio().getPluginNode();

    struct Step
    {
        double rate;
        int size;
    };

    for (const auto step : { Step { 44100.0, 256 }, Step { 48000.0, 256 } })
    {
        SCOPED_TRACE (juce::String (step.rate) + " " + juce::String (step.size));
        auto setup = audio().deviceManager.getAudioDeviceSetup();
        setup.sampleRate = step.rate;
        setup.bufferSize = step.size;
        ASSERT_EQ (audio().deviceManager.setAudioDeviceSetup (setup, true), "");

        audio().saveAudioSetup();
        audio().prepareGraphForDevice();

        EXPECT_EQ (audio().getPluginNode(), node) << "not reloaded";
        EXPECT_EQ (bus->count ("create_sonvella_editor"), 1);
        EXPECT_DOUBLE_EQ (audio().getDeviceSampleRate(), step.rate);
        EXPECT_EQ (audio().getDeviceBlockSize(), step.size);
        EXPECT_DOUBLE_EQ (audio().getGraph().getSampleRate(), step.rate);
        EXPECT_EQ (audio().getGraph().getBlockSize(), step.size);
        EXPECT_TRUE (control.waitForJournalLine ("audio = prepare " + juce::String ((int) step.rate) + " " + juce::String (step.size)))
            << control.describe();

        renderBlocks (*device, 1, step.size);
        auto start = renderedSamples;
        auto output = renderBlocks (*device, 1, step.size);
        EXPECT_TRUE (outputWentThroughStandIn (output, start, 2));
    }

    // The stored state opens the device as it was left.
    auto stored = juce::parseXML (settingsStore().getUserSettings()->getValue ("audioSetup"));
    ASSERT_NE (stored, nullptr);
    EXPECT_TRUE (stored->hasTagName ("DEVICESETUP"));
    EXPECT_EQ (stored->getIntAttribute ("audioDeviceBufferSize"), 256);
}

TEST_F (AudioManagerTest, ADeviceWithMoreInputsThanOutputsFeedsThePlugInAllItCan)
{
    installStandIn();
    auto* device = startTestDevice (2, 1);
    ASSERT_NE (device, nullptr);
    ASSERT_TRUE (waitForPlugin());

    ASSERT_TRUE (waitForPluginOutput (*device));
    auto start = renderedSamples;
    auto output = renderBlocks (*device, 1);
    ASSERT_EQ (output.getNumChannels(), 1);
    EXPECT_TRUE (outputWentThroughStandIn (output, start, 1));
    EXPECT_FLOAT_EQ (audio().getInputLevelLeft(), rmsOfChannel0 (start, 512));
}

TEST_F (AudioManagerTest, ADeviceThatFailsToOpenRunsNoAudioAndLoadsNothing)
{
    installStandIn();
    auto* device = startTestDevice (2, 2, true);
    EXPECT_EQ (device, nullptr);

    // A quiet window: no load may start.
    test::runUntil ([] { return false; }, 300);
    EXPECT_FALSE (bus->messages().joinIntoString ("|").contains ("load_plugin_message_thread"));
    EXPECT_EQ (audio().getPluginNode(), nullptr);

    // Once only: a second call changes nothing.
    audio().initialiseAudio();
    EXPECT_EQ (audio().deviceManager.getCurrentAudioDevice(), nullptr);
}
} // namespace
} // namespace sv
