#include "standins/daw/DawOptions.h"

namespace sv::standin
{
DawOptions DawOptions::parse (const juce::StringArray& arguments)
{
    DawOptions options;

    // The loop stops as soon as error is set, so the first problem found is the one reported.
    for (int i = 0; i < arguments.size() && options.error.isEmpty(); ++i)
    {
        const auto& name = arguments[i];

        // --help takes no value and does not stop parsing, so "--help --rate 0" still ends with an
        // error.
        if (name == "--help" || name == "-h")
        {
            options.showHelp = true;
            continue;
        }

        // Every other name needs a value, so an unknown name in last place is reported as "missing
        // value after --foo", not "unknown option".
        if (i + 1 >= arguments.size())
        {
            options.error = "missing value after " + name;
            break;
        }

        // The pre-increment consumes the value. A value that looks like an option is still taken
        // as one: "--plugin --rate" adds a plug-in named "--rate".
        const auto value = arguments[++i];

        if (name == "--plugin")
            options.plugins.add (value);
        else if (name == "--rate")
            options.sampleRate = value.getDoubleValue();
        else if (name == "--block")
            options.blockSize = value.getIntValue();
        else if (name == "--signal")
            options.signal = value;
        else if (name == "--control")
            options.controlFolder = juce::File::getCurrentWorkingDirectory().getChildFile (value);
        else if (name == "--script")
            options.script = juce::File::getCurrentWorkingDirectory().getChildFile (value);
        else
            options.error = "unknown option " + name;
    }

    // With the defaults both values are positive, so this fires only for a given value such as
    // "--block 0" or "--block -5".
    if (options.error.isEmpty() && (options.sampleRate <= 0.0 || options.blockSize <= 0))
        options.error = "the sample rate and the block size must be positive";

    // Only a script that was actually given must exist; an absent script stays an invalid File and
    // passes.
    if (options.error.isEmpty() && options.script != juce::File() && ! options.script.existsAsFile())
        options.error = "no script file " + options.script.getFullPathName();

    // The signal text is not validated here; main checks it with TestSignal::parse.
    return options;
}

juce::String DawOptions::helpText()
{
    // A raw literal prints the text exactly as laid out, with its line breaks and alignment.
    return R"(sv_daw: a small DAW for tests. It hosts VST3 plug-ins, one per track, feeds
every track the same input signal and processes blocks under a scripted transport.

Options:
  --plugin <bundle.vst3>  load a plug-in at start (repeatable; tracks count from 0)
  --rate <hz>             sample rate (default 48000)
  --block <samples>       block size (default 512)
  --signal <kind>         input of every track: ramp (default), sine:<hz> or silence.
                          ramp: left = (i mod 2^24 + 1) / 2^24, right = -left, where i
                          counts the samples processed since start
  --control <folder>      journal to <folder>/journal.txt, observed blocks to
                          <folder>/blocks.txt, commands from <folder>/commands/*.cmd
                          (one command per file, run in name order, deleted when run)
  --script <file>         commands, one a line, run before those of the control folder
  --help                  this text

Commands (each journalled as "daw = ..." when done):
  load <bundle>           add a track with the plug-in          -> loaded <track> <name>
  editor-open <track>     open its editor in a window            -> editor_open <track> <w>x<h>
  editor-close <track>    delete its editor                      -> editor_closed <track>
  destroy <track>         delete the plug-in instance            -> destroyed <track>
  snapshot <track> <file> write the open editor as the screen shows it to a PNG file
                                                         -> snapshot <track>
  tail <track>            the tail length the plug-in reports    -> tail <track> <seconds>|inf
  play | stop             start or stop the transport            -> transport playing|stopped
  locate <sample>         move the transport                     -> position <sample>
  offline on|off          render offline (non-realtime) or not   -> offline 1|0
  process <n> [samples]   process n blocks now, as fast as possible (optionally shorter
                          ones); later commands wait for them   -> processed <total blocks>
  run | halt              process blocks continuously in real time, or stop doing so
  capture <track> <n> <file>  write the output of the next n blocks of the track to file:
                          per block the left samples then the right ones, float32
                          little-endian                         -> captured <track> <file>
  wait <ms>               pause the commands, not the audio
  quit                    delete every plug-in and end

blocks.txt, one line per track per block:
  <block> <track> <first sample index> <samples> <playing 0|1> <offline 0|1> <output>
  where output is "passed" (equals the input), "silent" (all zero) or "changed".
)";
}
} // namespace sv::standin
