#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <vector>

namespace sv
{
/** The process-wide deep-link values: key "sv" holds the collab code, the
    referral id and the session value of the last parsed link. */
using DeepLinkValues = std::map<juce::String, std::vector<juce::String>>;

/** Reads "collab_code", "referral_id" and "session_id" from a command line of
    the form scheme://a=1&b=2. A command line without "/" keeps earlier values. */
void parseDeepLink (const juce::String& commandLine);

/** A copy of the stored values; empty when no link was parsed. */
std::vector<juce::String> getDeepLinkValues();

/** Sends "connect_to_studio" (toStudio) or "ready_for_login" with the three
    deep-link values ("0" where there is none). */
void sendLoginCommand (bool toStudio);
} // namespace sv
