// The built host against the local object store, through each road of its
// start-up: newer host, plug-in installed, newer plug-in waiting, no plug-in.
#include "tests/host/system/HostHome.h"
#include "tests/support/BuildPaths.h"
#include "tests/support/LocalObjectStore.h"
#include "tests/support/ProgramWait.h"
#include "tests/support/TestPipePeer.h"
#include "tests/support/TestEnvironment.h"
#include "toolkit/downloads/DownloadManager.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <csignal>
#include <functional>
#include <vector>

namespace sv
{
namespace
{
class StartupFlowProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // home.setUp fills the environment with this home's paths first, and the four fields below
        // are copied from it, so it must run before them.
        home.setUp (environment);
        pipePath = home.pipePath;
        install = home.settings; // the install folder when no registry value names one
        busLog = home.busLog;
        openLog = home.folder.getChildFile ("opened.txt");

        // The registry file is a path that nothing here creates. It is set in SetUp rather than in
        // startHost so a test, as AConfigurationThatCannotBeWrittenIsReportedToo does, can point
        // it at a real registry file before starting the host.
        environment.set ("SONVELLA_REGISTRY_FILE", home.folder.getChildFile ("no-registry").getFullPathName());
        // The open log records each file the host opens. The installer tests read it to learn what
        // was opened, and the refused-download cases require that it never appears.
        environment.set ("SONVELLA_OPEN_LOG", openLog.getFullPathName());
    }

    void TearDown() override
    {
        // A host that already left by itself, as on the newer-host road, is not signalled again.
        // One still running is stopped with SIGTERM and must still exit with 0.
        if (host.isRunning())
        {
            host.signal (SIGTERM);
            EXPECT_EQ (host.waitForExit(), 0) << host.describe();
        }

        // This runs whether the host quit by itself or was stopped above, so every road is checked
        // for the report JUCE's leak detector prints.
        EXPECT_FALSE (host.output().contains ("Leaked objects")) << host.describe();
    }

    void publishConfiguration (const juce::String& standaloneVersion, const juce::String& pluginVersion)
    {
        // The JSON is built by plain concatenation, so a version must not contain a quote. In
        // these tests 3.0.16 takes the newer-host road, while 3.0.15 and 2.9.99 do not.
        store.put (SV_CONFIG_BUCKET, "startup_config.json",
                   "{\"sonvella-standalone-version\": \"" + standaloneVersion + "\", \"sonvella-plugin-version\": \"" + pluginVersion + "\"}");
    }

    /** A copy of the built plug-in under another bundle name, as a newer build would arrive. */
    juce::File installBuild (const juce::String& name, const juce::String& marker)
    {
        // The bundle lands in the install folder under the given name, for example
        // "SonvellaLibNew" gives install/SonvellaLibNew.vst3.
        auto bundle = install.getChildFile (name + ".vst3");
        EXPECT_TRUE (juce::File (test::paths::standInBundle()).copyDirectoryTo (bundle));
        // The inner library is renamed after the bundle, for example SonvellaLibNew.so, so the
        // swap test can check that it is renamed back when the bundle takes the installed name.
        EXPECT_TRUE (bundle.getChildFile ("Contents/x86_64-linux/SonvellaLib.so")
                         .moveFileTo (bundle.getChildFile ("Contents/x86_64-linux/" + name + ".so")));
        bundle.getChildFile ("Contents/Resources/marker.txt").create();
        // The marker records which copy a bundle came from, so a test can tell whether the
        // installed bundle was kept or replaced.
        bundle.getChildFile ("Contents/Resources/marker.txt").replaceWithText (marker);
        return bundle;
    }

    bool startHost()
    {
        // The store has no address until it has started, so a failed start ends here and the
        // test's ASSERT stops it.
        if (! store.start())
            return false;

        // This is set last, after SetUp and the test itself have changed the environment, so the
        // host is started with every setting in place.
        environment.set ("SONVELLA_OBJECT_STORE", store.address());
        return home.start (host, environment);
    }

