# Warnings for our own code only; JUCE's sources are compiled in cantiflora-juce without them.
add_library(cantiflora-warnings INTERFACE)
target_compile_options(cantiflora-warnings INTERFACE
    -Wall -Wextra -Wshadow -Wconversion -Wsign-conversion -Wno-missing-field-initializers
    $<$<COMPILE_LANGUAGE:CXX>:-Wnon-virtual-dtor -Woverloaded-virtual>)
if(CANTIFLORA_WERROR)
    target_compile_options(cantiflora-warnings INTERFACE -Werror)
endif()
