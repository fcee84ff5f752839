# Warnings for our own code only; JUCE's sources keep their own settings.
add_library(sv_warnings INTERFACE)
target_compile_options(sv_warnings INTERFACE -Wall -Wextra -Wno-unused-parameter)
