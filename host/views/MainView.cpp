/*
 * Hosts the plug-in editor in the top-level window and acts on event-bus messages. Bare words
 * drive the start-up steps, editor creation, plug-in swapping and notices, while "~"-separated
 * commands set the title, size, view and window state. Size changes go through the animation
 * manager, and uiReady is false while one is in progress, so resized sends no "set_size" over the
 * pipe. The x of the display the window closed on is kept in user settings and later used to
 * centre the Login view. Size requests outside the limits are refused and reported on stderr.
 */
#include "host/views/MainView.h"

#include "host/audio/AudioManager.h"
#include "host/pipe/SvProcessConnection.h"
#include "host/startup/StartupSteps.h"
#include "host/window/PluginWindow.h"
#include "toolkit/animation/AnimationManager.h"
#include "toolkit/config/SettingsStore.h"
#include "toolkit/core/EventBus.h"
#include "toolkit/core/ProcessWide.h"
#include "toolkit/core/StateStore.h"
#include "toolkit/core/TextCommand.h"
#include "toolkit/views/ViewManager.h"

#include <cstdio>

namespace sv
{
namespace
{
using TextCommand::matches;

// The settings key is written when the view is destroyed and read when the Login view opens.
const juce::String closedScreenKey = "ClosedScreenX";

juce::Rectangle<int> primaryDisplayArea()
{
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    // An empty rectangle when there is no primary display, so centring then falls at the origin.
    return display != nullptr ? display->totalArea : juce::Rectangle<int>();
}

/** The display that holds the point, else the nearest one; null when there are none. */
const juce::Displays::Display* displayNear (juce::Point<int> logicalPoint)
{
    return juce::Desktop::getInstance().getDisplays().getDisplayForPoint (logicalPoint, false);
}

bool isAllowedSide (juce::int64 side)
{
    // Takes int64 so resizeForMixPanel can test a height summed without int overflow; both bounds
    // are inclusive, from 0 to maxViewSide.
    return side >= 0 && side <= MainView::maxViewSide;
}

void reportRefusal (const juce::String& what)
{
    // Refusals are written only to stderr, behind a fixed prefix.
    std::fprintf (stderr, "Sonvella: %s\n", what.toRawUTF8());
}

void showViewNamed (const juce::String& name)
{
    if (auto* views = ProcessWide<ViewManager>::get())
        views->showView (name);
}
} // namespace

MainView::MainView()
{
    EventBus::addListener (this);
    setSize (1, 1);
}

MainView::~MainView()
{
    // removeAllChildren detaches children without deleting them, so the editor held by the audio
    // manager is not destroyed here.
    removeAllChildren();
    rememberClosingDisplay();

    // The host's release has already emptied the bus; a view made elsewhere
    // must not stay behind on it.
    EventBus::removeListener (this);
}

void MainView::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour::fromString ("FF1D1734"));
}

void MainView::resized()
{
    auto* connection = ProcessWide<SvProcessConnection>::get();

    // The size is reported only to a connected peer, and only while no resize or opening animation
    // is running.
    if (connection != nullptr && connection->isPeerConnected() && uiReady)
        sendPipeMessage (TextCommand::make ("set_size", { juce::String (getWidth()), juce::String (getHeight()) }));
}

void MainView::actionListenerCallback (const juce::String& message)
{
    // Bare words are tried first; any other message without "~" is dropped.
    if (handleBareWord (message) || ! message.containsChar ('~'))
        return;

    // For example, "load_plugin_message_thread~C:/a~b.vst3" loads "C:/a~b.vst3", which is taken
    // from after the first "~", whereas fields[1] would stop at the second "~".
    auto fields = TextCommand::split (message);

    // The rest is one path, which may itself contain "~".
    if (matches (fields[0], "load_plugin_message_thread"))
    {
        if (auto* audio = ProcessWide<AudioManager>::get())
            audio->loadPluginFromPath (message.fromFirstOccurrenceOf ("~", false, false));

        return;
    }

    // Missing fields read as empty strings, because StringArray's operator[] returns an empty
    // string for an index out of range.
    handleCommand (fields);
}

