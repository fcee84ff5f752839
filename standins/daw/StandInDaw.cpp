#include "standins/daw/StandInDaw.h"

#include <cmath>
#include <iostream>

namespace sv::standin
{
StandInDaw::StandInDaw (DawOptions dawOptions, TestSignal inputSignal)
    : juce::Thread ("sv_daw audio"),
      options (std::move (dawOptions)),
      signal (inputSignal),
      playHead (options.sampleRate)
{
    // Only one format is registered, which is why load can use getFormat (0).
    formats.addFormat (new juce::VST3PluginFormat());

    // Without a control folder there is no journal file, block log or commands folder, so journal
    // writes only to standard output.
    if (options.controlFolder != juce::File())
    {
        options.controlFolder.getChildFile ("commands").createDirectory();
        journalFile = std::make_unique<juce::FileOutputStream> (options.controlFolder.getChildFile ("journal.txt"));
        blockLog = std::make_unique<juce::FileOutputStream> (options.controlFolder.getChildFile ("blocks.txt"));
    }
}

StandInDaw::~StandInDaw()
{
    // The timer stops first so no command runs while the audio thread is being stopped; stopThread
    // waits up to 5000 ms.
    stopTimer();
    stopThread (5000);

    // Editors and instances go on the message thread, newest first, as a DAW
    // closing a project would.
    deleteRetiredTracks();

    while (! tracks.empty())
        tracks.pop_back();
}

void StandInDaw::start()
{
    // These load before the script and the audio thread start, so track indices follow the
    // command-line order.
    for (auto& plugin : options.plugins)
        load (plugin);

    if (options.script.existsAsFile())
    {
        juce::StringArray lines;
        options.script.readLines (lines);

        // Blank lines and lines starting with # after trimming are skipped.
        for (auto& line : lines)
            if (line.trim().isNotEmpty() && ! line.trim().startsWith ("#"))
                queue.push_back (line.trim());
    }

    startThread (juce::Thread::Priority::high);
    startTimer (20);
}

void StandInDaw::journal (const juce::String& text)
{
    const auto line = "daw = " + text;
    std::cout << line << std::endl;

    if (journalFile != nullptr)
    {
        *journalFile << line << "\n";
        journalFile->flush();
    }
}

//==============================================================================
void StandInDaw::timerCallback()
{
    pollCommandFolder();

    // exchange (false) consumes the flag, so each finished batch is journalled once.
    if (batchDone.exchange (false))
    {
        waitingForBlocks = false;
        // blocksProcessed counts every block since start, not just this batch.
        journal ("processed " + juce::String (blocksProcessed.load()));
    }

    if (captureDone.exchange (false))
    {
        // finishedCapture is written by the audio thread under processLock, so it is read under
        // the same lock.
        const std::lock_guard<std::mutex> lock (processLock);
        journal ("captured " + finishedCapture);
    }

    // A "process" line holds back later lines until its batch ends, a "wait" holds them until
    // pausedUntil, and a destroyed track must be deleted by the main loop first. After "quit",
    // nothing more from the queue runs.
    while (! quitting && ! queue.empty() && ! waitingForBlocks && retired.empty()
           && juce::Time::getMillisecondCounter() >= pausedUntil)
    {
        auto line = queue.front();
        queue.pop_front();
        execute (line);
    }
}

void StandInDaw::pollCommandFolder()
{
    if (options.controlFolder == juce::File())
        return;

    auto files = options.controlFolder.getChildFile ("commands")
                     .findChildFiles (juce::File::findFiles, false, "*.cmd");
    // Sorted by name so files run in name order, for example 001.cmd before 002.cmd.
    std::sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b)
               { return a.getFileName() < b.getFileName(); });

    for (auto& file : files)
    {
        // A file's whole trimmed content is one command. Deleting the file stops the next tick
        // from queueing it again.
        queue.push_back (file.loadFileAsString().trim());
        file.deleteFile();
    }
}

