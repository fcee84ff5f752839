#pragma once

#include "tests/support/TestEnvironment.h"

#include <juce_core/juce_core.h>

namespace sv::test
{
/** A fresh home folder for one run of the built host: its settings and
    install folder (".config/Sonvella", created) and a pipe of its own. */
struct HostHome
{
    juce::File folder = makeTempFolder ("home");
    juce::File settings = folder.getChildFile (".config/Sonvella");
    juce::String pipePath = folder.getChildFile ("svStandalone").getFullPathName();

    /** Creates the settings folder and points the host's HOME,
        XDG_CONFIG_HOME and SONVELLA_HOST_PIPE at this home. */
    void setUp (juce::StringPairArray& environment) const
    {
        settings.createDirectory();
        environment.set ("HOME", folder.getFullPathName());
        environment.set ("XDG_CONFIG_HOME", folder.getChildFile (".config").getFullPathName());
        environment.set ("SONVELLA_HOST_PIPE", pipePath);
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