    juce::StringArray busMessages() const
    {
        juce::StringArray lines;
        // The whole log is read on each call. Empty lines, such as the one after a trailing
        // newline, are dropped, leaving the messages in the order they were posted.
        busLog.readLines (lines);
        lines.removeEmptyStrings();
        return lines;
    }

    /** The host's start-up leans on the store that it fetches from. */
    test::Lifeline hostAndStore() { return { &host, &store.program() }; }

    /** Waits until the bus has carried the message; returns everything seen
        by then, and how the host or the store ended if one ended first. */
    juce::String waitForMessage (const juce::String& message)
    {
        // runUntil polls the predicate and gives up early if the host or the store ends, through
        // the lifeline of both.
        const auto carried = test::runUntil ([&] { return busMessages().contains (message); }, hostAndStore());
        // The messages are joined with "|", for example "post_initialize|load_sonvella". A failed
        // wait appends a newline and the reason, so the caller's exact comparison fails and shows
        // why.
        return busMessages().joinIntoString ("|") + (carried ? juce::String() : "\n" + juce::String (carried.message()));
    }

    /** The host says once that it has no configuration, posts nothing and keeps running. */
    void expectReportedOnce()
    {
        const juce::String report = "startup configuration could not be read";
        EXPECT_TRUE (test::runUntil ([&] { return host.output().contains (report); }, hostAndStore()));

        EXPECT_TRUE (host.isRunning());
        // The first and last positions of the report are equal only when it appears once, and its
        // presence was already required above.
        EXPECT_EQ (host.output().indexOf (report), host.output().lastIndexOf (report));
        EXPECT_TRUE (busMessages().isEmpty()) << busMessages().joinIntoString ("|");
    }

    static bool isLoadablePlugIn (const juce::File& bundle)
    {
        // Scanning with JUCE's VST3 format proves the bundle loads. It counts only when exactly
        // one type named SonvellaLib is found.
        juce::VST3PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> found;
        format.findAllTypesForFile (found, bundle.getFullPathName());
        return found.size() == 1 && found[0]->name == "SonvellaLib";
    }

    // The 16 bytes are exactly the text "installer 3.0.16" without a terminator, so the downloaded
    // file reads back as that string.
    const juce::MemoryBlock installer316 { "installer 3.0.16", 16 };
    test::HostHome home;
    test::LocalObjectStore store;
    test::ProgramRunner host;
    juce::StringPairArray environment;
    juce::File install, busLog, openLog;
    juce::String pipePath;
};

TEST_F (StartupFlowProgramTest, ANewerHostVersionDownloadsAndOpensItsInstallerThenQuits)
{
    publishConfiguration ("3.0.16", "1.0.0");
    // The installer is stored signed; the InstallerFromAStranger case shows the same bytes being
    // refused under another signer.
    store.putSigned (SV_RELEASE_BUCKET, "standalone/3.0.16/pc/SonvellaStandalone-setup.exe", installer316);
    ASSERT_TRUE (startHost());

    // The exact sequence also proves that no plug-in message was posted on this road.
    EXPECT_EQ (waitForMessage ("download_standlaone_end"), "download_new_standalone|download_standalone_start|download_standlaone_end")
        << host.describe();
    const auto installer = install.getChildFile ("SonvellaStandalone-setup.exe");
    EXPECT_EQ (installer.loadFileAsString(), "installer 3.0.16");
    EXPECT_FALSE (install.getChildFile ("SonvellaLib.vst3").exists()) << "no plug-in is fetched on this road";

    // The host leaves by itself once the installer is opened.
    EXPECT_EQ (host.waitForExit(), 0) << host.describe();
    // After the host has exited, the open log must hold exactly one line: the installer's full
    // path.
    juce::StringArray opened;
    openLog.readLines (opened);
    opened.removeEmptyStrings();
    EXPECT_EQ (opened, juce::StringArray (installer.getFullPathName())) << host.describe();
}

