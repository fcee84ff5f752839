#include "host/window/QueuedWindowEvents.h"

namespace sv
{
// Elsewhere the window system's events reach JUCE's loop by themselves.
struct QueuedWindowEvents::Pimpl {};

QueuedWindowEvents::QueuedWindowEvents (juce::Component&) {}
QueuedWindowEvents::~QueuedWindowEvents() = default;
} // namespace sv
