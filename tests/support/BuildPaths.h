#pragma once

/** Where this build put what tests start or load, and the folders of the
    checkout that tests read. The values are defined in one source that the
    build generates (sv_build_paths_source in cmake/Testing.cmake), not on
    the compile lines of the tests: a clone in another folder then compiles
    the same lines, and the compiler cache serves it. Each build defines the
    ones that its tests use. */
namespace sv::test::paths
{
/** The checkout. */
const char* checkout();
/** The built host program. */
const char* sonvellaDaw();
/** The relay's VST3 bundle. */
const char* relayBundle();
/** The stand-in client plug-in's VST3 bundle. */
const char* standInBundle();
/** The console test peer (sv_peer). */
const char* peer();
/** The stand-in DAW (sv_daw). */
const char* daw();
/** The Python interpreter and the local object store's server script. */
const char* python();
const char* objectStoreScript();
/** The store folder that the build published the stand-in plug-in into. */
const char* publishedStore();
/** The private key that signs what the local object store publishes. */
const char* codeSigningKey();
/** The session script and ramp generator that Ardour runs. */
const char* ardourScripts();
/** The signature test's signed and unsigned samples (Windows). */
const char* signingSamples();

/** The checkout's resource folder, and the small resource folders of the toolkit's tests. */
const char* resources();
const char* componentDescriptions();
const char* inputTestResources();
const char* comboResources();
const char* layoutTestResources();
const char* widgetTestResources();
} // namespace sv::test::paths
