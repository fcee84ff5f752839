/*
 * Counts the relay processors alive in the process and tracks one as main, in atomics changed by
 * add, remove and setMainProcessor.
 */
#include "relay/processor/RelayInstances.h"

#include <atomic>

namespace sv::RelayInstances
{
namespace
{
std::atomic<int> instanceCount { 0 };
std::atomic<SonvellaRelayAudioProcessor*> mainRelay { nullptr };
} // namespace

void add (SonvellaRelayAudioProcessor& processor)
{
    ++instanceCount;
    SonvellaRelayAudioProcessor* none = nullptr;
    // Succeeds only while no main is recorded, so the first processor added becomes main.
    mainRelay.compare_exchange_strong (none, &processor);
}

int remove (SonvellaRelayAudioProcessor& processor)
{
    // A destroyed processor must not stay recorded as main.
    auto* self = &processor;
    mainRelay.compare_exchange_strong (self, nullptr);
    // The count after this removal: two alive gives 1.
    return --instanceCount;
}

int count()
{
    return instanceCount.load();
}

SonvellaRelayAudioProcessor* mainProcessor()
{
    return mainRelay.load();
}

void setMainProcessor (SonvellaRelayAudioProcessor* processor)
{
    mainRelay.store (processor);
}
} // namespace sv::RelayInstances
