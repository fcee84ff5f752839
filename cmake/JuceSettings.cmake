# JUCE from Debian's packages, and the one configuration every JUCE-compiling
# target of this project shares.
find_package(JUCE CONFIG REQUIRED)

# Settings that must agree between JUCE's modules and everything compiled
# against their headers.
add_library(sv_juce_settings INTERFACE)
target_compile_definitions(sv_juce_settings INTERFACE
    JUCE_WEB_BROWSER=0
    JUCE_USE_FLAC=0            # Debian strips the bundled codecs
    JUCE_USE_OGGVORBIS=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_MODAL_LOOPS_PERMITTED=1
    JUCE_SILENCE_XCODE_15_LINKER_WARNING=1)


# What the JUCE modules link besides themselves. Linux: curl, JACK and ALSA,
# and the system's PNG and JPEG libraries (Debian's JUCE uses those instead
# of its bundled copies). Windows (the MinGW cross build): the same PNG and
# JPEG libraries built for MinGW from Debian's source packages by
# scripts/mingw-image-libs.sh into SV_MINGW_IMAGE_LIBS, and MinGW's zlib.
add_library(sv_juce_system_libraries INTERFACE)
if(WIN32)
    set(SV_MINGW_IMAGE_LIBS "" CACHE PATH "Prefix holding libpng and libjpeg built for MinGW")
    if(NOT EXISTS "${SV_MINGW_IMAGE_LIBS}/lib/libpng.a" OR NOT EXISTS "${SV_MINGW_IMAGE_LIBS}/lib/libjpeg.a")
        message(FATAL_ERROR "SV_MINGW_IMAGE_LIBS must name the prefix made by scripts/mingw-image-libs.sh")
    endif()
    target_include_directories(sv_juce_system_libraries INTERFACE "${SV_MINGW_IMAGE_LIBS}/include")
    target_link_libraries(sv_juce_system_libraries INTERFACE
        "${SV_MINGW_IMAGE_LIBS}/lib/libpng.a"
        "${SV_MINGW_IMAGE_LIBS}/lib/libjpeg.a"
        # Static: the programs and plug-ins then need no zlib DLL beside them.
        "/usr/${SV_MINGW_TRIPLE}/lib/libz.a")
    # MinGW's own runtime (libstdc++, libgcc, winpthread) is linked in too,
    # for the same reason.
    target_link_options(sv_juce_system_libraries INTERFACE -static)
else()
    target_compile_definitions(sv_juce_settings INTERFACE JUCE_USE_CURL=1 JUCE_JACK=1 JUCE_ALSA=1)
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(SV_CURL REQUIRED IMPORTED_TARGET libcurl)
    target_link_libraries(sv_juce_system_libraries INTERFACE
        PkgConfig::SV_CURL
        juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
endif()
target_link_libraries(sv_juce_settings INTERFACE sv_juce_system_libraries)

# Optimisation and debug information of JUCE and everything built on it:
# JUCE's recommendation (Debug -g -O0, Release -O3), with two exceptions
# that make the test builds quicker. With SV_QUICK_OPTIMISATION a Release
# build is optimised with -O1: JUCE's modules compile in little more than
# half the time of -O3, which suits a build that only serves tests (the
# Windows stage's cross build, scripts/run-windows-tests.sh), not one that
# ships. With SV_DEBUG_LINES_ONLY a Debug build keeps line tables only (-g1):
# enough for sanitizer reports and backtraces, and full debug information
# makes every object several times heavier.
option(SV_QUICK_OPTIMISATION "Release builds are optimised with -O1 (a build that only serves tests)" OFF)
option(SV_DEBUG_LINES_ONLY "Debug builds keep line tables only (-g1)" OFF)
if(SV_QUICK_OPTIMISATION)
    set(sv_release_optimisation -O1)
else()
    set(sv_release_optimisation -O3)
endif()
if(SV_DEBUG_LINES_ONLY)
    set(sv_debug_info -g1)
else()
    set(sv_debug_info -g)
endif()
add_library(sv_config_flags INTERFACE)
target_compile_options(sv_config_flags INTERFACE
    "$<$<CONFIG:Debug>:${sv_debug_info};-O0>"
    $<$<CONFIG:Release>:${sv_release_optimisation}>)

# The JUCE modules for every program (host, tests, stand-ins), compiled once.
# Consumers link this library instead of the juce:: module targets, so the
# module sources are not compiled again for each of them.
add_library(sv_juce_app STATIC)
target_link_libraries(sv_juce_app
    PRIVATE
        juce::juce_audio_utils
        juce::juce_audio_processors
        juce::juce_audio_devices
        juce::juce_audio_formats
        juce::juce_gui_extra
    PUBLIC
        sv_juce_settings
        sv_config_flags)
target_compile_definitions(sv_juce_app
    PUBLIC
        JUCE_PLUGINHOST_VST3=1
        JUCE_STANDALONE_APPLICATION=1
    INTERFACE
        $<TARGET_PROPERTY:sv_juce_app,COMPILE_DEFINITIONS>)
target_include_directories(sv_juce_app
    INTERFACE
        $<TARGET_PROPERTY:sv_juce_app,INCLUDE_DIRECTORIES>)
set_target_properties(sv_juce_app PROPERTIES POSITION_INDEPENDENT_CODE TRUE)

# Gives a plug-in's shared-code target our settings. The plug-in compiles its
# own copy of JUCE (its wrapper code differs from a program's).
function(sv_configure_plugin target)
    target_link_libraries(${target} PUBLIC sv_juce_settings)
    target_compile_definitions(${target} PUBLIC JUCE_VST3_CAN_REPLACE_VST2=0)
endfunction()