// Returns true for every recognised word, so the caller stops there; any other word returns false.
bool MainView::handleBareWord (const juce::String& message)
{
    auto* audio = ProcessWide<AudioManager>::get();

    if (matches (message, "download_new_standalone"))
    {
        // The window is shown and centred at the initial size before the installer download
        // starts.
        prepareInitialView();
        downloadInstaller();
    }
    else if (matches (message, "post_initialize"))
    {
        startLibraryLoad();
    }
    else if (matches (message, "open_audio_settings"))
    {
        showViewNamed ("Audio Settings");
    }
    else if (matches (message, "load_sonvella"))
    {
        if (audio != nullptr)
            audio->initialiseAudio();

        // The top-level window is shown even when there is no audio manager.
        getTopLevelComponent()->setVisible (true);
    }
    else if (matches (message, "download_startup_config"))
    {
        refetchStartupConfig (*this);
    }
    else if (matches (message, "create_sonvella_editor"))
    {
        // An editor is created only once; while one exists the message does nothing, and a null
        // result from createEditor adds nothing.
        if (audio != nullptr && audio->getPluginNode() != nullptr && audio->editor == nullptr)
        {
            audio->editor.reset (audio->getPluginNode()->getProcessor()->createEditor());

            if (audio->editor != nullptr)
                addAndMakeVisible (audio->editor.get(), -1);
        }
    }
    else if (matches (message, "download_sonvella"))
    {
        prepareInitialView();
        downloadLibrary (*this);
    }
    else if (matches (message, "swap_versions"))
    {
        // The editor is detached from the view before unloadPlugin runs, so the view holds no
        // child of the plug-in being unloaded.
        removeAllChildren();
        repaint();

        if (audio != nullptr)
        {
            audio->unloadPlugin();
            audio->loadTempLibrary = true;
            audio->deviceManager.addAudioCallback (&audio->getAudioCallback());
        }
    }
    else if (matches (message, "record_start") || matches (message, "record_end"))
    {
        // One branch serves both words: record_start passes true and record_end passes false.
        if (audio != nullptr)
            audio->setRecording (matches (message, "record_start"));
    }
    else if (matches (message, "update_audio_settings_confirmation"))
    {
        // In the Sequencer view the notice shows at once; in any other view the flag 1 defers it
        // until completeOpening runs for a view other than Login.
        if (StateStore::getString ("View").equalsIgnoreCase ("Sequencer"))
            showMismatchNotice();
        else
            StateStore::setNumber ("display_audio_warning", 1);
    }
    else if (matches (message, "failed_to_load_sv"))
    {
        // The window is re-centred at the initial size before the error view is shown.
        getTopLevelComponent()->centreWithSize (initialWidth, initialHeight);
        showViewNamed ("Failed to load");
    }
    else
    {
        return false;
    }

    return true;
}

void MainView::handleCommand (const juce::StringArray& fields)
{
    const auto& word = fields[0];

    // Each command reads fixed positions: set_window_title the second field, mix_panel_visible
    // only the third (the second is ignored), open_view the second to fourth, and
    // display_warning_message the second and third. An unknown word does nothing.
    if (matches (word, "set_window_title"))
        setWindowTitle (fields[1]);
    else if (matches (word, "mix_panel_visible"))
        resizeForMixPanel (TextCommand::toInt (fields[2]));
    else if (matches (word, "open_view"))
        openView (fields[1], TextCommand::toInt (fields[2]), TextCommand::toInt (fields[3]));
    else if (matches (word, "set_always_on_top"))
        setAlwaysOnTop (fields);
    else if (matches (word, "display_warning_message"))
        showWarningMessage (fields[1], fields[2]);
}

