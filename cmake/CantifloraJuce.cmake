# JUCE's modules compiled once per build type into one static library, cantiflora-juce. Our code
# sees them through one of two views, each an include folder of links to the module folders it
# holds, so that a module outside a view is not even found:
#   cantiflora-juce-audio  the modules without graphics (core, events, data structures, audio
#                          basics, audio formats, dsp): the engine and the convolution see these;
#   cantiflora-juce-gui    every module: the processor, the window half, the formats and the tools.
# The plug-in client code of each format is compiled in that format's own target.
add_library(cantiflora-juce STATIC)

target_link_libraries(cantiflora-juce
    PRIVATE
        juce::juce_audio_basics
        juce::juce_audio_devices
        juce::juce_audio_formats
        juce::juce_audio_processors
        juce::juce_audio_utils
        juce::juce_core
        juce::juce_data_structures
        juce::juce_dsp
        juce::juce_events
        juce::juce_graphics
        juce::juce_gui_basics
        juce::juce_gui_extra
        juce::juce_opengl
        cantiflora-without-ubsan
    PUBLIC
        juce::juce_recommended_config_flags
        PkgConfig::CANTIFLORA_SYSTEM_LIBS
        Threads::Threads
        ${CMAKE_DL_LIBS})

target_compile_definitions(cantiflora-juce
    PUBLIC
        JUCE_STANDALONE_APPLICATION=0
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_REPORT_APP_USAGE=0
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=1
        JUCE_LOAD_CURL_SYMBOLS_LAZILY=1
        JUCE_USE_OGGVORBIS=1
        JUCE_USE_FLAC=1
        JUCE_USE_MP3AUDIOFORMAT=0
        JUCE_PLUGINHOST_VST=0
        JUCE_PLUGINHOST_VST3=0
        JUCE_PLUGINHOST_LADSPA=0
        JUCE_PLUGINHOST_LV2=0
        JUCE_USE_XRANDR=1
        JUCE_USE_XINERAMA=1
        JUCE_USE_XCURSOR=1
        JUCE_ALSA=1
        JUCE_JACK=0
        JUCE_MODAL_LOOPS_PERMITTED=0
        JUCE_INCLUDE_ZLIB_CODE=0
        JUCE_INCLUDE_PNGLIB_CODE=0
        JUCE_INCLUDE_JPEGLIB_CODE=0
        JUCE_INCLUDE_FLAC_CODE=0
        JUCE_INCLUDE_OGGVORBIS_CODE=0
        JUCE_SILENCE_XCODE_15_LINKER_WARNING=1
    # What JUCE's module targets define for the library (LINUX, NDEBUG ...) without the modules'
    # availability, which each view declares for its own modules.
    INTERFACE
        $<FILTER:$<TARGET_PROPERTY:cantiflora-juce,COMPILE_DEFINITIONS>,EXCLUDE,^JUCE_MODULE_AVAILABLE_>
        JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1)

# JUCE's leak detector counts the objects of every class that declares it and reports, when the
# library is unloaded, those still alive; JUCE_LOG_ASSERTIONS writes its reports (and every other
# assertion) to stderr in an optimised build too. The class layouts change, so all code of the
# build gets the definitions.
if(CANTIFLORA_LEAK_CHECK)
    target_compile_definitions(cantiflora-juce PUBLIC JUCE_CHECK_MEMORY_LEAKS=1 JUCE_LOG_ASSERTIONS=1)
endif()

get_target_property(CANTIFLORA_JUCE_MODULE_DIR juce::juce_core INTERFACE_INCLUDE_DIRECTORIES)

# The standalone application offers JACK beside ALSA. JUCE_JACK=0 above keeps the rest of the code
# unchanged; only the device module is compiled with JACK, which loads libjack when the JACK device
# type first looks for a server, so the plug-ins neither link nor load it.
set_source_files_properties("${CANTIFLORA_JUCE_MODULE_DIR}/juce_audio_devices/juce_audio_devices.cpp"
    TARGET_DIRECTORY cantiflora-juce
    PROPERTIES COMPILE_OPTIONS "-UJUCE_JACK;-DJUCE_JACK=1;-DJUCE_JACK_CLIENT_NAME=\"Cantiflora\"")

# JUCE's own sources are not ours to lint.
set_target_properties(cantiflora-juce PROPERTIES CXX_CLANG_TIDY "")

# The modules of the non-graphical view, and those that only the full view adds (the plug-in client
# is not compiled here, but the VST2 target includes its sources).
set(CANTIFLORA_JUCE_AUDIO_MODULES
    juce_core juce_events juce_data_structures juce_audio_basics juce_audio_formats juce_dsp)
set(CANTIFLORA_JUCE_GUI_MODULES
    juce_graphics juce_gui_basics juce_gui_extra juce_audio_processors juce_audio_devices juce_audio_utils
    juce_opengl juce_audio_plugin_client)

# cantiflora_juce_view(<target> <modules...>): an interface target whose include folder holds links
# to exactly these modules and which declares the compiled ones available.
function(cantiflora_juce_view target)
    set(view_dir "${CMAKE_BINARY_DIR}/juce-views/${target}")
    file(MAKE_DIRECTORY "${view_dir}")
    add_library(${target} INTERFACE)
    foreach(module IN LISTS ARGN)
        file(CREATE_LINK "${CANTIFLORA_JUCE_MODULE_DIR}/${module}" "${view_dir}/${module}" SYMBOLIC)
        # The plug-in client is only included by the format targets, not compiled into the library.
        if(NOT module STREQUAL "juce_audio_plugin_client")
            target_compile_definitions(${target} INTERFACE JUCE_MODULE_AVAILABLE_${module}=1)
        endif()
    endforeach()
    target_include_directories(${target} SYSTEM INTERFACE "${view_dir}")
    target_link_libraries(${target} INTERFACE cantiflora-juce)
endfunction()

cantiflora_juce_view(cantiflora-juce-audio ${CANTIFLORA_JUCE_AUDIO_MODULES})
# Each module is reached through one folder only: the full view adds the graphical modules beside
# the audio view instead of repeating it.
cantiflora_juce_view(cantiflora-juce-gui ${CANTIFLORA_JUCE_GUI_MODULES})
target_link_libraries(cantiflora-juce-gui INTERFACE cantiflora-juce-audio)
