# The plug-in target. `Zentrile` itself is the shared-code static library that
# every plug-in format, the Audio Unit stand-in, the tests and the benchmarks
# link, so all of them run exactly the same code.
#
# The formats: on macOS the Audio Unit, VST3 and the standalone application;
# on Linux VST3, LV2 and the standalone application. The Audio Unit's codes
# (manufacturer Brwk, subtype Zntr, an effect) and its factory exports
# ZentrileAUFactory and JuceAUFactory are set here for both: the stand-in on
# Linux serves the same entry points.

if(APPLE)
    set(plugin_formats AU VST3 Standalone)
    set(lv2_arguments)
else()
    set(plugin_formats VST3 LV2 Standalone)
    set(lv2_arguments LV2URI "https://brindlewick.invalid/plugins/zentrile")
endif()

juce_add_plugin(Zentrile
    PRODUCT_NAME "Zentrile"
    COMPANY_NAME "Brindlewick"
    BUNDLE_ID "com.brindlewick.zentrile"
    PLUGIN_MANUFACTURER_CODE Brwk
    PLUGIN_CODE Zntr
    AU_MAIN_TYPE kAudioUnitType_Effect
    AU_EXPORT_PREFIX ZentrileAU
    VERSION ${PROJECT_VERSION}
    FORMATS ${plugin_formats}
    ${lv2_arguments}
    IS_SYNTH FALSE
    NEEDS_MIDI_INPUT FALSE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS FALSE
    COPY_PLUGIN_AFTER_BUILD FALSE)

target_compile_definitions(Zentrile
    PUBLIC
        JUCE_MODAL_LOOPS_PERMITTED=1
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=0
        JUCE_VST3_CAN_REPLACE_VST2=0
        JUCE_DISPLAY_SPLASH_SCREEN=0)

target_include_directories(Zentrile PUBLIC "${CMAKE_SOURCE_DIR}")

target_link_libraries(Zentrile
    PRIVATE
        juce::juce_audio_utils
        juce::juce_dsp
    PUBLIC
        nlohmann_json::nlohmann_json
        juce::juce_recommended_config_flags
        juce::juce_recommended_warning_flags)

# What Debian's JUCE needs on Linux. Its settings check sets the LV2 URI to the
# plug-in's name wherever the LV2 wrapper's own definitions are not seen, so
# the shared code is given the URI too. Its framework comes without the FLAC
# and Ogg Vorbis sources and without its bundled image codecs and zlib: those
# two audio codecs are switched off and the system's image codecs and zlib
# linked instead.
if(ZENTRILE_LINUX)
    target_compile_definitions(Zentrile
        PUBLIC
            JucePlugin_LV2URI="https://brindlewick.invalid/plugins/zentrile"
            JUCE_USE_FLAC=0
            JUCE_USE_OGGVORBIS=0)
    target_link_libraries(Zentrile PUBLIC PkgConfig::ZentrileImageCodecs)
endif()

# Consumers other than the plug-in formats (tests, benchmarks, the Audio Unit
# stand-in, command-line tools) take the shared code's include paths and
# definitions, so that its headers compile there exactly as in the plug-in.
function(zentrile_use_shared_code target)
    target_link_libraries(${target} PRIVATE Zentrile)
    target_include_directories(${target} PRIVATE
        $<TARGET_PROPERTY:Zentrile,INCLUDE_DIRECTORIES>)
    target_compile_definitions(${target} PRIVATE
        $<TARGET_PROPERTY:Zentrile,COMPILE_DEFINITIONS>)
endfunction()

# A sanitizer build is for the tests and the fuzz targets: it leaves the
# plug-in formats out of its default target.
if(ZENTRILE_SANITIZERS)
    foreach(target Zentrile_AU Zentrile_VST3 Zentrile_LV2 Zentrile_Standalone juce_lv2_helper)
        if(TARGET ${target})
            set_target_properties(${target} PROPERTIES EXCLUDE_FROM_ALL ON)
        endif()
    endforeach()

    # The framework's modules that no test spends its time in are compiled
    # without optimisation there: instrumented and optimised, the largest of
    # them took four times as long to compile. They are checked all the same.
    # Drawing, buffers, filters, strings and the ValueTree reader keep the
    # optimisation, as the tests and the fuzz targets run through them.
    foreach(module juce_gui_basics juce_gui_extra juce_audio_processors juce_audio_devices juce_audio_utils juce_events)
        set_property(SOURCE "${JUCE_MODULES_DIR}/${module}/${module}.cpp" TARGET_DIRECTORY Zentrile
            APPEND PROPERTY COMPILE_OPTIONS -O0)
    endforeach()
endif()