void StandInDaw::execute (const juce::String& line)
{
    auto words = juce::StringArray::fromTokens (line, " ", "");
    words.removeEmptyStrings();
    // An empty line leaves no words; words[0] is then an empty string and falls through to the
    // unknown-command branch.
    const auto command = words[0];

    if (command == "load" && words.size() >= 2)
    {
        // The path is the rest of the line, so a path with spaces stays whole.
        load (line.fromFirstOccurrenceOf (" ", false, false).trim());
    }
    else if (command == "editor-open" && words.size() == 2)
    {
        if (auto* track = findTrack (words[1]))
        {
            auto size = track->openEditor();
            journal (size.isEmpty() ? "no_editor " + words[1]
                                    : "editor_open " + words[1] + " " + juce::String (size.getWidth()) + "x" + juce::String (size.getHeight()));
        }
    }
    else if (command == "editor-close" && words.size() == 2)
    {
        if (auto* track = findTrack (words[1]))
        {
            track->closeEditor();
            journal ("editor_closed " + words[1]);
        }
    }
    else if (command == "snapshot" && words.size() >= 3)
    {
        if (auto* track = findTrack (words[1]))
        {
            // Relative names resolve against the working directory. Because empty words were
            // removed, runs of spaces in the name collapse to one, so "a  b.png" becomes "a
            // b.png".
            const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (words.joinIntoString (" ", 2));
            journal ((track->snapshotEditor (file) ? "snapshot " : "snapshot_failed ") + words[1]);
        }
    }
    else if (command == "tail" && words.size() == 2)
    {
        if (auto* track = findTrack (words[1]))
        {
            // What the plug-in format reported, through JUCE's hosting: "inf"
            // for an infinite tail, otherwise seconds.
            const auto seconds = track->plugin().getTailLengthSeconds();
            journal ("tail " + words[1] + " " + (std::isinf (seconds) ? juce::String ("inf") : juce::String (seconds)));
        }
    }
    else if (command == "destroy" && words.size() == 2)
    {
        destroy (words[1]);
    }
    else if ((command == "play" || command == "stop") && words.size() == 1)
    {
        playHead.setPlaying (command == "play");
        journal (command == "play" ? "transport playing" : "transport stopped");
    }
    else if (command == "locate" && words.size() == 2 && words[1].containsOnly ("0123456789"))
    {
        playHead.setPositionInSamples (words[1].getLargeIntValue());
        journal ("position " + words[1]);
    }
    else if (command == "offline" && words.size() == 2 && (words[1] == "on" || words[1] == "off"))
    {
        setOffline (words[1] == "on");
        journal (juce::String ("offline ") + (words[1] == "on" ? "1" : "0"));
    }
    else if (command == "process" && (words.size() == 2 || words.size() == 3) && words[1].getIntValue() > 0)
    {
        // A block may not exceed the size the plug-ins were prepared with: with blockSize 512,
        // "process 4 600" is refused and "process 4" uses 512.
        auto size = words.size() == 3 ? words[2].getIntValue() : options.blockSize;

        if (size <= 0 || size > options.blockSize)
        {
            journal ("bad_block_size " + words[2]);
            return;
        }

        // The size is stored before the count, because the audio thread starts a batch as soon as
        // pendingBlocks is above zero and reads pendingSize then.
        pendingSize = size;
        pendingBlocks = words[1].getIntValue();
        waitingForBlocks = true;
        // Wakes the audio thread from its wait so the batch starts at once.
        notify();
    }
    else if ((command == "run" || command == "halt") && words.size() == 1)
    {
        running = command == "run";
        notify();
        journal (juce::String ("running ") + (running ? "1" : "0"));
    }
    else if (command == "capture" && words.size() >= 4 && words[2].getIntValue() > 0)
    {
        // The audio thread reads the capture in observe under this lock; a capture still in
        // progress is replaced.
        const std::lock_guard<std::mutex> lock (processLock);
        capture.track = words[1].getIntValue();
        capture.blocksLeft = words[2].getIntValue();
        capture.file = juce::File::getCurrentWorkingDirectory().getChildFile (words.joinIntoString (" ", 3));
        // Deleted first because the stream would otherwise append to an existing file.
        capture.file.deleteFile();
        capture.stream = std::make_unique<juce::FileOutputStream> (capture.file);
    }
    else if (command == "wait" && words.size() == 2)
    {
        // A negative count is treated as 0.
        pausedUntil = juce::Time::getMillisecondCounter() + (juce::uint32) juce::jmax (0, words[1].getIntValue());
    }
    else if (command == "quit" && words.size() == 1)
    {
        quitting = true;
        journal ("quitting");
    }
    else
    {
        // The stand-ins' shared journal convention for commands nobody knows.
        const auto text = "state = unknown_command " + line;
        std::cout << text << std::endl;

        if (journalFile != nullptr)
        {
            *journalFile << text << "\n";
            journalFile->flush();
        }
    }
}

