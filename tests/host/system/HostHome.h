#pragma once

#include "tests/support/BuildPaths.h"
#include "tests/support/ProgramRunner.h"
#include "tests/support/TestEnvironment.h"

#include <juce_core/juce_core.h>

namespace sv::test
{
/** A fresh home folder for one run of the built host: its settings and
    install folder (".config/Sonvella", created), a pipe of its own and the
    log of what the host posts on its bus. */
struct HostHome
{
    juce::File folder = makeTempFolder ("home");
    juce::File settings = folder.getChildFile (".config/Sonvella");
    juce::String pipePath = folder.getChildFile ("svStandalone").getFullPathName();
    juce::File busLog = folder.getChildFile ("bus.txt");

    /** Creates the settings folder and points the host's HOME,
        XDG_CONFIG_HOME, SONVELLA_HOST_PIPE and SONVELLA_BUS_LOG at this home. */
    void setUp (juce::StringPairArray& environment) const
    {
        settings.createDirectory();
        environment.set ("HOME", folder.getFullPathName());
        environment.set ("XDG_CONFIG_HOME", folder.getChildFile (".config").getFullPathName());
        environment.set ("SONVELLA_HOST_PIPE", pipePath);
        environment.set ("SONVELLA_BUS_LOG", busLog.getFullPathName());
    }

    /** Starts the built host (or a copy of it) in this home: a failed wait
        on it then shows the steps its bus log holds, how far it got. */
    bool start (ProgramRunner& host, const juce::StringPairArray& environment, const juce::StringArray& arguments = {},
                const juce::String& program = paths::sonvellaDaw()) const
    {
        host.followProgressIn (busLog);
        return host.start (program, arguments, environment);
    }

    /** Stores the JACK server as the device the user last chose, whether or
        not the machine also has a sound card. */
    void chooseJackDevice() const
    {
        settings.createDirectory();
        settings.getChildFile ("SonvellaDaw.settings").replaceWithText (
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n  <VALUE name=\"audioSetup\" val=\"&lt;DEVICESETUP "
            "deviceType=&quot;JACK&quot; audioOutputDeviceName=&quot;system&quot; audioInputDeviceName=&quot;system&quot;/&gt;\"/>\n"
            "</PROPERTIES>\n");
    }
};
} // namespace sv::test
