#pragma once

#include <juce_core/juce_core.h>

namespace sv::test
{
/** A folder of the test's own that stands in for the checkout. Built
    programs and bundles are placed in it where the build puts them in the
    checkout, so a program started from here reads this folder's developer
    configuration, never the checkout's (other tests start the real ones at
    the same time). */
class CheckoutCopy final
{
public:
    CheckoutCopy();

    /** Places a built file or bundle folder at its path relative to the
        checkout (hard links, copies where links fail); returns the placed
        file, or an empty File when the built one lies outside the checkout
        or could not be placed. */
    juce::File place (const juce::File& built) const;

    /** This folder's Source/Resources/Config/config.txt (not created). */
    juce::File configFile() const;

    /** Writes config.txt with LOCATION_OF_RESOURCE_FOLDER naming the folder. */
    void useResourceFolder (const juce::File& folder) const;

    /** A copy of one deliverable's resource folder of the checkout ("Host" or
        "Relay", with the fonts in Fonts/), for a developer to edit. */
    juce::File copyResources (const juce::String& deliverable) const;

    /** Where a built file's developer configuration is looked for. */
    static juce::File configFileOf (const juce::File& built);

    /** The checkout's own configuration folder. */
    static juce::File checkoutConfigFolder();

    const juce::File root;
};

/** Gives the view description in the file another width and height. */
bool resizeViewDescription (const juce::File& description, int width, int height);
} // namespace sv::test
