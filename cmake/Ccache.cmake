# The JUCE modules dominate build time; ccache makes rebuilds of them nearly free.
find_program(SV_CCACHE ccache)
if(SV_CCACHE)
    set(CMAKE_C_COMPILER_LAUNCHER "${SV_CCACHE}")
    set(CMAKE_CXX_COMPILER_LAUNCHER "${SV_CCACHE}")
endif()