void MainView::prepareInitialView()
{
    auto* window = getTopLevelComponent();
    const auto area = primaryDisplayArea();
    // With a 1920 x 1080 primary display at the origin, the centre is 960, 540, and the window's
    // top left goes half the initial size up and to the left of it.
    const auto centreX = area.getX() + area.getWidth() / 2;
    const auto centreY = area.getY() + area.getHeight() / 2;

    window->setVisible (true);
    window->setTopLeftPosition (centreX - initialWidth / 2, centreY - initialHeight / 2);

    auto* audio = ProcessWide<AudioManager>::get();
    // No completion callback is given, so uiReady is left as it is.
    AnimationManager::animateComponent (this, audio != nullptr ? audio->editor.get() : nullptr,
                                        { initialWidth, initialHeight }, animationSeconds, {});
}

void MainView::openView (const juce::String& name, int width, int height)
{
    auto* audio = ProcessWide<AudioManager>::get();

    // Input is disabled only for Login and enabled for every other name, including names that are
    // not opened below.
    if (audio != nullptr)
        audio->inputEnabled = ! name.equalsIgnoreCase ("Login");

    const auto login = name.equalsIgnoreCase ("Login");

    if (login || name.equalsIgnoreCase ("Sequencer"))
    {
        // The name is stored before the size is checked, so even a refused size changes the stored
        // View.
        StateStore::setString ("View", name);

        // A side below 0, above maxViewSide or above the open limits is refused; for example, a
        // width of -1 is refused and reported.
        if (! isAllowedSide (width) || ! isAllowedSide (height) || width > maxOpenWidth || height > maxOpenHeight)
        {
            reportRefusal ("open_view asked for the size " + juce::String (width) + " x " + juce::String (height)
                           + "; the size must be 0 to " + juce::String (maxOpenWidth) + " x " + juce::String (maxOpenHeight)
                           + ": the view keeps its size");
        }
        else
        {
            // Stays false until the animation's completion runs completeOpening, so resized sends
            // no set_size meanwhile.
            uiReady = false;
            auto* window = getTopLevelComponent();

            if (login)
            {
                auto screenX = 0;

                if (auto* settings = settingsStore().getUserSettings())
                {
                    // Without user settings, screenX stays 0 and the view is centred on the
                    // display nearest x 0.
                    screenX = settings->getIntValue (closedScreenKey, 0);
                    settingsStore().closeFiles();
                }

                const auto* display = displayNear ({ screenX, 0 });
                const auto area = display != nullptr ? display->totalArea : juce::Rectangle<int>();
                // Centred on that display: a width of 800 on a display at x 1920 that is 1920 wide
                // gives a left edge of 1920 + 960 - 400 = 2480.
                window->setTopLeftPosition (area.getX() + area.getWidth() / 2 - width / 2,
                                            area.getY() + area.getHeight() / 2 - height / 2);
            }

            // The safe pointer lets the completion skip completeOpening if the view was deleted
            // during the animation.
            juce::Component::SafePointer<MainView> safeThis (this);
            AnimationManager::animateComponent (this, audio != nullptr ? audio->editor.get() : nullptr,
                                                { width, height }, animationSeconds,
                                                [safeThis, login]
                                                {
                                                    if (safeThis != nullptr)
                                                        safeThis->completeOpening (login);
                                                });

            // Only Login makes the window visible here; opening the Sequencer leaves visibility
            // unchanged.
            if (login)
                window->setVisible (true);
        }
    }

    // Runs for every name, whether refused or not: when the view's bottom lies below the primary
    // display's height, the window moves to y 0 and keeps its x.
    if (auto* window = getDocumentWindow())
    {
        const auto screenTop = getScreenY();

        if ((juce::int64) screenTop + getHeight() > primaryDisplayArea().getHeight())
            window->setTopLeftPosition (window->getScreenX(), 0);
    }

    repaint();
}

void MainView::completeOpening (bool login)
{
    // The minimum size becomes the animated view size plus the frame, so the window cannot be
    // shrunk below the opened view.
    if (auto* window = dynamic_cast<PluginWindow*> (getTopLevelComponent()))
        window->setResizeLimits (getWidth() + frameWidth, getHeight() + frameHeight, 2000, 2000);

    // The peer is told which view finished opening before uiReady allows set_size reports again.
    sendPipeMessage (login ? "ui_message~auto_login" : "ui_message~initialize_opengl");
    uiReady = true;

    // Shows a notice that update_audio_settings_confirmation deferred while another view was
    // showing.
    if (! login && (int) StateStore::getNumber ("display_audio_warning") == 1)
        showMismatchNotice();
}

