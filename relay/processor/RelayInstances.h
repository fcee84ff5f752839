#pragma once

namespace sv
{
class SonvellaRelayAudioProcessor;

/** The relay processors alive in this process. Only the sole relay of a
    process does the relay's work; any other shows a notice. */
namespace RelayInstances
{
    /** Counts a new processor; records it as main when none is recorded. */
    void add (SonvellaRelayAudioProcessor& processor);

    /** Uncounts a processor; returns how many remain. */
    int remove (SonvellaRelayAudioProcessor& processor);

    /** How many relay processors live in the process. */
    int count();

    /** The processor whose connection loop runs, or the first one created. */
    SonvellaRelayAudioProcessor* mainProcessor();
    void setMainProcessor (SonvellaRelayAudioProcessor* processor);
} // namespace RelayInstances
} // namespace sv