TEST_F (StartupFlowProgramTest, AnInstallerThatCannotBeOpenedIsReportedBeforeTheHostQuits)
{
    publishConfiguration ("3.0.16", "1.0.0");
    store.putSigned (SV_RELEASE_BUCKET, "standalone/3.0.16/pc/SonvellaStandalone-setup.exe", installer316);
    // The log path lies under a folder that does not exist, so opening the installer fails.
    environment.set ("SONVELLA_OPEN_LOG", openLog.getChildFile ("no-such-folder/opened.txt").getFullPathName());
    ASSERT_TRUE (startHost());

    EXPECT_TRUE (test::runUntil ([&] { return host.output().contains ("could not be started"); }, hostAndStore()));
    // This is checked right after the report appears: the host must still be running when the user
    // is told.
    EXPECT_TRUE (host.isRunning()) << "the user is told before the host goes";
    EXPECT_TRUE (install.getChildFile ("SonvellaStandalone-setup.exe").existsAsFile());
}

TEST_F (StartupFlowProgramTest, AnInstalledPlugInIsLoadedWithoutDownloads)
{
    // No plug-in is published to the store here, and the expected bus shows that no download was
    // attempted.
    publishConfiguration ("3.0.15", "1.0.0");
    auto installed = installBuild ("SonvellaLib", "installed");
    ASSERT_TRUE (startHost());

    EXPECT_EQ (waitForMessage ("load_sonvella"), "post_initialize|load_sonvella") << host.describe();
    // The marker is unchanged, so the installed bundle was neither replaced nor fetched again.
    EXPECT_EQ (installed.getChildFile ("Contents/Resources/marker.txt").loadFileAsString(), "installed");
    EXPECT_TRUE (isLoadablePlugIn (installed));
}

TEST_F (StartupFlowProgramTest, AWaitingNewerPlugInIsSwappedInFirst)
{
    // 2.9.99 keeps the host off the installer road, so the plug-in swap is what is under test.
    publishConfiguration ("2.9.99", "1.0.0");
    auto installed = installBuild ("SonvellaLib", "old");
    // SonvellaLibNew.vst3 waits beside the installed bundle; after start-up it must be gone and
    // its contents must sit under SonvellaLib.vst3.
    installBuild ("SonvellaLibNew", "new");
    ASSERT_TRUE (startHost());

    EXPECT_EQ (waitForMessage ("load_sonvella"), "post_initialize|load_sonvella") << host.describe();
    EXPECT_FALSE (install.getChildFile ("SonvellaLibNew.vst3").exists());
    EXPECT_EQ (installed.getChildFile ("Contents/Resources/marker.txt").loadFileAsString(), "new");
    EXPECT_TRUE (isLoadablePlugIn (installed)) << "the inner library follows the bundle's name";
}

TEST_F (StartupFlowProgramTest, AMissingPlugInIsDownloadedAndInstalled)
{
    // The configured plug-in version is the one publishBuiltPlugIn uploads, so the host finds an
    // archive to fetch.
    publishConfiguration ("3.0.15", SV_PUBLISHED_PLUGIN_VERSION);
    ASSERT_TRUE (store.publishBuiltPlugIn());
    ASSERT_TRUE (startHost());

    // A sanitized debug build of the plug-in is large: give its transfer and unpacking time.
    EXPECT_EQ (waitForMessage ("load_sonvella"),
               "post_initialize|download_startup_config|download_sonvella|download_start|download_end|load_sonvella")
        << host.describe();

    const auto bundle = install.getChildFile ("SonvellaLib.vst3");
    EXPECT_TRUE (isLoadablePlugIn (bundle));
    // Neither the downloaded archive nor the unpacking folder may remain beside the installed
    // bundle.
    EXPECT_FALSE (install.getChildFile ("SonvellaLib.vst3.zip").exists());
    EXPECT_FALSE (install.getChildFile ("SonvellaLib.vst3.unpacking").exists());
}

