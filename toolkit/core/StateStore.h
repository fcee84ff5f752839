#pragma once

#include "toolkit/core/NameKey.h"

#include <map>

namespace sv
{
/** Process-wide numbers and texts under names, plus a separate map of flags.

    The maps are created and deleted by the deliverable's start-up and release
    (see ProcessWide); the static operations act on them and read defaults when
    they do not exist. No lock: writes and number/text reads run on the message
    thread. The audio thread may read a flag whose entry was created before
    audio started; writes then change only the value, never the map's shape. */
class StateStore final
{
public:
    static void setNumber (const juce::String& name, double value);
    /** The stored number, 0.0 when absent. Creates no entry. */
    static double getNumber (const juce::String& name);

    static void setString (const juce::String& name, const juce::String& text);
    /** The stored text, "" when absent. Creates no entry. */
    static juce::String getString (const juce::String& name);

    static void setFlag (const juce::String& name, bool value);
    /** True only when the flag is present and set. Creates no entry. */
    static bool getFlag (const juce::String& name);

    std::map<NameKey, double> numbers;
    std::map<NameKey, juce::String> strings;
};

/** The process-wide flag map, kept apart from StateStore (the relay has flags
    but no StateStore). */
class FlagStore final
{
public:
    std::map<NameKey, bool> flags;
};
} // namespace sv
