/*
 * Runs the host's audio engine: it opens the devices, loads the plug-in library into the processor
 * graph, wires it and tears it down again. A device start calls deviceAboutToStart, which either
 * asks for a first load or re-prepares a running graph. requestPluginLoad rebuilds the I/O nodes
 * and posts the library path as an event. loadPluginFromPath then queues handleAsyncUpdate, which
 * scans the library and creates the instance asynchronously. onPluginInstanceCreated adds,
 * prepares and wires that instance, and loadGeneration lets it drop instances from overtaken
 * loads.
 */
#include "host/audio/AudioManager.h"

#include "host/audio/LateRelease.h"

#include "host/app/HostServices.h"
#include "host/pipe/SvProcessConnection.h"
#include "platform/Platform.h"
#include "toolkit/config/SettingsStore.h"
#include "toolkit/core/ActionRegistry.h"
#include "toolkit/core/EventBus.h"
#include "toolkit/core/ProcessWide.h"
#include "toolkit/core/StateStore.h"

namespace sv
{
namespace
{
using IOProcessor = juce::AudioProcessorGraph::AudioGraphIOProcessor;

// Plain string concatenation, so getInstallFolder must end in a separator for the result to name a
// file inside that folder.
juce::File installFile (const juce::String& name)
{
    return juce::File (getInstallFolder() + name);
}

// Room for the MIDI of one block, reserved up front so that filling it on the
// audio thread does not allocate.
constexpr int midiBufferBytes = 4096;
} // namespace

void AudioManager::MonitorReport::handleAsyncUpdate()
{
    // The action is looked up by name at each report; when none is registered the report does
    // nothing.
    if (auto action = ActionRegistry::getAction ("AudioMonitorInput"))
        action (nullptr);
}

AudioManager::AudioManager()
    : graph (std::make_unique<juce::AudioProcessorGraph>())
{
    // VST3 is the only format registered, so the scan in handleAsyncUpdate tries only VST3.
    formatManager.addFormat (new juce::VST3PluginFormat());
    midiBuffer.ensureSize (midiBufferBytes);
}

AudioManager::~AudioManager()
{
    // Cancelled first so that a queued load or monitor report cannot run against a manager being
    // destroyed.
    cancelPendingUpdate();
    monitorReport.cancelPendingUpdate();

    // The devices call into us: they stop before the editor and the graph go.
    deviceManager.removeAudioCallback (&audioCallback);
    deviceManager.removeMidiInputDeviceCallback ({}, &midiCallback);
    deviceManager.closeAudioDevice();

    // Our reference to the node goes first, leaving the graph as its only holder when it is
    // released.
    pluginNode = nullptr;
    LateRelease::release (std::move (editor), std::move (graph));
}

void AudioManager::initialiseAudio()
{
    if (audioInitialised)
        return;

    // Set before the callback is registered, so the first block already finds the manager instead
    // of passing silence.
    audioCallback.manager = this;

    // Taken here, on the message thread, so the audio thread reads the flag
    // without looking it up.
    monoInput = StateStore::flagCell ("MonoInput");

    bool opened = true;

    if (auto* settings = settingsStore().getUserSettings())
    {
        auto xml = juce::parseXML (settings->getValue ("audioSetup"));
        // Two inputs and two outputs are requested; a null or failing saved state falls back to
        // the default device.
        auto error = deviceManager.initialise (2, 2, xml.get(), true);
        settingsStore().closeFiles();
        // JUCE reports success as an empty error string.
        opened = error.isEmpty();
    }

    if (opened)
    {
        deviceManager.addMidiInputDeviceCallback ({}, &midiCallback);
        deviceManager.addAudioCallback (&audioCallback);
    }

    audioInitialised = true;
}

void AudioManager::deviceAboutToStart (juce::AudioIODevice& device)
{
    currentDevice = &device;
    deviceInputs = device.getActiveInputChannels().countNumberOfSetBits();
    deviceOutputs = device.getActiveOutputChannels().countNumberOfSetBits();
    // Remembered here so that a later load creates the plug-in instance at this rate and size.
    deviceBlockSize.store (device.getCurrentBufferSizeSamples(), std::memory_order_relaxed);
    deviceSampleRate.store (device.getCurrentSampleRate(), std::memory_order_relaxed);

    // When a plug-in node exists but the graph is not yet prepared, nothing happens here:
    // onPluginInstanceCreated prepares it with the values stored above.
    if (pluginNode == nullptr)
        requestPluginLoad();
    else if (graphPrepared.load())
        // A running plug-in follows the device's new rate and size; the
        // device is stopped while this runs, so the graph is not in use.
        prepareGraph (deviceInputs, deviceOutputs, getDeviceSampleRate(), getDeviceBlockSize());

    // The collector gets the new rate before deviceStarted is set, so the MIDI callback queues
    // nothing until the rate is known.
    midiCollector.reset (device.getCurrentSampleRate());
    deviceStarted = true;
}

void AudioManager::requestPluginLoad()
{
    // Any instance still being created for an earlier load now fails the generation check and is
    // dropped.
    ++loadGeneration;
    auto path = getInstallFolder() + "SonvellaLib.vst3";

    graph->clear();
    createGraphIONodes();

    // The temp library loads as it stands. Otherwise temp is promoted first and a waiting
    // "SonvellaLibNew.vst3" then replaces the result, so the New bundle wins when both exist.
    if (loadTempLibrary)
    {
        path = getInstallFolder() + "tempSonvellaLib.vst3";
    }
    else
    {
        promoteTempLibrary();

        auto newer = installFile ("SonvellaLibNew.vst3");

        if (newer.exists())
            platform::replaceBundle (newer.getFullPathName().toStdString(),
                                     installFile ("SonvellaLib.vst3").getFullPathName().toStdString());
    }

    EventBus::send ("load_plugin_message_thread~" + path);
}

void AudioManager::createGraphIONodes()
{
    audioInNode = nullptr;
    audioOutNode = nullptr;
    midiInNode = nullptr;
    midiOutNode = nullptr;

    audioInNode = graph->addNode (std::make_unique<IOProcessor> (IOProcessor::audioInputNode));
    audioOutNode = graph->addNode (std::make_unique<IOProcessor> (IOProcessor::audioOutputNode));
    midiInNode = graph->addNode (std::make_unique<IOProcessor> (IOProcessor::midiInputNode));
    midiOutNode = graph->addNode (std::make_unique<IOProcessor> (IOProcessor::midiOutputNode));
}

void AudioManager::promoteTempLibrary()
{
    auto installed = installFile ("SonvellaLib.vst3");
    auto temporary = installFile ("tempSonvellaLib.vst3");

    // Replaced in one step: a failed move leaves the installed build in place
    // rather than deleting it first.
    if (installed.exists() && temporary.exists())
        platform::replaceBundle (temporary.getFullPathName().toStdString(), installed.getFullPathName().toStdString());
}

void AudioManager::loadPluginFromPath (const juce::String& path)
{
    pluginPath = path;
    // Several calls before the update runs collapse into one load of the last path.
    triggerAsyncUpdate();
}

void AudioManager::handleAsyncUpdate()
{
    auto path = pluginPath;
    // Reset here so that a swap applies to one load only.
    loadTempLibrary = false;

    juce::KnownPluginList known;
    juce::OwnedArray<juce::PluginDescription> descriptions;

    // A file that is not a plug-in bundle at all is not handed to the
    // scanner, which would try to load it as a library.
    if (juce::File::isAbsolutePath (path) && juce::File (path).exists())
        for (auto* format : formatManager.getFormats())
            known.scanAndAddFile (path, true, descriptions, *format);

    // Also reached when the path is relative or missing, since nothing was scanned.
    if (descriptions.isEmpty())
    {
        EventBus::send ("failed_to_load_sv");
        return;
    }

    // A weak reference and the generation are captured: a reply after the manager is gone does
    // nothing, and a reply for a stale load is dropped.
    juce::WeakReference<AudioManager> self (this);
    const auto generation = loadGeneration;

    // When the bundle holds several plug-ins, the first description is used.
    formatManager.createPluginInstanceAsync (*descriptions.getFirst(), getDeviceSampleRate(), getDeviceBlockSize(),
                                             [self, generation] (std::unique_ptr<juce::AudioPluginInstance> instance,
                                                                 const juce::String&)
                                             {
                                                 if (auto* manager = self.get())
                                                     manager->onPluginInstanceCreated (std::move (instance), generation);
                                             });
}

void AudioManager::onPluginInstanceCreated (std::unique_ptr<juce::AudioPluginInstance> instance, int generation)
{
    // A later load or an unload overtook this one; its instance goes unused.
    if (generation != loadGeneration || pluginNode != nullptr)
        return;

    if (instance == nullptr)
    {
        EventBus::send ("failed_to_load_sv");
        return;
    }

    auto node = graph->addNode (std::move (instance));

    if (node == nullptr)
    {
        EventBus::send ("failed_to_load_sv");
        return;
    }

    pluginNode = node;
    // The audio callback processes only when both flags are true, so it waits for graphPrepared
    // below, after the graph is prepared and wired.
    pluginLoaded = true;

    // Prepared and wired here rather than on the audio thread: both allocate,
    // and the graph must not change under a block that is being processed.
    prepareGraph (deviceInputs, deviceOutputs, getDeviceSampleRate(), getDeviceBlockSize());
    connectPlugin();
    graphPrepared = true;

    EventBus::send ("create_sonvella_editor");
}

void AudioManager::prepareGraph (int numInputs, int numOutputs, double sampleRate, int blockSize)
{
    // Buses are enabled before the graph's channel counts are set, so that the plug-in's layout is
    // complete when it is prepared.
    if (pluginNode != nullptr)
        pluginNode->getProcessor()->enableAllBuses();

    graph->setPlayConfigDetails (numInputs, numOutputs, sampleRate, blockSize);
    graph->prepareToPlay (sampleRate, blockSize);
}

void AudioManager::connectPlugin()
{
    // Any existing connection means the graph is already wired; a fresh graph after an unload has
    // none.
    if (! graph->getConnections().empty())
        return;

    using Connection = juce::AudioProcessorGraph::Connection;
    const auto plugin = pluginNode->nodeID;
    const auto midi = juce::AudioProcessorGraph::midiChannelIndex;

    graph->addConnection (Connection { { midiInNode->nodeID, midi }, { plugin, midi } });

    // Only channels 0 and 1 are wired each way. Further device channels reach the graph but not
    // the plug-in.
    for (int channel = 0; channel < 2; ++channel)
    {
        graph->addConnection (Connection { { audioInNode->nodeID, channel }, { plugin, channel } });
        graph->addConnection (Connection { { plugin, channel }, { audioOutNode->nodeID, channel } });
    }
}

void AudioManager::unloadPlugin()
{
    // The plug-in is told before the pipe is torn down and created anew.
    sendPipeMessage ("disconnect");

    if (auto* connection = ProcessWide<SvProcessConnection>::get())
    {
        connection->disconnect (-1, juce::InterprocessConnection::Notify::yes);
        connection->createHostPipe();
    }

    // Removed before the graph is released, so no block can process a graph that is being reset.
    deviceManager.removeAudioCallback (&audioCallback);

    graph->releaseResources();
    graph->reset();
    LateRelease::release (std::move (editor), std::move (graph));
    // The new graph has no I/O nodes; the next requestPluginLoad creates them.
    graph = std::make_unique<juce::AudioProcessorGraph>();

    audioInNode = audioOutNode = midiInNode = midiOutNode = nullptr;
    pluginNode = nullptr;
    pluginLoaded = false;
    graphPrepared = false;
    // An instance still being created for the unloaded graph is dropped when it arrives.
    ++loadGeneration;
}

void AudioManager::saveAudioSetup()
{
    if (auto* settings = settingsStore().getUserSettings())
    {
        auto state = deviceManager.createStateXml();
        // A null device state is stored as an empty string.
        settings->setValue ("audioSetup", state != nullptr ? state->toString() : juce::String());
        settings->saveIfNeeded();
        settingsStore().closeFiles();
    }
}

void AudioManager::prepareGraphForDevice()
{
    if (auto* device = deviceManager.getCurrentAudioDevice())
    {
        // The int cast drops any fraction of the rate: 44100.5 becomes 44100.
        const auto rate = (double) (int) device->getCurrentSampleRate();
        const auto size = device->getCurrentBufferSizeSamples();

        // Always two in and two out, unlike prepareGraph, which uses the device's active channel
        // counts.
        graph->setPlayConfigDetails (2, 2, rate, size);
        graph->prepareToPlay (rate, size);
    }
}
} // namespace sv
