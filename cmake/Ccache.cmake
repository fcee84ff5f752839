# The compiler cache, when ccache is installed. It hashes the paths inside
# the checkout relative to it, and not the build folder itself, so a clone
# in another folder (as CI makes) is served what this one compiled. Files
# that the build generates just before a compile (JUCE's headers of a
# plug-in, binary data) are taken as they are rather than refused as too
# new, and the inode cache keeps JUCE's headers from being hashed again for
# every source. __DATE__ and __TIME__ are ignored: only JUCE's
# Time::getCompilationDate reads them, and nothing here asks for it, so a
# rebuild need not compile juce_core again just because the clock moved.
find_program(SV_CCACHE ccache)
if(SV_CCACHE)
    set(sv_ccache_launcher
        "${CMAKE_COMMAND}" -E env
        "CCACHE_BASEDIR=${CMAKE_SOURCE_DIR}"
        CCACHE_NOHASHDIR=1
        CCACHE_INODECACHE=1
        CCACHE_SLOPPINESS=include_file_mtime,include_file_ctime,time_macros
        "${SV_CCACHE}")
    set(CMAKE_C_COMPILER_LAUNCHER ${sv_ccache_launcher})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${sv_ccache_launcher})
endif()
