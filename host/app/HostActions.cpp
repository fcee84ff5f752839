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

    // The argument is the combo box whose selection changed: the view passes
    // its ComboBoxExt, other callers may pass a plain juce::ComboBox. It is
    // read as juce::ComboBox, the only base of ComboBoxExt and so at the same
    // address; reading it as ComboBoxExt would be wrong for a plain box.
    static_assert (std::is_base_of_v<juce::ComboBox, ComboBoxExt>);
    ActionRegistry::registerAction ("AudioDeviceTypeChange", [] (void* argument)
    {
        auto* box = static_cast<juce::ComboBox*> (argument);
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
