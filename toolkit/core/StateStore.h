#pragma once

#include "toolkit/core/NameKey.h"

#include <atomic>
#include <map>

namespace sv
{
/** Process-wide numbers and texts under names, plus a separate map of flags.

    The maps are created and deleted by the deliverable's start-up and release
    (see ProcessWide); the static operations act on them and read defaults when
    they do not exist. No lock: writes and lookups run on the message thread.
    A real-time thread reads a flag only through its cell (flagCell), taken on
    the message thread, so it never walks the map while it changes shape. */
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

    /** The value cell of a flag, created clear when absent (message thread).
        It stays valid as long as the flag map, so another thread may read it
        without a lock; null when the flag map does not exist. */
    static std::atomic<bool>* flagCell (const juce::String& name);

    std::map<NameKey, double> numbers;
    std::map<NameKey, juce::String> strings;
};

/** The process-wide flag map, kept apart from StateStore (the relay has flags
    but no StateStore). */
class FlagStore final
{
public:
    std::map<NameKey, std::atomic<bool>> flags;
};
} // namespace sv
