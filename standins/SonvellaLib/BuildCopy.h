#pragma once

#include <juce_core/juce_core.h>

namespace sv::standin
{
/** The plug-in's own bundle folder (NAME.vst3), found from its library. */
juce::File ownBundle();

/** The install folder as the host computes it: the registry value, or the
    "Sonvella" folder of the user's application data. */
juce::File installFolder();

/** Leaves a copy of the plug-in's own bundle in the install folder under the
    given bundle name, its library renamed to match. */
bool leaveBuild (const juce::String& bundleName);
} // namespace sv::standin
