#pragma once

#include "tests/support/CodeSigner.h"
#include "tests/support/ProgramRunner.h"

#include <juce_core/juce_core.h>

namespace sv::test
{
/** The stand-in object store (standins/objectstore/objectstore.py) run as a
    real process on loopback, serving a fresh folder of this test. */
class LocalObjectStore final
{
public:
    LocalObjectStore();
    ~LocalObjectStore();

    /** Starts the server and waits for it to listen; false when it ended first. */
    bool start();

    /** Ends the server; later connections are refused. */
    void stop();

    /** "http://localhost:PORT", the value of SONVELLA_OBJECT_STORE. */
    juce::String address() const;

    /** The URL of an object. */
    juce::String urlOf (const juce::String& bucket, const juce::String& key) const;

    /** Publishes an object (bytes or text). */
    juce::File put (const juce::String& bucket, const juce::String& key, const juce::MemoryBlock& data);
    juce::File put (const juce::String& bucket, const juce::String& key, const juce::String& text);

    /** Publishes a build with its detached signature ("<key>.sig"), made by
        the publisher's key unless another signer is given. */
    juce::File putSigned (const juce::String& bucket, const juce::String& key, const juce::MemoryBlock& data,
                          const CodeSigner& signer = CodeSigner::publisher());

    /** Publishes the stand-in plug-in as the build published it (the archive
        of its bundle and its signature) under SV_PUBLISHED_PLUGIN_VERSION;
        false when the build's store lacks it. */
    bool publishBuiltPlugIn();

    /** Makes an object's delivery fail: "truncate", "stall", "silent" or "trickle" (see objectstore.py). */
    void setBehaviour (const juce::String& bucket, const juce::String& key, const juce::String& behaviour);

    juce::File root() const { return folder; }

    /** The server's process: what a wait on the store leans on. */
    ProgramRunner& program() noexcept { return server; }

    /** A zip archive of a bundle folder, as the store publishes plug-ins. */
    static juce::MemoryBlock zipOfBundle (const juce::File& bundle);

private:
    juce::File folder;
    ProgramRunner server;
    int port = 0;
};
} // namespace sv::test