// A download that fails its checks: the host says why, posts no end message,
// keeps and opens nothing, and stays on the Initial view.
struct RefusedDownloadCase
{
    const char* name;
    const char* standaloneVersion;
    const char* pluginVersion;
    std::function<bool (test::LocalObjectStore&)> publish;
    // Messages joined with "|". The last token is waited for, and the bus must end with the whole
    // string.
    const char* lastMessage;    // the bus up to the download's start
    const char* report;
    const char* endMessage;     // never posted
    // Names in the install folder that must not exist afterwards.
    std::vector<const char*> absent;
};

// The case's name, also in CTest's test name (instead of its raw bytes).
void PrintTo (const RefusedDownloadCase& c, std::ostream* os)
{
    *os << c.name;
}

// Runs every RefusedDownloadCase through the fixture above, with the case's name as its printed
// form.
class RefusedDownloadProgramTest : public StartupFlowProgramTest,
                                   public ::testing::WithParamInterface<RefusedDownloadCase>
{
};

TEST_P (RefusedDownloadProgramTest, IsReportedAndLeavesNothing)
{
    const auto& c = GetParam();
    publishConfiguration (c.standaloneVersion, c.pluginVersion);
    ASSERT_TRUE (c.publish (store));
    ASSERT_TRUE (startHost());

    // For example "download_sonvella|download_start" splits into two tokens, and the wait is on
    // "download_start". Earlier messages such as post_initialize may come before the whole string,
    // hence endsWith rather than an exact match.
    const auto last = juce::StringArray::fromTokens (c.lastMessage, "|", "");
    const auto seen = waitForMessage (last[last.size() - 1]);
    EXPECT_TRUE (seen.endsWith (c.lastMessage)) << seen;
    // The report is waited for separately, since it may be printed after the last bus message
    // arrives.
    EXPECT_TRUE (test::runUntil ([&] { return host.output().contains (c.report); }, hostAndStore()));

    // The end message is checked once the report has been seen, so a late post would also fail.
    EXPECT_FALSE (busMessages().contains (c.endMessage));
    for (auto* name : c.absent)
        EXPECT_FALSE (install.getChildFile (name).exists()) << name;
    // The file is printed if it exists, to show what was opened.
    EXPECT_FALSE (openLog.exists()) << openLog.loadFileAsString();
    EXPECT_TRUE (host.isRunning()) << "the host stays on the Initial view";
}

INSTANTIATE_TEST_SUITE_P (
    Downloads, RefusedDownloadProgramTest,
    ::testing::Values (
        RefusedDownloadCase { "BadPlugInArchive", "3.0.15", "6.6.6",
                              [] (test::LocalObjectStore& store)
                              {
                                  // The bytes are signed but are not an archive, so the signature
                                  // check passes and the failure comes from unpacking.
                                  store.putSigned (SV_RELEASE_BUCKET, "plugin/6.6.6/pc/SonvellaLib.vst3",
                                                   juce::MemoryBlock ("<Error>not an archive</Error>", 28));
                                  return true;
                              },
                              "download_sonvella|download_start", "plug-in was not installed", "download_end",
                              { "SonvellaLib.vst3", "SonvellaLib.vst3.unpacking" } },
        RefusedDownloadCase { "InstallerFromAStranger", "3.0.16", "1.0.0",
                              [] (test::LocalObjectStore& store)
                              {
                                  // The installer's bytes match installer316, but they are signed
                                  // by test::CodeSigner::stranger().
                                  store.putSigned (SV_RELEASE_BUCKET, "standalone/3.0.16/pc/SonvellaStandalone-setup.exe",
                                                   juce::MemoryBlock ("installer 3.0.16", 16), test::CodeSigner::stranger());
                                  return true;
                              },
                              "download_standalone_start", "is not signed by a trusted publisher", "download_standlaone_end",
                              { "SonvellaStandalone-setup.exe", "SonvellaStandalone-setup.exe.sig" } },
        RefusedDownloadCase { "PlugInWithoutSignature", "3.0.15", SV_PUBLISHED_PLUGIN_VERSION,
                              [] (test::LocalObjectStore& store)
                              {
                                  // The built plug-in is published and then its .sig file is
                                  // deleted; the case runs only when both steps succeed.
                                  return store.publishBuiltPlugIn()
                                         && store.root().getChildFile (SV_RELEASE_BUCKET)
                                                .getChildFile ("plugin/" SV_PUBLISHED_PLUGIN_VERSION "/pc/SonvellaLib.vst3.sig")
                                                .deleteFile();
                              },
                              "download_sonvella|download_start", "signature of", "download_end",
                              { "SonvellaLib.vst3" } }));

