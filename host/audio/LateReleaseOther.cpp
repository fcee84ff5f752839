#include "host/audio/LateRelease.h"

namespace sv
{
// Elsewhere JUCE's plug-in hosts need no help: graphs go at once.
struct LateRelease::Pimpl {};

LateRelease::LateRelease() = default;
LateRelease::~LateRelease() = default;

void LateRelease::release (std::unique_ptr<juce::AudioProcessorGraph>) {}
} // namespace sv
