# SV_SANITIZE=address builds everything with AddressSanitizer and UBSan,
# SV_SANITIZE=thread with ThreadSanitizer. Applied globally so that JUCE,
# our libraries and the plug-ins loaded at run time agree.
set(SV_SANITIZE "" CACHE STRING "Sanitizer to build with: '', 'address' or 'thread'")

if(SV_SANITIZE STREQUAL "address")
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
elseif(SV_SANITIZE STREQUAL "thread")
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
elseif(NOT SV_SANITIZE STREQUAL "")
    message(FATAL_ERROR "Unknown SV_SANITIZE value '${SV_SANITIZE}'")
endif()

# Sanitized builds draw windows from heap images, not MIT-SHM ones. Neither
# sanitizer sees shmat: ThreadSanitizer gives a segment attached where other
# memory lay (a finished thread's) that memory's history and reports races
# that never happened, and AddressSanitizer cannot check bounds in it. On the
# heap, both track the image memory, so a real race or overrun in paint code
# is still reported. Every program and plug-in of such a build shares it.
if(NOT SV_SANITIZE STREQUAL "")
    add_compile_definitions(JUCE_USE_XSHM=0)
endif()
