/*
 * Hosts one plug-in instance and its editor. openEditor creates the editor on first use and puts
 * it in an EditorWindow that shows it without owning it; later calls only show that window again.
 * closeEditor deletes the window before the editor, so the window never holds a deleted component,
 * and the destructor closes the editor before releasing the instance's resources. snapshotEditor
 * reads the editor's area from the X server, because the plug-in draws into a native window of its
 * own, and saves it as a PNG.
 */
#include "standins/daw/PluginTrack.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace sv::standin
{
class PluginTrack::EditorWindow final : public juce::DocumentWindow
{
public:
    EditorWindow (const juce::String& name, juce::Component& content)
        : juce::DocumentWindow (name, juce::Colours::darkgrey, juce::DocumentWindow::closeButton)
    {
        setUsingNativeTitleBar (false);
        // Passing true resizes the window to fit the editor, so the window takes the editor's
        // size.
        setContentNonOwned (&content, true);
        setTopLeftPosition (40, 40);
        setVisible (true);
    }

    ~EditorWindow() override
    {
        // Detaches the editor without deleting it; PluginTrack deletes the editor itself right
        // after the window.
        clearContentComponent();
    }

    // The script decides when an editor goes; a click only hides it.
    void closeButtonPressed() override { setVisible (false); }
};

PluginTrack::PluginTrack (std::unique_ptr<juce::AudioPluginInstance> pluginInstance)
    : instance (std::move (pluginInstance))
{
}

PluginTrack::~PluginTrack()
{
    closeEditor();
    instance->releaseResources();
}

juce::Rectangle<int> PluginTrack::openEditor()
{
    if (editor == nullptr)
    {
        editor.reset (instance->createEditor());

        // createEditor may give null; the editor stays unset and the caller gets an empty
        // rectangle.
        if (editor == nullptr)
            return {};

        window = std::make_unique<EditorWindow> (instance->getName(), *editor);
    }

    window->setVisible (true);
    return editor->getLocalBounds();
}

void PluginTrack::closeEditor()
{
    window.reset();
    editor.reset();
}

bool PluginTrack::snapshotEditor (const juce::File& pngFile)
{
    // A hidden window shows no pixels, so it counts as having no peer to read.
    auto* peer = window != nullptr && window->isVisible() ? window->getPeer() : nullptr;

    if (editor == nullptr || peer == nullptr)
        return false;

    // The editor's area inside our top-level window. The plug-in's own
    // window covers it, so only the screen shows what the plug-in drew.
    const auto area = window->getLocalArea (editor.get(), editor->getLocalBounds());
    auto* display = XOpenDisplay (nullptr);

    if (display == nullptr)
        return false;

    bool written = false;

    if (auto* pixels = XGetImage (display, (::Window) (juce::pointer_sized_uint) peer->getNativeHandle(),
                                  area.getX(), area.getY(), (unsigned) area.getWidth(), (unsigned) area.getHeight(),
                                  AllPlanes, ZPixmap))
    {
        juce::Image image (juce::Image::RGB, area.getWidth(), area.getHeight(), false);

        for (int y = 0; y < area.getHeight(); ++y)
            for (int x = 0; x < area.getWidth(); ++x)
                image.setPixelAt (x, y, juce::Colour ((juce::uint32) (XGetPixel (pixels, x, y) | 0xff000000)));

        XDestroyImage (pixels);

        // Deleted first because juce::FileOutputStream appends to an existing file.
        pngFile.deleteFile();
        juce::FileOutputStream stream (pngFile);
        written = stream.openedOk() && juce::PNGImageFormat().writeImageToStream (image, stream);
    }

    // The display is closed whether or not the image could be read.
    XCloseDisplay (display);
    return written;
}
} // namespace sv::standin
