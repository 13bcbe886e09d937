# Warnings for our own code only; JUCE's sources are compiled in cantiflora-juce without them.
add_library(cantiflora-warnings INTERFACE)
target_compile_options(cantiflora-warnings INTERFACE
    -Wall -Wextra -Wshadow -Wconversion -Wsign-conversion -Wnon-virtual-dtor
    -Woverloaded-virtual -Wno-missing-field-initializers)
if(CANTIFLORA_WERROR)
    target_compile_options(cantiflora-warnings INTERFACE -Werror)
endif()
