# Tests and benchmarks are on by default; a plain product build can turn them off.
option(SV_BUILD_TESTS "Build the test executables" ON)
option(SV_BUILD_BENCHMARKS "Build the benchmarks" ON)

if(SV_BUILD_TESTS)
    enable_testing()
    include(GoogleTest)
    if(WIN32)
        # Debian ships GoogleTest's sources (package googletest): the cross
        # build compiles them with MinGW.
        set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
        add_subdirectory(/usr/src/googletest "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL)
    else()
        find_package(GTest REQUIRED)
        pkg_check_modules(SV_X11 REQUIRED IMPORTED_TARGET x11)
    endif()
endif()

# Every test process, and every listing of an executable's tests, runs
# through this launcher: an X display of its own, and a check that nothing
# it started outlives it. The cross build's tests run under its emulator
# (Wine) on the display of the Windows stage.
if(CMAKE_CROSSCOMPILING)
    set(SV_TEST_LAUNCHER ${CMAKE_CROSSCOMPILING_EMULATOR})
else()
    set(SV_TEST_LAUNCHER bash "${PROJECT_SOURCE_DIR}/tests/support/own-display.sh")
endif()

# Lists an executable's tests when CTest runs, each with a 300 s time-out.
# FILTER: a GoogleTest filter of the tests to list; LOCK: a CTest resource
# lock they take; PROPERTIES: more test properties.
function(sv_discover_tests target)
    cmake_parse_arguments(ARG "" "FILTER;LOCK;DISCOVERY_TIMEOUT" "PROPERTIES" ${ARGN})
    # GoogleTest's discovery runs the listing and the tests through the
    # target's emulator, on native builds too.
    set_target_properties(${target} PROPERTIES CROSSCOMPILING_EMULATOR "${SV_TEST_LAUNCHER}")
    set(options DISCOVERY_MODE PRE_TEST)
    if(ARG_FILTER)
        list(APPEND options TEST_FILTER "${ARG_FILTER}")
    endif()
    if(ARG_DISCOVERY_TIMEOUT)
        list(APPEND options DISCOVERY_TIMEOUT ${ARG_DISCOVERY_TIMEOUT})
    else()
        list(APPEND options DISCOVERY_TIMEOUT 60)
    endif()
    set(properties TIMEOUT 300 ${ARG_PROPERTIES})
    if(ARG_LOCK)
        list(APPEND properties RESOURCE_LOCK ${ARG_LOCK})
    endif()
    gtest_discover_tests(${target} ${options} PROPERTIES ${properties})
endfunction()

# One test executable per subsystem, each with the shared JUCE-aware main.
# Tests are listed when CTest runs, not at build time.
# LOCKED_SUITES: a GoogleTest filter of suites that run one at a time with
# every other test holding the lock named by LOCK.
function(sv_add_test_executable name)
    cmake_parse_arguments(ARG "" "LOCKED_SUITES;LOCK" "SOURCES;LIBRARIES;PROPERTIES" ${ARGN})
    add_executable(${name}
        ${ARG_SOURCES}
        "${PROJECT_SOURCE_DIR}/tests/support/JuceTestMain.cpp"
        "${PROJECT_SOURCE_DIR}/tests/support/TestEnvironment.cpp"
        "${PROJECT_SOURCE_DIR}/tests/support/TestEnvironment.h")
    target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}")
    target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES} GTest::gtest GTest::gmock PkgConfig::SV_X11 sv_warnings)
    if(ARG_LOCKED_SUITES)
        sv_discover_tests(${name} FILTER "-${ARG_LOCKED_SUITES}" PROPERTIES ${ARG_PROPERTIES})
        sv_discover_tests(${name} FILTER "${ARG_LOCKED_SUITES}" LOCK ${ARG_LOCK} PROPERTIES ${ARG_PROPERTIES})
    else()
        sv_discover_tests(${name} PROPERTIES ${ARG_PROPERTIES})
    endif()
endfunction()

# The bundle folder of a plug-in target's VST3 build, for compile definitions.
function(sv_vst3_bundle_path out_var plugin_target)
    set(${out_var} "$<TARGET_GENEX_EVAL:${plugin_target}_VST3,$<TARGET_PROPERTY:${plugin_target}_VST3,JUCE_PLUGIN_ARTEFACT_FILE>>" PARENT_SCOPE)
endfunction()

# Lets tests/support/AllocationCounter see the C allocations of everything
# linked statically into the test executable, not only operator new.
function(sv_count_allocations target)
    target_link_options(${target} PRIVATE
        "LINKER:--wrap=malloc" "LINKER:--wrap=calloc" "LINKER:--wrap=realloc")
endfunction()
