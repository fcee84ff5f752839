#include "standins/SonvellaLib/StandInProcessor.h"

#include "standins/SonvellaLib/BuildCopy.h"
#include "standins/SonvellaLib/CommandLoop.h"
#include "standins/SonvellaLib/StandInEditor.h"

#include "toolkit/core/ChannelNames.h"

namespace sv::standin
{
StandInProcessor::StandInProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      control (std::make_unique<ControlFolder>()),
      relayLink (std::make_unique<RelayLink> (control->journal, control->commands, ControlFolder::fromEnvironment())),
      midiJournal (std::make_unique<MidiJournal> (control->journal))
{
    // Polls setUpForProcessing every 10 ms until the host has prepared the instance.
    startTimer (10);

    // Which copy was loaded: SonvellaLib.vst3, tempSonvellaLib.vst3, ...
    control->journal.record ("state", '=', "created " + ownBundle().getFileName());

    // "temp" and "new" map to fixed bundle names; any other argument is journalled as unknown, and
    // the result as "left" or "failed" with the name.
    control->commands.addCommand ("leave-build", [this] (const juce::String& which)
    {
        const auto name = which == "temp" ? juce::String ("tempSonvellaLib.vst3")
                        : which == "new"  ? juce::String ("SonvellaLibNew.vst3")
                                          : juce::String();

        if (name.isEmpty())
            control->journal.record ("state", '=', "unknown_command leave-build " + which);
        else
            control->journal.record ("build", '=', (leaveBuild (name) ? "left " : "failed ") + name);
    });
}

StandInProcessor::~StandInProcessor()
{
    // Until the host attaches an editor, this plug-in's timers and pipe
    // callbacks run on a thread of its own: stop them between two of its messages.
    const juce::MessageManagerLock lock;
    // Stopped first, so no tick can open the host link while the members are torn down.
    stopTimer();
    // Reset before hostLink because its callbacks hold a raw pointer to it; control goes last
    // since the links and the journal use its journal and commands.
    commandLoop.reset();
    midiJournal.reset();
    relayLink.reset();
    hostLink.reset();
    control.reset();
}

void StandInProcessor::setNonRealtime (bool isNonRealtime) noexcept
{
    juce::AudioProcessor::setNonRealtime (isNonRealtime);
    // Any call, with either value, marks the instance as set up.
    setUpForProcessing = true;
}

void StandInProcessor::timerCallback()
{
    if (! setUpForProcessing)
        return;

    // Stopped on the first tick after set-up, so the host link is opened only once.
    stopTimer();
    hostLink = std::make_unique<HostLink> (control->journal, control->commands, ChannelNames::hostPipe());

    // Without a control folder (the demo) it asks for its views as the real
    // client does: the login first, then the sequencer once logged in.
    if (ControlFolder::fromEnvironment() == juce::File())
    {
        hostLink->onReceived = [link = hostLink.get()] (const juce::String& text)
        {
            if (text.startsWith ("ready_for_login"))
                link->send ("open_view~Login~375~600");
            else if (text == "ui_message~auto_login")
                link->send ("open_view~Sequencer~800~560");
        };
    }

    if (const auto interval = CommandLoop::intervalFromEnvironment(); interval > 0)
        commandLoop = std::make_unique<CommandLoop> ([link = hostLink.get()] (const juce::String& text)
                                                     {
                                                         // While the pipe is down, commands are dropped
                                                         // rather than queued, and the cycle moves on.
                                                         if (link->isConnected())
                                                             link->send (text);
                                                     },
                                                     [] { return leaveBuild ("tempSonvellaLib.vst3"); },
                                                     interval);
}

void StandInProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    // The rate is truncated to a whole number: 44100.0 with 512 samples journals "prepare 44100
    // 512".
    control->journal.record ("audio", '=', "prepare " + juce::String ((int) sampleRate) + " " + juce::String (samplesPerBlock));
}

void StandInProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    buffer.applyGain (-0.5f);
    // Only queues here; the journal is written later on the message thread.
    midiJournal->push (midi);
}

juce::AudioProcessorEditor* StandInProcessor::createEditor()
{
    return new StandInEditor (*this, control->journal);
}
} // namespace sv::standin

// The entry point the plug-in wrapper calls to make each instance.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new sv::standin::StandInProcessor();
}
