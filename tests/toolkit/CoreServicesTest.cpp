/*
 * Tests three process-wide services through their static entry points: an event bus that posts
 * text to registered listeners, a store that keeps numbers, strings and flags under hashed names,
 * and a registry that maps the part of a text before its first tilde to a callback. The bus and
 * store fixtures create their services in SetUp and destroy them in TearDown, so every test starts
 * with no listeners and no values. The registry fixture instead puts back whatever it replaced.
 * Sends only queue text; listeners see it once drain() or runUntil pumps the message loop.
 */
#include "tests/support/TestEnvironment.h"
#include "toolkit/core/ActionRegistry.h"
#include "toolkit/core/EventBus.h"
#include "toolkit/core/ProcessWide.h"
#include "toolkit/core/StateStore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <utility>
#include <vector>

namespace sv
{
namespace
{
// Keeps every delivered text in arrival order, so one StringArray comparison checks content, order
// and that nothing arrived twice.
struct RecordingListener final : juce::ActionListener
{
    void actionListenerCallback (const juce::String& message) override { received.add (message); }
    juce::StringArray received;
};

class EventBusTest : public ::testing::Test
{
protected:
    void SetUp() override { EventBus::create(); }
    void TearDown() override { EventBus::destroy(); }

    // Pumps the message loop for 50 ms so queued posts are delivered; without it every received
    // list would still be empty.
    static void drain() { juce::MessageManager::getInstance()->runDispatchLoopUntil (50); }
};

TEST_F (EventBusTest, EveryListenerReceivesEachTextOnce)
{
    RecordingListener a, b;
    EventBus::addListener (&a);
    EventBus::addListener (&b);

    EventBus::send ("open_view~Login~400~300");
    drain();

    EXPECT_EQ (a.received, juce::StringArray ("open_view~Login~400~300"));
    EXPECT_EQ (b.received, juce::StringArray ("open_view~Login~400~300"));
    // The listeners are stack locals, so they are unregistered before the test returns and the bus
    // holds no pointer to them.
    EventBus::removeAllListeners();
}

TEST_F (EventBusTest, EmptyTextIsNotPosted)
{
    RecordingListener listener;
    EventBus::addListener (&listener);

    // The empty send is dropped, so the record holds only "x" and nothing empty ahead of it.
    EventBus::send ("");
    EventBus::send ("x");
    drain();

    EXPECT_EQ (listener.received, juce::StringArray ("x"));
    EventBus::removeListener (&listener);
}

TEST_F (EventBusTest, RemovedListenersMissPendingMessages)
{
    RecordingListener kept, removedOne, removedAll;
    EventBus::addListener (&kept);
    EventBus::addListener (&removedOne);

    EventBus::send ("first");
    // "first" was queued while removedOne was registered, yet it receives nothing: a removal also
    // covers posts that are still pending.
    EventBus::removeListener (&removedOne);
    drain();

    EventBus::addListener (&removedAll);
    EventBus::send ("second");
    // Clearing the list before delivery means "second" reaches no one, not even kept, whose record
    // stays at "first".
    EventBus::removeAllListeners();
    drain();

    EXPECT_EQ (kept.received, juce::StringArray ("first"));
    EXPECT_TRUE (removedOne.received.isEmpty());
    EXPECT_TRUE (removedAll.received.isEmpty());
}

TEST_F (EventBusTest, SendsFromOtherThreadsArriveOnTheMessageThread)
{
    struct ThreadCheckingListener final : juce::ActionListener
    {
        void actionListenerCallback (const juce::String&) override
        {
            ++count;
            // Starts true and once false stays false, so one callback off the message thread fails
            // the test.
            onMessageThread = onMessageThread && juce::MessageManager::getInstance()->isThisTheMessageThread();
        }
        int count = 0;
        bool onMessageThread = true;
    } listener;

    EventBus::addListener (&listener);

    std::vector<std::thread> senders;
    // 4 threads each send 50 times, giving the 200 deliveries awaited below; none may be lost or
    // merged.
    for (int t = 0; t < 4; ++t)
        senders.emplace_back ([] { for (int i = 0; i < 50; ++i) EventBus::send ("download_start"); });
    for (auto& s : senders)
        s.join();

    EXPECT_TRUE (test::runUntil ([&] { return listener.count == 200; }));
    EXPECT_TRUE (listener.onMessageThread);
    EventBus::removeAllListeners();
}

TEST_F (EventBusTest, SendAfterReleaseIsDropped)
{
    RecordingListener listener;
    EventBus::addListener (&listener);
    // After release, send, addListener and removeListener must all do nothing harmful. TearDown
    // then calls destroy again, so a second destroy must be harmless too.
    EventBus::destroy();

    EventBus::send ("download_end");
    EventBus::addListener (&listener);
    EventBus::removeListener (&listener);
    drain();

    EXPECT_FALSE (EventBus::exists());
    EXPECT_TRUE (listener.received.isEmpty());
}

class StateStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ProcessWide<StateStore>::create();
        // Flags are kept in a separate FlagStore, which the tests read directly.
        ProcessWide<FlagStore>::create();
    }

    void TearDown() override
    {
        ProcessWide<StateStore>::destroy();
        ProcessWide<FlagStore>::destroy();
    }

    // Gives read access to the raw maps, so a test can show that a lookup created no entry.
    static const StateStore& store() { return *ProcessWide<StateStore>::get(); }
};

