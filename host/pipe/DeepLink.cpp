/*
 * Parses a deep-link command line into three values kept in the process-wide DeepLinkValues map
 * under deepLinkKey, and reads them back to send them to the plug-in. parseDeepLink replaces the
 * stored entry each time it finds a query part, and sendLoginCommand sends whatever is stored when
 * it is called.
 */
#include "host/pipe/DeepLink.h"

#include "host/app/HostServices.h"
#include "host/pipe/SvProcessConnection.h"
#include "toolkit/core/ProcessWide.h"
#include "toolkit/core/TextCommand.h"

namespace sv
{
void parseDeepLink (const juce::String& commandLine)
{
    auto* values = ProcessWide<DeepLinkValues>::get();

    if (values == nullptr || commandLine.isEmpty())
        return;

    auto parts = juce::StringArray::fromTokens (commandLine, "//", "");

    if (parts.size() < 2)
        return;

    auto query = parts[2];
    // Keys that are absent stay "0", a repeated key keeps its last value, and a piece without "="
    // gives an empty value; the link above stores {"AB", "0", "7"}.
    juce::String collab = "0", referral = "0", session = "0";

    for (const auto& piece : juce::StringArray::fromTokens (query, "&", ""))
    {
        auto assignment = juce::StringArray::fromTokens (piece, "=", "");
        auto key = assignment[0];
        auto value = assignment[1];

        if (key.equalsIgnoreCase ("collab_code"))
            collab = value;
        else if (key.equalsIgnoreCase ("referral_id"))
            referral = value;
        else if (key.equalsIgnoreCase ("session_id"))
            session = value;
    }

    (*values)[deepLinkKey] = { collab, referral, session };
}

std::vector<juce::String> getDeepLinkValues()
{
    if (auto* values = ProcessWide<DeepLinkValues>::get())
        if (auto found = values->find (deepLinkKey); found != values->end())
            return found->second;

    return {};
}

void sendLoginCommand (bool toStudio)
{
    juce::StringArray fields { "0", "0", "0" };
    auto values = getDeepLinkValues();

    // At most three stored values are copied. A shorter vector leaves "0" in the remaining fields,
    // and with no parsed link all three fields are "0".
    for (size_t i = 0; i < values.size() && i < 3; ++i)
        fields.set ((int) i, values[i]);

    sendPipeMessage (TextCommand::make (toStudio ? "connect_to_studio" : "ready_for_login", fields));
}
} // namespace sv
