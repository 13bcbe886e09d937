# JUCE's modules compiled once per build type into one static library. Everything of ours links it;
# the plug-in client code of each format is compiled in that format's own target.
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
    INTERFACE
        $<TARGET_PROPERTY:cantiflora-juce,COMPILE_DEFINITIONS>)

set(CANTIFLORA_JUCE_MODULES
    juce_audio_basics juce_audio_devices juce_audio_formats juce_audio_processors juce_audio_utils juce_core
    juce_data_structures juce_dsp juce_events juce_graphics juce_gui_basics juce_gui_extra juce_opengl)
foreach(module IN LISTS CANTIFLORA_JUCE_MODULES)
    target_compile_definitions(cantiflora-juce INTERFACE JUCE_MODULE_AVAILABLE_${module}=1)
endforeach()
target_compile_definitions(cantiflora-juce INTERFACE JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1)

get_target_property(CANTIFLORA_JUCE_MODULE_DIR juce::juce_core INTERFACE_INCLUDE_DIRECTORIES)
target_include_directories(cantiflora-juce SYSTEM INTERFACE ${CANTIFLORA_JUCE_MODULE_DIR})

# JUCE's own sources are not ours to lint.
set_target_properties(cantiflora-juce PROPERTIES CXX_CLANG_TIDY "")
