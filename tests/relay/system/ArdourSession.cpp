/*
 * Prepares a throwaway Ardour setup under one folder and drives it for system tests. The
 * constructor writes Ardour's configuration and links the relay's plugin bundle; make() indexes
 * the plugin, builds a session with a Lua script and edits its XML; open() starts Ardour on that
 * session and reads back its OSC port; sendOsc then drives it through oscsend. Every child program
 * gets environment(), which points caches, data and plugin search at the folder. Steps that fail
 * store a reason in failure and return false, and sanitizer reports left under the folder are
 * later split by whether they name the project's code.
 */
#include "tests/relay/system/ArdourSession.h"

#include "tests/support/BuildPaths.h"
#include "tests/support/ProgramWait.h"
#include "tests/support/TestEnvironment.h"

namespace sv::test
{
namespace
{
// Ardour's helper programs live here, and the same folder is given as LD_LIBRARY_PATH to every
// child program.
const juce::String ardourLibraries { "/usr/lib/ardour7" };
const juce::String relayBundle { paths::relayBundle() };
const juce::File scripts { paths::ardourScripts() };

// The Dummy back end is hidden unless asked for; starting the engine with
// the remembered state skips the audio set-up dialogue. Both as Ardour
// itself writes them into its configuration file.
const char* configuration = R"xml(<?xml version="1.0" encoding="UTF-8"?>
<Ardour>
  <Config>
    <Option name="hide-dummy-backend" value="0"/>
    <Option name="try-autostart-engine" value="1"/>
  </Config>
  <Extra>
    <AudioMIDISetup>
      <EngineStates>
        <State backend="None (Dummy)" driver="" device="Silence" input-device="" output-device="" sample-rate="48000" buffer-size="512" n-periods="0" input-latency="0" output-latency="0" input-channels="0" output-channels="0" active="1" use-buffered-io="0" midi-option="" lru="1"/>
      </EngineStates>
    </AudioMIDISetup>
  </Extra>
</Ardour>
)xml";

// A report counts as about our code when it mentions the project's name or a source path under
// relay or toolkit; every other report goes to otherReports.
bool namesOurCode (const juce::String& report)
{
    return report.contains ("Sonvella") || report.contains ("/relay/") || report.contains ("/toolkit/");
}
} // namespace

ArdourSession::ArdourSession (juce::File folder, juce::StringPairArray extra)
    : root (std::move (folder)), extraEnvironment (std::move (extra))
{
    root.createDirectory();
    // Configuration goes under the caller's XDG_CONFIG_HOME rather than under root, so that entry
    // must be in extra.
    const auto config = juce::File (extraEnvironment["XDG_CONFIG_HOME"]).getChildFile ("ardour7");
    config.getChildFile ("scripts").createDirectory();
    config.getChildFile ("config").replaceWithText (configuration);

    // An empty marker file skips the first-run dialogue.
    config.getChildFile (".a7").create();
    // Copied into the scripts folder created above, next to the configuration.
    scripts.getChildFile ("sv_ramp.lua").copyFileTo (config.getChildFile ("scripts/sv_ramp.lua"));

    root.getChildFile ("vst3").createDirectory();
    // The second argument replaces an existing link, so a session built again in the same folder
    // still links the current bundle.
    juce::File (relayBundle).createSymbolicLink (root.getChildFile ("vst3/Sonvella.vst3"), true);
}

ArdourSession::~ArdourSession() = default;

juce::StringPairArray ArdourSession::environment() const
{
    // A copy of the caller's values; set replaces any caller value under the same key, so these
    // paths always win.
    auto values = extraEnvironment;
    values.set ("XDG_CACHE_HOME", root.getChildFile ("cache").getFullPathName());
    values.set ("XDG_DATA_HOME", root.getChildFile ("data").getFullPathName());
    values.set ("VST3_PATH", root.getChildFile ("vst3").getFullPathName());
    values.set ("LD_LIBRARY_PATH", ardourLibraries);
    values.set ("LC_ALL", "C");

#if defined(__SANITIZE_ADDRESS__)
    // Ardour is not instrumented. With the runtime preloaded, glibc's locale
    // locks hang its programs at start or exit, so the runtime comes with the
    // relay when Ardour loads it: the relay's stack, globals and UBSan's
    // checks are watched, heap blocks from the system's allocator are not.
    // Ardour's own reports go to the test's folder and count only when they
    // name our code.
    values.set ("ASAN_OPTIONS", juce::SystemStats::getEnvironmentVariable ("ASAN_OPTIONS", {})
                                    + ":verify_asan_link_order=0:detect_leaks=0:log_path="
                                    + root.getChildFile ("sanitizer/asan").getFullPathName());
    // Created here because log_path writes its files into this folder, which reportsAboutOurCode
    // and otherReports later read.
    root.getChildFile ("sanitizer").createDirectory();
#endif

    return values;
}

// Runs one program to completion under environment(); on a start failure, a nonzero exit or
// missing output, failure names the step and quotes at most the last 4000 characters of output.
bool ArdourSession::run (const juce::String& program, const juce::StringArray& arguments, const juce::String& what)
{
    ProgramRunner runner;

    if (! runner.start (program, arguments, environment()))
    {
        failure = what + ": " + program + " could not be started";
        return false;
    }

    if (runner.waitForExit() != 0)
    {
        failure = what + " failed:\n" + runner.output().getLastCharacters (4000);
        return false;
    }

    // Only the session step also needs "session made" in the output; a zero exit alone is accepted
    // for the other steps.
    if (what == "making the session" && ! runner.output().contains ("session made"))
    {
        failure = what + " said:\n" + runner.output().getLastCharacters (4000);
        return false;
    }

    return true;
}

