/*
 * Each static accessor looks up the process-wide StateStore, or FlagStore for flags, on every
 * call. When that store does not exist, a setter does nothing and a getter returns its default.
 * Numbers and texts live in StateStore and flags in FlagStore, so flags work in a process that has
 * only a FlagStore.
 */
#include "toolkit/core/StateStore.h"

#include "toolkit/core/ProcessWide.h"

namespace sv
{
void StateStore::setNumber (const juce::String& name, double value)
{
    if (auto* store = ProcessWide<StateStore>::get())
        store->numbers[nameKey (name)] = value;
}

double StateStore::getNumber (const juce::String& name)
{
    if (auto* store = ProcessWide<StateStore>::get())
        if (auto found = store->numbers.find (nameKey (name)); found != store->numbers.end())
            return found->second;

    return 0.0;
}

void StateStore::setString (const juce::String& name, const juce::String& text)
{
    if (auto* store = ProcessWide<StateStore>::get())
        store->strings[nameKey (name)] = text;
}

juce::String StateStore::getString (const juce::String& name)
{
    if (auto* store = ProcessWide<StateStore>::get())
        if (auto found = store->strings.find (nameKey (name)); found != store->strings.end())
            return found->second;

    return {};
}

void StateStore::setFlag (const juce::String& name, bool value)
{
    if (auto* store = ProcessWide<FlagStore>::get())
        store->flags[nameKey (name)] = value;
}

bool StateStore::getFlag (const juce::String& name)
{
    if (auto* store = ProcessWide<FlagStore>::get())
        if (auto found = store->flags.find (nameKey (name)); found != store->flags.end())
            return found->second;

    return false;
}

std::atomic<bool>* StateStore::flagCell (const juce::String& name)
{
    if (auto* store = ProcessWide<FlagStore>::get())
        return &store->flags[nameKey (name)];

    return nullptr;
}
} // namespace sv
