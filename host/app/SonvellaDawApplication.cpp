#include "host/app/SonvellaDawApplication.h"

#include "host/app/HostServices.h"
#include "host/app/MainWindow.h"
#include "host/audio/AudioManager.h"
#include "host/audio/LateRelease.h"
#include "host/pipe/DeepLink.h"
#include "host/pipe/SvProcessConnection.h"
#include "toolkit/config/SettingsStore.h"
#include "toolkit/core/ProcessWide.h"

namespace sv
{
namespace
{
// The running instance claims first and listens a moment later, and stops
// listening a moment before it lets the claim go: a launch that finds the
// claim taken keeps trying both, and either becomes the running instance
// (the claim is returned) or hands its command line over (null).
std::unique_ptr<platform::InstanceClaim> claimOrHandOver (const juce::String& commandLine)
{
    constexpr int waitMs = 10000, stepMs = 50;
    const auto folder = settingsFolder().getFullPathName().toStdString();

    for (int waited = 0;; waited += stepMs)
    {
        if (auto claim = platform::claimInstance (SonvellaDawApplication::instanceName, folder))
            return claim;

        if (platform::sendToRunningInstance (SonvellaDawApplication::instanceName, commandLine.toStdString())
            || waited >= waitMs)
            return nullptr;

        juce::Thread::sleep (stepMs);
    }
}
} // namespace

SonvellaDawApplication::SonvellaDawApplication() = default;

SonvellaDawApplication::~SonvellaDawApplication()
{
    mainWindow.reset();
}

void SonvellaDawApplication::initialise (const juce::String& commandLine)
{
    if (platform::ownInstanceCheckNeeded())
    {
        instanceClaim = claimOrHandOver (commandLine);

        if (instanceClaim == nullptr)
        {
            quit();
            return;
        }
    }

    instanceListener = platform::listenForOtherInstances (instanceName, [] (std::string line)
    {
        juce::MessageManager::callAsync ([line = juce::String (line)]
        {
            if (auto* app = juce::JUCEApplicationBase::getInstance())
                app->anotherInstanceStarted (line);
        });
    });

    quitListener = platform::listenForQuitRequests ([]
    {
        juce::MessageManager::callAsync ([]
        {
            if (auto* app = juce::JUCEApplicationBase::getInstance())
                app->systemRequestedQuit();
        });
    });

    ProcessWide<LateRelease>::create();
    initialiseServices();
    parseDeepLink (commandLine);

    mainWindow.reset();
    mainWindow = std::make_unique<MainWindow> (getApplicationName());

    initialiseInterface (mainWindow->getContentComponent());
}

void SonvellaDawApplication::shutdown()
{
    quitListener.reset();
    instanceListener.reset();

    releaseServices();

    if (mainWindow != nullptr)
        mainWindow->setLookAndFeel (nullptr);

    mainWindow.reset();

    // The message loop has ended: what waits for deletion goes now.
    ProcessWide<LateRelease>::destroy();

    // Written now rather than at static destruction, after JUCE has gone.
    settingsStore().closeFiles();

    // Released last, so that a new launch never meets this one's settings
    // half written.
    instanceClaim.reset();
}

void SonvellaDawApplication::systemRequestedQuit()
{
    if (servicesExist())
    {
        if (auto* audio = ProcessWide<AudioManager>::get(); audio != nullptr && audio->isRecording())
        {
            sendPipeMessage ("recording_in_progress");
            return;
        }
    }

    releaseServices();

    if (mainWindow != nullptr)
        mainWindow->setLookAndFeel (nullptr);

    quit();
}

void SonvellaDawApplication::anotherInstanceStarted (const juce::String& commandLine)
{
    parseDeepLink (commandLine);
    sendLoginCommand (true);
}
} // namespace sv
