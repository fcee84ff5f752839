/*
 * Keeps actions in a function-local map keyed by the hash of the name. A name carrying "~" fields
 * finds the action registered under its command word.
 */
#include "toolkit/core/ActionRegistry.h"

#include <map>

namespace sv
{
namespace
{
std::map<NameKey, ActionRegistry::Action>& actions()
{
    static std::map<NameKey, ActionRegistry::Action> map;
    return map;
}
} // namespace

void ActionRegistry::registerAction (const juce::String& name, Action callback)
{
    actions()[nameKey (name)] = std::move (callback);
}

ActionRegistry::Action ActionRegistry::getAction (const juce::String& name)
{
    // Example: "Open~3" looks up "Open"; a name without "~" is used whole.
    auto lookedUp = name.containsChar ('~') ? name.upToFirstOccurrenceOf ("~", false, false) : name;

    if (auto found = actions().find (nameKey (lookedUp)); found != actions().end())
        return found->second;

    return {};
}
} // namespace sv