bool ArdourSession::make()
{
    // Set before either run so both child programs receive it through environment(); the && chain
    // stops at the first failing step and keeps its message.
    extraEnvironment.set ("SV_SESSION_FOLDER", root.getChildFile ("relay").getFullPathName());

    return run (ardourLibraries + "/ardour-vst3-scanner", { root.getChildFile ("vst3/Sonvella.vst3").getFullPathName() },
                "indexing the relay")
        && run ("/usr/bin/ardour7-lua", { scripts.getChildFile ("make_session.lua").getFullPathName() },
                "making the session")
        && editSession();
}

bool ArdourSession::editSession()
{
    const auto file = root.getChildFile ("relay/relay.ardour");
    // Returns null when the file is missing or not valid XML.
    auto session = juce::XmlDocument::parse (file);

    if (session == nullptr)
    {
        failure = "no session file " + file.getFullPathName();
        return false;
    }

    juce::String routeId, relayId;

    if (auto* routes = session->getChildByName ("Routes"))
        if (auto* track = routes->getChildByAttribute ("name", "Track"))
        {
            routeId = track->getStringAttribute ("id");

            // If the track holds several vst3 processors, the last one's id is kept.
            for (auto* processor : track->getChildWithTagNameIterator ("Processor"))
                if (processor->getStringAttribute ("type") == "vst3")
                    relayId = processor->getStringAttribute ("id");
        }

    auto* protocols = session->getChildByName ("ControlProtocols");
    auto* osc = protocols != nullptr ? protocols->getChildByAttribute ("name", "Open Sound Control (OSC)") : nullptr;

    if (routeId.isEmpty() || relayId.isEmpty() || osc == nullptr)
    {
        failure = "the session has no relay on its track, or no OSC surface";
        return false;
    }

    // The OSC surface must be active for open() to find its port.
    osc->setAttribute ("active", 1);

    // The relay's window, marked as shown in the session's interface state,
    // opens when the session loads.
    auto* extra = session->getChildByName ("Extra");
    if (extra == nullptr)
        extra = session->createNewChildElement ("Extra");

    auto* ui = extra->getChildByName ("UI");
    if (ui == nullptr)
        ui = extra->createNewChildElement ("UI");

    auto* window = ui->createNewChildElement ("Window");
    // The name joins the route and processor ids; route 12 with processor 34 gives "P-12-34". The
    // 375 by 300 size matches the relay editor's.
    window->setAttribute ("name", "P-" + routeId + "-" + relayId);
    window->setAttribute ("visible", 1);
    window->setAttribute ("x-off", 0);
    window->setAttribute ("y-off", 0);
    window->setAttribute ("x-size", 375);
    window->setAttribute ("y-size", 300);

    // Returns false when the edited session can't be written back.
    return session->writeTo (file);
}

bool ArdourSession::open()
{
    // With this file present, Ardour writes its OSC surface's address into
    // it: the port it got, the next free one when another Ardour has 3819.
    const auto url = juce::File (extraEnvironment["XDG_CONFIG_HOME"]).getChildFile ("ardour7/osc_url");
    // Emptied before the start, so any address found later was written by this Ardour.
    url.replaceWithText ({});

    if (! ardour.start ("/usr/bin/ardour", { "-n", "-a", root.getChildFile ("relay").getFullPathName() }, environment()))
    {
        failure = "Ardour could not be started";
        return false;
    }

    // The wait's own result is ignored; the port parsed below decides success.
    runUntil ([&] { return url.loadFileAsString().contains ("osc.udp://"); }, ardour);
    oscPort = url.loadFileAsString().fromLastOccurrenceOf (":", false, false).getIntValue();

    if (oscPort <= 0)
    {
        failure = "Ardour's OSC surface did not start:\n" + ardour.output().getLastCharacters (4000);
        return false;
    }

    return true;
}

bool ArdourSession::sendOsc (const juce::String& address, const juce::String& argument)
{
    juce::StringArray arguments { "127.0.0.1", juce::String (oscPort), address };

    // With an argument it is sent as one string, tagged "s"; without one only the address is sent.
    if (argument.isNotEmpty())
        arguments.addArray ({ "s", argument });

    ProgramRunner oscsend;
    return oscsend.start ("/usr/bin/oscsend", arguments) && oscsend.waitForExit() == 0;
}

juce::StringArray ArdourSession::reportsAboutOurCode() const
{
    juce::StringArray reports;

    // Both report lists scan the same folder with the same test, so each report lands in exactly
    // one of them.
    for (auto& file : root.getChildFile ("sanitizer").findChildFiles (juce::File::findFiles, false))
        if (namesOurCode (file.loadFileAsString()))
            reports.add (file.loadFileAsString());

    return reports;
}

juce::StringArray ArdourSession::otherReports() const
{
    juce::StringArray reports;

    for (auto& file : root.getChildFile ("sanitizer").findChildFiles (juce::File::findFiles, false))
        if (! namesOurCode (file.loadFileAsString()))
            reports.add (file.loadFileAsString());

    return reports;
}
} // namespace sv::test
