#pragma once

#include <juce_core/juce_core.h>

namespace sv
{
/** The host's own version, against which the published one is compared. */
inline const juce::String hostVersion { "3.0.15" };

/** True when remote is newer than local: the parts between "." are compared
    in order with atoi's reading (0 when no digits); a missing local part is
    0; parts of local beyond remote's are not looked at. */
bool isNewerVersion (const juce::String& remote, const juce::String& local);

/** The text of a version property of a parsed configuration, "" when it is
    absent or could reach beyond its own segment of an object key. */
juce::String readVersion (const juce::var& configuration, const juce::Identifier& property);
} // namespace sv
