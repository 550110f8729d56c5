# Sanitizer builds (clang). ZENTRILE_SANITIZERS holds the -fsanitize list for
# every target of the build, for example "address,undefined" or "thread".
# Findings abort the program, so a test that trips a check fails.
#
# In an AddressSanitizer build the fuzz targets come out of the same build
# directory (see zentrile_instrument_for_fuzzing).

set(ZENTRILE_SANITIZERS "" CACHE STRING "Sanitizers for every target (-fsanitize=...), empty for none")

# LLVM's clang, which brings libFuzzer; Apple's clang does not.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    option(ZENTRILE_BUILD_FUZZERS "Build the libFuzzer targets" ON)
else()
    set(ZENTRILE_BUILD_FUZZERS OFF)
endif()

if(ZENTRILE_SANITIZERS)
    add_compile_options(-fsanitize=${ZENTRILE_SANITIZERS} -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_link_options(-fsanitize=${ZENTRILE_SANITIZERS})
endif()

# libFuzzer's coverage instrumentation for the plug-in's own sources in the
# shared code, for the framework's ValueTree reader, which a saved state
# reaches, and for its audio-file readers, which the host's reading reaches:
# the fuzz targets see which paths an input takes through them. The rest of
# the framework stays uninstrumented, which keeps the build quicker.
# Only in an AddressSanitizer build, whose runtime serves the coverage
# callbacks in the executables that are not fuzz targets. Call it once every
# source of the shared code is known.
function(zentrile_instrument_for_fuzzing)
    if(NOT ZENTRILE_BUILD_FUZZERS OR NOT ZENTRILE_SANITIZERS MATCHES "address")
        return()
    endif()
    get_target_property(sources Zentrile SOURCES)
    list(FILTER sources INCLUDE REGEX "^${CMAKE_SOURCE_DIR}/")
    set(audio_formats "${JUCE_MODULES_DIR}/juce_audio_formats/juce_audio_formats.cpp")
    list(APPEND sources "${JUCE_MODULES_DIR}/juce_data_structures/juce_data_structures.cpp" "${audio_formats}")
    set_property(SOURCE ${sources} TARGET_DIRECTORY Zentrile
        APPEND PROPERTY COMPILE_OPTIONS -fsanitize=fuzzer-no-link)
    # The framework's WAV reader turns channel-mask bits into its channel-type
    # enum (in the audio-basics module), a harmless conversion that the enum
    # check would report on every odd channel mask a fuzzed file holds.
    set_property(SOURCE "${audio_formats}" "${JUCE_MODULES_DIR}/juce_audio_basics/juce_audio_basics.cpp"
        TARGET_DIRECTORY Zentrile
        APPEND PROPERTY COMPILE_OPTIONS -fno-sanitize=enum)
endfunction()