void MainView::resizeForMixPanel (int extraHeight)
{
    // The view's size before the new limits may stretch the window.
    const auto width = getWidth();
    // Summed as int64: 600 + 200 gives 800, and a huge extraHeight is refused instead of wrapping.
    const auto height = (juce::int64) getHeight() + extraHeight;

    if (! isAllowedSide (height))
    {
        reportRefusal ("mix_panel_visible would make the view " + juce::String (height)
                       + " high; it must be 0 to " + juce::String (maxViewSide) + ": the window keeps its size");
        return;
    }

    uiReady = false;
    auto* window = getTopLevelComponent();

    if (auto* resizable = dynamic_cast<juce::ResizableWindow*> (window))
        resizable->setResizeLimits (1048, 527, 2000, 2000);

    // When the view is its own top-level component it is not resized here.
    if (window != this)
        window->setBounds (window->getX(), window->getY(), width + frameWidth, (int) height + frameHeight);

    // window_resize_done is sent even when no window was resized.
    sendPipeMessage ("window_resize_done");
    uiReady = true;
}

void MainView::setWindowTitle (const juce::String& title)
{
    // An empty title gives "Sonvella"; the title "Mix" gives "Sonvella - Mix".
    getTopLevelComponent()->setName (title.isEmpty() ? juce::String ("Sonvella") : "Sonvella - " + title);
}

void MainView::setAlwaysOnTop (const juce::StringArray& fields)
{
    auto* window = getDocumentWindow();

    if (window == nullptr)
        return;

    // Only the exact text "1" turns always-on-top on; anything else, including a missing field,
    // turns it off.
    window->setAlwaysOnTop (fields[1] == "1");

    // A non-empty third field names a reply command, which is sent with the fourth field as its
    // only argument.
    if (fields[2].isNotEmpty())
        sendPipeMessage (TextCommand::make (fields[2], { fields[3] }));
}

void MainView::showWarningMessage (const juce::String& title, const juce::String& text)
{
    auto* window = getDocumentWindow();

    if (window == nullptr)
        return;

    // Always-on-top is cleared so the message box is not held behind the window.
    window->setAlwaysOnTop (false);
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::InfoIcon, title, text, "OK", nullptr, nullptr);
}

juce::String MainView::mismatchMessage (double dawSampleRate, double dawBufferSize)
{
    return "We have detected different audio settings from your DAW and Sonvella. Please ensure your audio settings "
           "are identical accross both platforms.\n\nDAW sample rate: "
         + juce::String (dawSampleRate) + "\nDAW buffer size: " + juce::String (dawBufferSize);
}

void MainView::showMismatchNotice()
{
    if (auto* window = getDocumentWindow())
        window->setAlwaysOnTop (false);

    // The flag is cleared before the box is shown, so a deferred notice appears only once.
    StateStore::setNumber ("display_audio_warning", 0);
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::InfoIcon, "Mismatched audio settings",
                                            mismatchMessage (StateStore::getNumber ("daw_sample_rate"),
                                                             StateStore::getNumber ("daw_buffer_size")),
                                            "OK", nullptr, nullptr);
    showViewNamed ("Audio Settings");
}

void MainView::rememberClosingDisplay()
{
    auto* settings = settingsStore().getUserSettings();

    if (settings == nullptr)
        return;

    const auto* display = displayNear (getScreenPosition());
    // Stores the physical x of the display's top left, or 0 when no display is found.
    settings->setValue (closedScreenKey, display != nullptr ? display->topLeftPhysical.x : 0);
    settings->saveIfNeeded();
    // The settings files are closed after saving, as they are after the read in openView.
    settingsStore().closeFiles();
}

juce::DocumentWindow* MainView::getDocumentWindow() const
{
    // Null when the top-level component is not a DocumentWindow; every caller checks for that.
    return dynamic_cast<juce::DocumentWindow*> (getTopLevelComponent());
}
} // namespace sv
