# Boost.Interprocess (the relay's segment) is header-only. A cross build takes
# Debian's Boost headers through a folder of their own, so that the rest of
# the build machine's /usr/include stays out of the Windows build.
if(CMAKE_CROSSCOMPILING AND NOT Boost_INCLUDE_DIR)
    set(sv_boost_headers "${CMAKE_BINARY_DIR}/boost-headers")
    file(MAKE_DIRECTORY "${sv_boost_headers}")
    file(CREATE_LINK /usr/include/boost "${sv_boost_headers}/boost" SYMBOLIC)
    set(Boost_INCLUDE_DIR "${sv_boost_headers}" CACHE PATH "Boost headers" FORCE)
endif()
find_package(Boost REQUIRED)