TEST_F (StartupFlowProgramTest, AMissingConfigurationIsReportedOnceAndNothingElseHappens)
{
    ASSERT_TRUE (startHost()); // the store holds no configuration: 404

    expectReportedOnce();
    EXPECT_FALSE (install.getChildFile ("startup_config.json").exists()) << "no error page is kept as the configuration";
}

TEST_F (StartupFlowProgramTest, AConfigurationThatCannotBeWrittenIsReportedToo)
{
    publishConfiguration ("3.0.15", "1.0.0");
    // A plain file stands where the registry makes the host expect its install folder, so the
    // configuration cannot be written beneath it.
    auto blocker = install.getChildFile ("not-a-folder");
    blocker.replaceWithText ("x");
    auto registry = install.getSiblingFile ("registry");
    // The registry file holds one key=value line naming the blocking file as the install path.
    registry.replaceWithText ("HKEY_LOCAL_MACHINE\\SOFTWARE\\SONVELLA\\InstallPath=" + blocker.getFullPathName() + "\n");
    environment.set ("SONVELLA_REGISTRY_FILE", registry.getFullPathName());
    ASSERT_TRUE (startHost());

    expectReportedOnce();
    // The blocker must still be a plain file, not replaced by a folder.
    EXPECT_TRUE (blocker.existsAsFile());
}

/** A store that takes the request and then answers nothing, or a byte a
    minute: the host's window must stay responsive and the fetch must end as
    a failure once the download bound has passed. */
class UnansweringStoreProgramTest : public StartupFlowProgramTest,
                                    public ::testing::WithParamInterface<const char*>
{
};

TEST_P (UnansweringStoreProgramTest, TheHostStaysResponsiveAndTheFetchFailsAfterTheBound)
{
    publishConfiguration ("3.0.15", "1.0.0");
    // GetParam is "silent" or "trickle", the behaviour the store applies to the configuration
    // request.
    store.setBehaviour (SV_CONFIG_BUCKET, "startup_config.json", GetParam());
    // The clock starts before the host does, so the elapsed time covers start-up as well as the
    // fetch.
    const auto started = juce::Time::getMillisecondCounterHiRes();
    ASSERT_TRUE (startHost());

    // Pipe deliveries run on the message thread: an answer shows it is free
    // while the fetch is still waiting for the store.
    test::TestPipePeer peer;
    ASSERT_TRUE (peer.open (pipePath, host));
    ASSERT_TRUE (peer.sendText ("connected")) << host.describe();
    // This reply shows the message thread answered while the fetch was still outstanding.
    EXPECT_TRUE (peer.waitFor ("ready_for_login~0~0~0"));

    const juce::String report = "startup configuration could not be read (download failed)";
    ASSERT_TRUE (test::runUntil ([&] { return host.output().contains (report); }, hostAndStore()));
    // The elapsed time must reach at least the download bound less 500 ms. With a bound of 10000
    // ms, for example, a report at 9400 ms fails.
    EXPECT_GE (juce::Time::getMillisecondCounterHiRes() - started, DownloadManager::defaultTimeoutMs - 500);
    EXPECT_TRUE (host.isRunning());
}

// The lambda names each instance after its parameter, so the test names end in silent and trickle.
INSTANTIATE_TEST_SUITE_P (Stores, UnansweringStoreProgramTest, ::testing::Values ("silent", "trickle"),
                          [] (const auto& info) { return std::string (info.param); });
} // namespace
} // namespace sv
