#pragma once

#include "toolkit/core/NameKey.h"

#include <functional>

namespace sv
{
/** Process-wide map from an action name to a callback. View descriptions name
    actions; the deliverable registers them at start-up. The map lives as long
    as the process, so registrations survive the release of the services. */
class ActionRegistry final
{
public:
    /** The callback's argument depends on the caller (a view, a combo box, a text). */
    using Action = std::function<void (void*)>;

    /** Stores the callback under the name, replacing an earlier one. */
    static void registerAction (const juce::String& name, Action callback);

    /** A copy of the callback registered under the name; for a name with "~",
        under the part before the first "~". Empty when nothing is registered. */
    static Action getAction (const juce::String& name);
};
} // namespace sv