//==============================================================================
void StandInDaw::load (const juce::String& bundlePath)
{
    // Scanning instantiates the plug-in once more; do it once per bundle, as a
    // DAW keeps its list of known plug-ins.
    auto description = knownPlugins.getTypeForFile (bundlePath);

    // A bundle already in knownPlugins is not scanned again.
    if (description == nullptr)
    {
        juce::OwnedArray<juce::PluginDescription> found;
        formats.getFormat (0)->findAllTypesForFile (found, bundlePath);

        if (! found.isEmpty())
        {
            // Only the first type found in the bundle is used.
            knownPlugins.addType (*found[0]);
            description = std::make_unique<juce::PluginDescription> (*found[0]);
        }
    }

    juce::String error;
    std::unique_ptr<juce::AudioPluginInstance> instance;

    // With no description, error stays empty and only the path is journalled.
    if (description != nullptr)
        instance = formats.createPluginInstance (*description, options.sampleRate, options.blockSize, error);

    if (instance == nullptr)
    {
        journal ("load_failed " + bundlePath + (error.isNotEmpty() ? " " + error : juce::String()));
        return;
    }

    // The instance is fully set up before it is pushed under the lock, which is the point where
    // the audio thread first sees it.
    instance->setPlayHead (&playHead);
    instance->enableAllBuses();
    instance->setNonRealtime (offline);
    instance->prepareToPlay (options.sampleRate, options.blockSize);

    const auto name = instance->getName();
    size_t index = 0;
    {
        const std::lock_guard<std::mutex> lock (processLock);
        tracks.push_back (std::make_unique<PluginTrack> (std::move (instance)));
        // Destroyed tracks leave null slots, so an index given here keeps naming the same track.
        index = tracks.size() - 1;
    }

    journal ("loaded " + juce::String ((int) index) + " " + name);
}

PluginTrack* StandInDaw::findTrack (const juce::String& indexText)
{
    const auto index = indexText.getIntValue();

    // Digits only rules out signs. An index at or past the end, or a null slot left by "destroy",
    // counts as no track.
    if (indexText.containsOnly ("0123456789") && index < (int) tracks.size() && tracks[(size_t) index] != nullptr)
        return tracks[(size_t) index].get();

    journal ("no_track " + indexText);
    return nullptr;
}

void StandInDaw::destroy (const juce::String& indexText)
{
    if (findTrack (indexText) == nullptr)
        return;

    std::unique_ptr<PluginTrack> gone;
    {
        const std::lock_guard<std::mutex> lock (processLock);
        // The slot stays null so later indices still hold, and processBlock skips it.
        gone = std::move (tracks[(size_t) indexText.getIntValue()]);
    }

    // Deleted by the main loop, outside the lock (a plug-in may take a while to
    // go, and blocks keep coming); later commands wait for it.
    retired.emplace_back (indexText, std::move (gone));
}

void StandInDaw::deleteRetiredTracks()
{
    while (! retired.empty())
    {
        // Deleted in the order "destroy" ran.
        auto [index, track] = std::move (retired.front());
        retired.erase (retired.begin());
        track.reset();
        journal ("destroyed " + index);
    }
}

void StandInDaw::setOffline (bool shouldBeOffline)
{
    const std::lock_guard<std::mutex> lock (processLock);
    // Under the lock so no block runs with some tracks switched and others not.
    offline = shouldBeOffline;

    for (auto& track : tracks)
        if (track != nullptr)
            track->plugin().setNonRealtime (offline);
}

