// The built relay's identity, tail and editor as a VST3 host sees them, and
// its life in one process over many loads, in the stand-in DAW.
#include "tests/relay/system/RelaySession.h"
#include "tests/support/BuildPaths.h"
#include "tests/support/CheckoutCopy.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <juce_graphics/juce_graphics.h>
#include <pluginterfaces/base/ipluginbase.h>

#include <dlfcn.h>

#include <vector>

namespace sv::test
{
namespace
{
// The relay's "Main" view, as the screen shows it: the indicator's icon
// colour and the label's pixels.
struct DrawnIndicator
{
    bool valid = false;
    bool green = false;
    bool grey = false;
    std::vector<juce::uint32> labelPixels;
};

bool near (juce::Colour a, juce::Colour b)
{
    return std::abs (a.getRed() - b.getRed()) < 12 && std::abs (a.getGreen() - b.getGreen()) < 12
           && std::abs (a.getBlue() - b.getBlue()) < 12;
}

DrawnIndicator readIndicator (const juce::File& png)
{
    const auto image = juce::ImageFileFormat::loadFrom (png);

    if (image.getWidth() != 375 || image.getHeight() != 300)
        return {};

    DrawnIndicator drawn {};
    drawn.valid = true;
    int green = 0, grey = 0;

    for (int y = 140; y < 164; ++y)
        for (int x = 100; x < 124; ++x)
        {
            green += near (image.getPixelAt (x, y), juce::Colour (0xff04c564)) ? 1 : 0;
            grey += near (image.getPixelAt (x, y), juce::Colour (0xffadadad)) ? 1 : 0;
        }

    drawn.green = green > 20;
    drawn.grey = grey > 20;

    for (int y = 141; y < 165; ++y)
        for (int x = 134; x < 264; ++x)
            drawn.labelPixels.push_back (image.getPixelAt (x, y).getARGB());

    return drawn;
}

// Snapshots the editor until the indicator reads as wanted, for as long as
// the DAW runs; last is the last snapshot read.
::testing::AssertionResult waitForIndicator (RelaySession& session, bool wantGreen, DrawnIndicator& last)
{
    const auto png = session.root.getChildFile ("editor.png");

    auto result = runUntil ([&]
    {
        const auto mark = session.dawJournalSize();
        session.toDaw ("snapshot 0 " + png.getFullPathName());

        if (! session.dawSaid ("snapshot 0", mark))
            return false;

        last = readIndicator (png);
        return last.valid && (wantGreen ? last.green && ! last.grey : last.grey && ! last.green);
    }, session.daw);

    if (! result)
        result << "\nthe indicator never read " << (wantGreen ? "green" : "grey") << "; the last snapshot: "
               << (last.valid ? juce::String (last.green ? "green " : "") + (last.grey ? "grey" : "") : juce::String ("none"));

    return result;
}

using GetFactory = Steinberg::IPluginFactory* (*)();
} // namespace

// What a VST3 host reads from the bundle: the maker's addresses in the
// factory, the plug-in's name, and an infinite tail (not an overflowed one).
TEST (RelayProgramTest, AHostSeesTheIdentityAndAnInfiniteTail)
{
    const auto library = juce::File (paths::relayBundle()).getChildFile ("Contents/x86_64-linux/Sonvella.so");
    auto* module = ::dlopen (library.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE (module, nullptr) << ::dlerror();

    auto getFactory = reinterpret_cast<GetFactory> (::dlsym (module, "GetPluginFactory"));
    ASSERT_NE (getFactory, nullptr);
    auto* factory = getFactory();
    ASSERT_NE (factory, nullptr);

    Steinberg::PFactoryInfo info;
    ASSERT_EQ (factory->getFactoryInfo (&info), Steinberg::kResultOk);
    EXPECT_STREQ (info.vendor, "Sonvella");
    EXPECT_STREQ (info.url, "https://www.sonvella.com");
    EXPECT_STREQ (info.email, "support@sonvella.com");

    Steinberg::PClassInfo classInfo;
    ASSERT_EQ (factory->getClassInfo (0, &classInfo), Steinberg::kResultOk);
    EXPECT_STREQ (classInfo.name, "Sonvella");
    factory->release();

    RelaySession session;
    ASSERT_TRUE (session.startDaw());
    session.toDaw ("tail 0");
    EXPECT_TRUE (session.dawSaid ("tail 0 inf"));
    session.toDaw ("quit");
    EXPECT_EQ (session.daw.waitForExit(), 0) << session.daw.describe();
}

// The editor in the DAW shows the "Main" view at its size, green and
// "Connected" while the client serves the pipe, grey and "Disconnected"
// once the client has closed it.
TEST (RelayProgramTest, TheEditorShowsTheConnection)
{
    RelaySession session;
    ASSERT_TRUE (session.startPeer());
    ASSERT_TRUE (session.startDaw());

    session.toDaw ("editor-open 0");
    ASSERT_TRUE (session.dawSaid ("editor_open 0 375x300"));
    ASSERT_TRUE (session.clientSaid ("relay < relay_connected~1~48000~512"));

    DrawnIndicator connected, disconnected;
    ASSERT_TRUE (waitForIndicator (session, true, connected));

    session.toClient ("relay-close");
    ASSERT_TRUE (session.clientSaid ("relay = closed"));
    ASSERT_TRUE (waitForIndicator (session, false, disconnected));
    ASSERT_TRUE (session.relayLogHas ("Relay disconnected"));

    // The label drew another text (the texts themselves are checked in-process).
    EXPECT_NE (connected.labelPixels, disconnected.labelPixels);

    session.toDaw ("quit");
    EXPECT_EQ (session.daw.waitForExit(), 0) << session.daw.describe();
}

// A developer's config.txt in the checkout names a folder of resources: the
// relay builds its "Main" view from there (here one of another size) when it
// next builds its user interface. The relay runs from a copy of the checkout,
// as other tests load the real one at the same time.
TEST (RelayProgramTest, ADeveloperConfigurationInTheCheckoutChangesTheView)
{
    const juce::File built (paths::relayBundle());
    const auto module = built.getChildFile ("Contents/x86_64-linux/Sonvella.so");
    ASSERT_EQ (CheckoutCopy::configFileOf (module).getParentDirectory().getFullPathName(),
               CheckoutCopy::checkoutConfigFolder().getFullPathName())
        << module.getFullPathName() << ": the build folder must be build/NAME in the checkout";

    CheckoutCopy checkout;
    const auto bundle = checkout.place (built);
    ASSERT_TRUE (bundle.getChildFile ("Contents/x86_64-linux/Sonvella.so").existsAsFile());
    const auto resources = checkout.copyResources ("Relay");
    ASSERT_TRUE (resizeViewDescription (resources.getChildFile ("MainView.json"), 415, 330));

    RelaySession session;
    session.relayBundle = bundle.getFullPathName();
    ASSERT_TRUE (session.startDaw());
    session.toDaw ("editor-open 0");
    EXPECT_TRUE (session.dawSaid ("editor_open 0 375x300")) << "without the file, the embedded view";

    // The only relay goes, taking the user interface with it; the next one
    // builds it again and reads the file that is there now.
    checkout.useResourceFolder (resources);
    session.toDaw ("destroy 0");
    ASSERT_TRUE (session.dawSaid ("destroyed 0"));
    session.toDaw ("load " + bundle.getFullPathName());
    ASSERT_TRUE (session.dawSaid ("loaded 1 Sonvella"));
    session.toDaw ("editor-open 1");
    EXPECT_TRUE (session.dawSaid ("editor_open 1 415x330"));

    session.toDaw ("quit");
    EXPECT_EQ (session.daw.waitForExit(), 0) << session.daw.describe();
}

// Loading, opening, closing and deleting the relay over and over in one
// process: every load builds the user interface again and shows the "Main"
// view, two relays at once get the notice, and the process ends cleanly
// (the sanitizer build aborts on any memory error).
TEST (RelayProgramTest, LoadsAndUnloadsManyTimesInOneProcess)
{
    RelaySession session;
    ASSERT_TRUE (session.startDaw());

    int track = 0;

    for (int round = 0; round < 6; ++round)
    {
        const auto t = juce::String (track);
        session.toDaw ("editor-open " + t);
        ASSERT_TRUE (session.dawSaid ("editor_open " + t + " 375x300")) << round;
        session.toDaw ("editor-close " + t);
        session.toDaw ("editor-open " + t);
        session.toDaw ("editor-close " + t);

        // A second relay beside it: both editors are the notice.
        session.toDaw ("load " + juce::String (paths::relayBundle()));
        ASSERT_TRUE (session.dawSaid ("loaded " + juce::String (track + 1) + " Sonvella")) << round;
        session.toDaw ("editor-open " + juce::String (track + 1));
        session.toDaw ("editor-open " + t);
        ASSERT_TRUE (session.dawSaid ("editor_open " + juce::String (track + 1) + " 360x356")) << round;
        ASSERT_TRUE (session.dawSaid ("editor_open " + t + " 360x356")) << round;
        session.toDaw ("destroy " + t);
        ASSERT_TRUE (session.dawSaid ("destroyed " + t)) << round;

        // The survivor is alone again: its next editor is the status editor.
        ++track;
        session.toDaw ("editor-close " + juce::String (track));
        session.toDaw ("editor-open " + juce::String (track));
        ASSERT_TRUE (session.dawSaid ("editor_open " + juce::String (track) + " 375x300")) << round;
        session.toDaw ("destroy " + juce::String (track));
        ASSERT_TRUE (session.dawSaid ("destroyed " + juce::String (track))) << round;

        // No relay left: a new one builds everything again.
        session.toDaw ("load " + juce::String (paths::relayBundle()));
        ASSERT_TRUE (session.dawSaid ("loaded " + juce::String (track + 1) + " Sonvella")) << round;
        ++track;
    }

    session.toDaw ("quit");
    EXPECT_EQ (session.daw.waitForExit(), 0) << session.daw.describe();
}
} // namespace sv::test
