#pragma once

#include "tests/support/ProgramRunner.h"

#include <juce_core/juce_core.h>

namespace sv::test
{
/** Ardour from the system's packages, with its configuration, cache, data and
    VST3 folders inside one test folder: makes a session whose stereo track
    plays a ramp into the built relay, opens it with the relay's editor shown,
    and drives the transport through Ardour's OSC surface. */
class ArdourSession final
{
public:
    /** The folder is made; extra is added to the environment of every Ardour
        process (the relay's pipe, segment and home). */
    ArdourSession (juce::File folder, juce::StringPairArray extra);
    ~ArdourSession();

    /** Indexes the relay bundle and makes the session headless; false with
        the reason in failure. */
    bool make();

    /** Starts Ardour's window on the session and waits for its OSC surface. */
    bool open();

    /** One OSC message to this Ardour, with a string argument unless empty. */
    bool sendOsc (const juce::String& address, const juce::String& argument = {});

    /** Sanitizer reports written by Ardour's processes that name our code
        (the relay, the toolkit), and those that do not. */
    juce::StringArray reportsAboutOurCode() const;
    juce::StringArray otherReports() const;

    ProgramRunner ardour;
    juce::String failure;

private:
    juce::StringPairArray environment() const;
    bool run (const juce::String& program, const juce::StringArray& arguments, const juce::String& what);
    bool editSession();

    juce::File root;
    juce::StringPairArray extraEnvironment;
    int oscPort = 0;
};
} // namespace sv::test
