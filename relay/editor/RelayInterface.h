#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace sv
{
/** Brings the relay's toolkit services up for a status editor: records the
    editor as the component that receives "Main" views (every time) and, the
    first time in the process, creates the services, reads the developer
    configuration, prepares the settings store and builds the views. */
void initialiseRelayInterface (juce::Component& statusEditor);

/** Deletes the toolkit services (the last relay processor is going), so that
    a later relay builds them again. */
void releaseRelayInterface();

/** True between the creation of the services and their release. */
bool isRelayInterfaceCreated();
} // namespace sv
