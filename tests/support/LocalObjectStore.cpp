/*
 * Runs an object store server as a Python child process over a temporary folder, and publishes
 * objects by writing files straight into that folder as bucket/key. start must succeed before
 * address and urlOf carry a usable port. The server writes its port to a sibling file, which start
 * waits for. putSigned adds a key.sig file beside the object and setBehaviour adds a key.behaviour
 * file. publishBuiltPlugIn copies an archive and its signature from the build's store.
 */
#include "tests/support/LocalObjectStore.h"

#include "tests/support/BuildPaths.h"
#include "tests/support/ProgramWait.h"
#include "tests/support/TestEnvironment.h"

#include <juce_events/juce_events.h>

#include <csignal>

namespace sv::test
{
LocalObjectStore::LocalObjectStore()
    : folder (makeTempFolder ("store"))
{
}

LocalObjectStore::~LocalObjectStore()
{
    stop();
}

bool LocalObjectStore::start()
{
    // The port file lies beside the folder, not in it, so it never shows up as an object in a
    // bucket. A stale one is deleted first so the wait sees only this run's file.
    auto portFile = folder.getSiblingFile (folder.getFileName() + ".port");
    portFile.deleteFile();

    if (! server.start (paths::python(), { paths::objectStoreScript(), "--root", folder.getFullPathName(),
                                          "--port-file", portFile.getFullPathName(), "--quiet" }))
        return false;

    // The port file must come while the store lives; a store that dies ends the wait.
    const auto listening = runUntil ([&] { return portFile.existsAsFile(); }, server);
    // Read even when the wait failed: a missing file loads as an empty string and gives port 0, so
    // start returns false.
    port = portFile.loadFileAsString().trim().getIntValue();
    EXPECT_TRUE (listening && port > 0) << "the object store did not start: " << listening.message();
    return port > 0;
}

void LocalObjectStore::stop()
{
    // The check skips a store that was never started or has already ended; stop also runs again
    // from the destructor after an explicit stop.
    if (server.isRunning())
    {
        server.signal (SIGTERM);
        server.waitForExit();
    }
}

juce::String LocalObjectStore::address() const
{
    return "http://localhost:" + juce::String (port);
}

juce::String LocalObjectStore::urlOf (const juce::String& bucket, const juce::String& key) const
{
    return "http://" + bucket + ".localhost:" + juce::String (port) + "/" + key;
}

juce::File LocalObjectStore::put (const juce::String& bucket, const juce::String& key, const juce::MemoryBlock& data)
{
    // A key with slashes becomes nested folders, created here.
    auto file = folder.getChildFile (bucket).getChildFile (key);
    file.getParentDirectory().createDirectory();
    file.replaceWithData (data.getData(), data.getSize());
    file.create(); // replaceWithData deletes the file for no bytes
    return file;
}

juce::File LocalObjectStore::put (const juce::String& bucket, const juce::String& key, const juce::String& text)
{
    return put (bucket, key, juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()));
}

juce::File LocalObjectStore::putSigned (const juce::String& bucket, const juce::String& key, const juce::MemoryBlock& data,
                                        const CodeSigner& signer)
{
    // The signature is written first, so the object never appears without its .sig file. A failed
    // sign writes an empty .sig.
    put (bucket, key + ".sig", signer.sign (data));
    return put (bucket, key, data);
}

bool LocalObjectStore::publishBuiltPlugIn()
{
    // The key joins the build's version macro into the path at compile time.
    const juce::String key = "plugin/" SV_PUBLISHED_PLUGIN_VERSION "/pc/SonvellaLib.vst3";
    const auto published = juce::File (paths::publishedStore()).getChildFile (SV_RELEASE_BUCKET);
    juce::MemoryBlock archive, signature;

    // Both files must load; if either is missing, nothing is published.
    if (! published.getChildFile (key).loadFileAsData (archive)
        || ! published.getChildFile (key + ".sig").loadFileAsData (signature))
        return false;

    put (SV_RELEASE_BUCKET, key, archive);
    put (SV_RELEASE_BUCKET, key + ".sig", signature);
    return true;
}

void LocalObjectStore::setBehaviour (const juce::String& bucket, const juce::String& key, const juce::String& behaviour)
{
    // Written beside the object as key.behaviour; the object's own bytes stay unchanged.
    folder.getChildFile (bucket).getChildFile (key + ".behaviour").replaceWithText (behaviour);
}

juce::MemoryBlock LocalObjectStore::zipOfBundle (const juce::File& bundle)
{
    juce::ZipFile::Builder builder;

    // Entry names start with the bundle's own folder name, so Contents/x in Foo.vst3 becomes
    // Foo.vst3/Contents/x and unpacking recreates the bundle folder. Compression level is 1.
    for (const auto& file : bundle.findChildFiles (juce::File::findFiles, true))
        builder.addFile (file, 1, bundle.getFileName() + "/" + file.getRelativePathFrom (bundle));

    juce::MemoryOutputStream out;
    builder.writeToStream (out, nullptr);
    return out.getMemoryBlock();
}
} // namespace sv::test
