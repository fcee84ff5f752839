# Cross build for 64-bit Windows with Debian's MinGW-w64 (posix threads:
# JUCE and std::thread need them). Tests run through Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(SV_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${SV_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${SV_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${SV_MINGW_TRIPLE}-windres)

# Libraries and headers from the MinGW tree (and the prefixes added with
# CMAKE_PREFIX_PATH); programs such as juceaide from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${SV_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

find_program(SV_WINE wine)
if(SV_WINE)
    # Wine through a script that starts again a program Wine failed to start.
    set(CMAKE_CROSSCOMPILING_EMULATOR bash "${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run.sh")
endif()

# Debian's JUCE package: its native juceaide serves the cross build as it is.
if(NOT JUCE_DIR)
    file(GLOB SV_DEBIAN_JUCE_DIR LIST_DIRECTORIES TRUE /usr/lib/x86_64-linux-gnu/cmake/JUCE-*)
    set(JUCE_DIR "${SV_DEBIAN_JUCE_DIR}" CACHE PATH "Debian's JUCE CMake package")
endif()
