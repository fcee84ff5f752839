#include "host/app/HostServices.h"

#include "host/audio/AudioManager.h"
#include "host/pipe/SvProcessConnection.h"
#include "platform/Platform.h"
#include "toolkit/core/ActionRegistry.h"
#include "toolkit/core/EventBus.h"
#include "toolkit/core/ProcessWide.h"
#include "toolkit/core/StateStore.h"
#include "toolkit/views/ViewManager.h"
#include "toolkit/widgets/ComboBoxExt.h"

namespace sv
{
void registerHostActions()
{
    ActionRegistry::registerAction ("OpenAudioSettingsView", [] (void*)
    {
        if (auto* views = ProcessWide<ViewManager>::get())
            views->showView ("Audio Settings");
    });

    ActionRegistry::registerAction ("OpenInstallFolder", [] (void*)
    {
        platform::openWithShell (getInstallFolder().toStdString());
    });

    // The argument is meant to be the combo box whose selection changed, as
    // a view's combo box passes itself; a description may as well name the
    // action from a button (which passes the view) or an input (its text).
    // Only a pointer that is one of the views' combo boxes is read.
    ActionRegistry::registerAction ("AudioDeviceTypeChange", [] (void* argument)
    {
        auto* views = ProcessWide<ViewManager>::get();
        auto* box = views != nullptr ? views->findComboBox (argument) : nullptr;
        auto* audio = ProcessWide<AudioManager>::get();

        if (box == nullptr || audio == nullptr)
            return;

        auto type = box->getText();

        if (type.equalsIgnoreCase (audio->deviceManager.getCurrentAudioDeviceType()))
            return;

        audio->deviceManager.setCurrentAudioDeviceType (type, true);
        EventBus::send ("change_device_type~" + type);
    });

    ActionRegistry::registerAction ("AudioSetupChange", [] (void*)
    {
        EventBus::send ("audio_setup_change");
    });

    ActionRegistry::registerAction ("AudioTestOutput", [] (void*)
    {
        if (auto* audio = ProcessWide<AudioManager>::get())
            audio->deviceManager.playTestSound();
    });

    ActionRegistry::registerAction ("AudioMonitorInput", [] (void*)
    {
        sendPipeMessage (juce::String ("bypass_input~") + (StateStore::getFlag ("MonitorInput") ? "1" : "0"));
    });
}
} // namespace sv
