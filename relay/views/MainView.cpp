/*
 * Keeps the Main view's connection indicator in step with the process-wide pipe state: viewShown
 * finds the icon and the label by name and calls resetView, which recolours and relabels them, and
 * actionListenerCallback calls resetView again on an sv_connected event.
 */
#include "relay/views/MainView.h"

#include "relay/connection/SvProcessConnection.h"

namespace sv
{
MainView::MainView() = default;
MainView::~MainView() = default;

void MainView::resized() {}

void MainView::viewShown()
{
    // Cleared first, so a view shown again without a CheckCircle item keeps no earlier pointer.
    statusIcon = nullptr;

    for (auto& item : items)
    {
        if (item.fileName.equalsIgnoreCase ("CheckCircle"))
        {
            statusIcon = &item;
            break;
        }
    }

    // Null when the component is missing or is not a Label; resetView then leaves the text alone.
    statusLabel = dynamic_cast<juce::Label*> (findComponent ("ConnectionStatus"));
    resetView();
}

void MainView::resetView()
{
    const bool connected = SvProcessConnection::isPipeConnected();

    if (statusIcon != nullptr)
        statusIcon->colour = connected ? connectedColour : disconnectedColour;

    if (statusLabel != nullptr)
        statusLabel->setText (connected ? "Connected" : "Disconnected", juce::dontSendNotification);
}

void MainView::actionListenerCallback (const juce::String& message)
{
    // Messages without a "~" are dropped before tokenising.
    if (! message.contains ("~"))
        return;

    // The field after the word is not read: the pipe's state decides.
    const auto fields = juce::StringArray::fromTokens (message, "~", "");

    if (fields[0].equalsIgnoreCase ("sv_connected"))
    {
        resetView();
        repaint();
    }
}
} // namespace sv