//==============================================================================
void StandInDaw::run()
{
    // For example, 512 samples at 48000 Hz give about 10.67 ms per block.
    const auto blockMs = 1000.0 * options.blockSize / options.sampleRate;
    auto nextBlockMs = juce::Time::getMillisecondCounterHiRes();

    while (! threadShouldExit())
    {
        // Batches go before real-time blocks and run back to back with no pacing.
        if (pendingBlocks.load() > 0)
        {
            processBlock (pendingSize.load());

            if (--pendingBlocks == 0)
                batchDone = true;

            continue;
        }

        const auto now = juce::Time::getMillisecondCounterHiRes();

        if (running.load())
        {
            if (now < nextBlockMs)
            {
                // Rounded up so the thread never wakes before the block is due; notify can end the
                // wait early.
                wait ((int) std::ceil (nextBlockMs - now));
                continue;
            }

            processBlock (options.blockSize);
            // A late block does not cause a catch-up burst: with the next block due at 100 ms,
            // 10.67 ms blocks and now at 130 ms, the next one is due at 130 ms.
            nextBlockMs = juce::jmax (nextBlockMs + blockMs, now);
            continue;
        }

        wait (20);
        // Reset while idle so that "run" starts processing at once, not from an old time.
        nextBlockMs = juce::Time::getMillisecondCounterHiRes();
    }
}

void StandInDaw::processBlock (int numSamples)
{
    const std::lock_guard<std::mutex> lock (processLock);

    for (size_t i = 0; i < tracks.size(); ++i)
    {
        if (tracks[i] == nullptr)
            continue;

        auto& plugin = tracks[i]->plugin();
        // At least two channels, because observe reads channels 0 and 1.
        const auto channels = juce::jmax (2, plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels());
        buffer.setSize (channels, numSamples, false, false, true);
        // Every track gets fresh input for the same sample indices, so tracks do not feed each
        // other; the plug-in overwrites the buffer in place.
        signal.fill (buffer, numSamples, samplesProcessed);
        midi.clear();

        plugin.processBlock (buffer, midi);
        observe ((int) i, buffer, numSamples);
    }

    // Advanced after all tracks, so every track in a block sees the same position.
    playHead.advance (numSamples);
    samplesProcessed += numSamples;
    ++blocksProcessed;
}

void StandInDaw::observe (int trackIndex, const juce::AudioBuffer<float>& output, int numSamples)
{
    bool passed = true, silent = true;

    for (int channel = 0; channel < 2; ++channel)
    {
        for (int i = 0; i < numSamples; ++i)
        {
            const auto value = output.getSample (channel, i);
            // passed means both channels equal the input exactly. Because the ramp is never 0, a
            // silent output cannot pass with the ramp; with the silence signal, zero output counts
            // as passed.
            passed = passed && value == signal.sample (channel, samplesProcessed + i);
            silent = silent && value == 0.0f;
        }
    }

    if (blockLog != nullptr)
    {
        *blockLog << juce::String (blocksProcessed.load()) << " " << trackIndex << " "
                  << juce::String (samplesProcessed) << " " << numSamples << " "
                  << (playHead.isPlaying() ? "1" : "0") << " " << (offline ? "1" : "0") << " "
                  << (passed ? "passed" : silent ? "silent" : "changed") << "\n";
        blockLog->flush();
    }

    // Each block writes all of channel 0, then all of channel 1, as floats through
    // OutputStream::writeFloat.
    if (capture.stream != nullptr && capture.track == trackIndex)
    {
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < numSamples; ++i)
                capture.stream->writeFloat (output.getSample (channel, i));

        // After the last block, the stream is closed and the result is handed to the timer through
        // captureDone.
        if (--capture.blocksLeft == 0)
        {
            capture.stream.reset();
            finishedCapture = juce::String (capture.track) + " " + capture.file.getFullPathName();
            captureDone = true;
        }
    }
}
} // namespace sv::standin