TEST_F (StateStoreTest, AbsentNamesReadDefaultsWithoutCreatingEntries)
{
    EXPECT_EQ (StateStore::getNumber ("display_audio_warning"), 0.0);
    EXPECT_EQ (StateStore::getString ("View"), "");
    EXPECT_FALSE (StateStore::getFlag ("MonoInput"));

    // Reads of absent names return 0, "" and false and leave the maps empty.
    EXPECT_TRUE (store().numbers.empty());
    EXPECT_TRUE (store().strings.empty());
    EXPECT_TRUE (ProcessWide<FlagStore>::get()->flags.empty());
}

TEST_F (StateStoreTest, ValuesAreReplacedAndKeptApartByKind)
{
    // One name under every kind: the second setNumber replaces 44100, and setString and setFlag
    // use other maps, so 48000 survives.
    StateStore::setNumber ("daw_sample_rate", 44100);
    StateStore::setNumber ("daw_sample_rate", 48000);
    StateStore::setString ("daw_sample_rate", "text");
    StateStore::setFlag ("daw_sample_rate", true);

    EXPECT_EQ (StateStore::getNumber ("daw_sample_rate"), 48000.0);
    EXPECT_EQ (StateStore::getString ("daw_sample_rate"), "text");
    EXPECT_TRUE (StateStore::getFlag ("daw_sample_rate"));
}

TEST_F (StateStoreTest, NamesAreMatchedExactly)
{
    StateStore::setFlag ("MonoInput", true);
    StateStore::setString ("View", "Sequencer");

    EXPECT_TRUE (StateStore::getFlag ("MonoInput"));
    // Matching is exact, so a change of case or a trailing space finds nothing.
    EXPECT_FALSE (StateStore::getFlag ("monoinput"));
    EXPECT_FALSE (StateStore::getFlag ("MonoInput "));
    EXPECT_EQ (StateStore::getString ("view"), "");
}

TEST_F (StateStoreTest, KeysAreTheSixtyFourBitTextHash)
{
    // result = result * 101 + code point, from 0
    juce::int64 expected = 0;
    // For "ab": 0 * 101 + 97 = 97, then 97 * 101 + 98 = 9895.
    for (auto c : juce::String ("MonoInput"))
        expected = expected * 101 + (juce::int64) c;

    StateStore::setFlag ("MonoInput", true);
    // One entry under exactly that number shows the flag map is keyed by the hash, not by the
    // text.
    EXPECT_EQ (ProcessWide<FlagStore>::get()->flags.count (expected), 1u);
}

TEST (StateStoreWithoutServices, ReadsDefaultsAndIgnoresWrites)
{
    // No fixture creates the stores here, so writes are ignored and "n" still reads 0.
    StateStore::setNumber ("n", 1);
    StateStore::setFlag ("f", true);

    EXPECT_EQ (StateStore::getNumber ("n"), 0.0);
    EXPECT_FALSE (StateStore::getFlag ("f"));
}

// The registry lives as long as the process and these callbacks capture the
// test's locals: each test puts back what it found under the names it used,
// so no later lookup of those names reaches a finished test's stack.
class ActionRegistryTest : public ::testing::Test
{
protected:
    void registerAction (const juce::String& name, ActionRegistry::Action callback)
    {
        // Only the first use of a name in a test saves the entry. A later call for the same name
        // would otherwise save this test's own callback, and TearDown would leave it in place.
        const auto seen = std::any_of (previous.begin(), previous.end(), [&] (const auto& entry) { return entry.first == name; });

        if (! seen)
            previous.emplace_back (name, ActionRegistry::getAction (name));

        ActionRegistry::registerAction (name, std::move (callback));
    }

    void TearDown() override
    {
        for (auto& [name, callback] : previous)
            ActionRegistry::registerAction (name, std::move (callback));
    }

private:
    std::vector<std::pair<juce::String, ActionRegistry::Action>> previous;
};

TEST_F (ActionRegistryTest, LooksUpThePartBeforeTheFirstTilde)
{
    int calls = 0;
    registerAction ("OpenInstallFolder", [&] (void*) { ++calls; });

    // All three texts have the same part before their first tilde, so one callback runs three
    // times.
    for (auto name : { "OpenInstallFolder", "OpenInstallFolder~", "OpenInstallFolder~x~y" })
    {
        auto action = ActionRegistry::getAction (name);
        ASSERT_TRUE (action) << name;
        action (nullptr);
    }

    EXPECT_EQ (calls, 3);
    // A leading tilde makes the part looked up empty, and no callback is registered under "" in
    // this test.
    EXPECT_FALSE (ActionRegistry::getAction ("openinstallfolder"));
    EXPECT_FALSE (ActionRegistry::getAction ("NeverRegistered"));
    EXPECT_FALSE (ActionRegistry::getAction ("~OpenInstallFolder"));
}

TEST_F (ActionRegistryTest, ALeadingTildeLooksUpTheEmptyName)
{
    bool called = false;
    // Once a callback is under "", every text that starts with "~" resolves to it.
    registerAction ("", [&] (void*) { called = true; });

    auto action = ActionRegistry::getAction ("~anything");
    ASSERT_TRUE (action);
    action (nullptr);
    EXPECT_TRUE (called);
}

TEST_F (ActionRegistryTest, ASecondRegistrationReplacesTheFirst)
{
    juce::String seen;
    registerAction ("AudioSetupChange", [&] (void*) { seen = "first"; });
    // This callback reads its argument as a juce::String*, so the caller must pass one.
    registerAction ("AudioSetupChange", [&] (void* arg) { seen = *static_cast<juce::String*> (arg); });

    juce::String argument ("second");
    ActionRegistry::getAction ("AudioSetupChange") (&argument);
    EXPECT_EQ (seen, "second");
}
} // namespace
} // namespace sv
