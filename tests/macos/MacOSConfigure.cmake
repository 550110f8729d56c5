# Configures the whole project for macOS x86-64 on Linux and checks what the
# Apple branch of the build makes of it: the Audio Unit, VST3 and standalone
# targets with the Audio Unit's codes and factory prefix, none of the Linux
# pieces (the stand-in library and what needs it, LV2, Debian's codec
# switches and system codecs, GNU linker options), the deployment target and
# architecture, and the Mach-O variant of the resource assembly.
#
#   cmake -DSOURCE_DIR=... -DWORK_DIR=... -DGENERATOR=... -DJUCE_DIR=...
#         -Dnlohmann_json_DIR=... -DGTest_DIR=... -P MacOSConfigure.cmake
#
# The packages are this machine's (their CMake files say where they are; a
# macOS target does not search Debian's multiarch folders). JUCE looks up
# each system framework it links with find_library, so empty framework
# folders stand in for the SDK's. The tests are switched on, so that their
# Linux-only parts are checked too.

cmake_minimum_required(VERSION 3.22)

foreach(variable SOURCE_DIR WORK_DIR GENERATOR JUCE_DIR nlohmann_json_DIR GTest_DIR)
    if(NOT DEFINED ${variable})
        message(FATAL_ERROR "${variable} is not set")
    endif()
endforeach()

set(build_dir "${WORK_DIR}/build")
set(framework_dir "${WORK_DIR}/Frameworks")
file(REMOVE_RECURSE "${build_dir}")
foreach(framework Accelerate AudioToolbox AudioUnit AVFoundation AVKit Cocoa CoreAudio CoreAudioKit
        CoreMedia CoreMIDI DiscRecording Foundation ImageIO IOKit OpenGL QuartzCore WebKit)
    file(MAKE_DIRECTORY "${framework_dir}/${framework}.framework")
endforeach()

# Ask CMake's file interface for the code model of the configured project.
file(WRITE "${build_dir}/.cmake/api/v1/query/codemodel-v2" "")
execute_process(
    COMMAND "${CMAKE_COMMAND}" -S "${SOURCE_DIR}" -B "${build_dir}" -G "${GENERATOR}"
        "-DCMAKE_TOOLCHAIN_FILE=${CMAKE_CURRENT_LIST_DIR}/MacOSToolchain.cmake"
        "-DCMAKE_FRAMEWORK_PATH=${framework_dir}"
        -DCMAKE_BUILD_TYPE=Release
        -DZENTRILE_BUILD_TESTS=ON
        "-DJUCE_DIR=${JUCE_DIR}"
        "-Dnlohmann_json_DIR=${nlohmann_json_DIR}"
        "-DGTest_DIR=${GTest_DIR}"
    RESULT_VARIABLE result
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "The macOS configure run failed:\n${output}")
endif()

set(failures "")
macro(fail text)
    string(APPEND failures "  ${text}\n")
endmacro()

set(reply_dir "${build_dir}/.cmake/api/v1/reply")
file(GLOB index_file "${reply_dir}/index-*.json")
file(READ "${index_file}" index)
string(JSON codemodel_file GET "${index}" reply codemodel-v2 jsonFile)
file(READ "${reply_dir}/${codemodel_file}" codemodel)
string(JSON targets GET "${codemodel}" configurations 0 targets)
string(JSON target_count LENGTH "${targets}")
math(EXPR last_target "${target_count} - 1")
set(target_names "")
foreach(index RANGE ${last_target})
    string(JSON name GET "${targets}" ${index} name)
    string(JSON json_file GET "${targets}" ${index} jsonFile)
    list(APPEND target_names "${name}")
    set(target_file_${name} "${reply_dir}/${json_file}")
endforeach()

foreach(target Zentrile Zentrile_AU Zentrile_VST3 Zentrile_Standalone ZentrileBinaryData ZentrileTests zentrile-demo-clip)
    if(NOT target IN_LIST target_names)
        fail("target ${target} is missing")
    endif()
endforeach()
foreach(target Zentrile_LV2 juce_lv2_helper ZentrileAU ZentrileAUCore zentrile-host ZentrileFormatTests)
    if(target IN_LIST target_names)
        fail("target ${target} is Linux's and should not be there")
    endif()
endforeach()

# The shared code's definitions and flags, from its C++ compile group.
file(READ "${target_file_Zentrile}" shared_code)
string(JSON group_count LENGTH "${shared_code}" compileGroups)
math(EXPR last_group "${group_count} - 1")
set(defines "")
set(flags "")
foreach(group RANGE ${last_group})
    string(JSON language GET "${shared_code}" compileGroups ${group} language)
    if(language STREQUAL "CXX")
        string(JSON define_count LENGTH "${shared_code}" compileGroups ${group} defines)
        math(EXPR last_define "${define_count} - 1")
        foreach(define RANGE ${last_define})
            string(JSON text GET "${shared_code}" compileGroups ${group} defines ${define} define)
            list(APPEND defines "${text}")
        endforeach()
        string(JSON flags GET "${shared_code}" compileGroups ${group} compileCommandFragments 0 fragment)
        break()
    endif()
endforeach()

foreach(define
        JucePlugin_Build_AU=1 JucePlugin_Build_VST3=1 JucePlugin_Build_Standalone=1 JucePlugin_Build_LV2=0
        JucePlugin_ManufacturerCode=0x4272776b JucePlugin_PluginCode=0x5a6e7472
        "JucePlugin_AUMainType='aufx'" JucePlugin_AUSubType=JucePlugin_PluginCode
        JucePlugin_AUExportPrefix=ZentrileAU JucePlugin_IsSynth=0 JucePlugin_WantsMidiInput=0)
    if(NOT define IN_LIST defines)
        fail("the shared code lacks ${define}")
    endif()
endforeach()
foreach(define IN LISTS defines)
    if(define MATCHES "^(JUCE_USE_FLAC|JUCE_USE_OGGVORBIS|JucePlugin_LV2URI)=")
        fail("the shared code has Debian's ${define}")
    endif()
endforeach()
foreach(flag "-arch x86_64" "-mmacosx-version-min=10.13")
    string(FIND "${flags}" "${flag}" position)
    if(position EQUAL -1)
        fail("the shared code is not compiled with ${flag}: ${flags}")
    endif()
endforeach()

# No GNU linker options and no system image codecs in any link.
foreach(name IN LISTS target_names)
    file(READ "${target_file_${name}}" target)
    string(JSON fragment_count ERROR_VARIABLE no_link LENGTH "${target}" link commandFragments)
    if(no_link)
        continue()
    endif()
    math(EXPR last_fragment "${fragment_count} - 1")
    foreach(fragment RANGE ${last_fragment})
        string(JSON text GET "${target}" link commandFragments ${fragment} fragment)
        if(text MATCHES "-z,|--version-script|--no-undefined|png|jpeg")
            fail("${name} links with ${text}")
        endif()
    endforeach()
endforeach()

# The resource assembly in its Mach-O variant.
file(READ "${build_dir}/ZentrileBinaryData/BinaryDataBytes.S" assembly)
if(NOT assembly MATCHES "\\.section __TEXT,__const" OR NOT assembly MATCHES "\n_zentrile_resource_1:")
    fail("BinaryDataBytes.S is not the Mach-O variant")
endif()
if(assembly MATCHES "\\.type|\\.size|\\.rodata|GNU-stack")
    fail("BinaryDataBytes.S has ELF directives")
endif()

if(failures)
    message(FATAL_ERROR "The macOS configuration is not as expected:\n${failures}")
endif()
list(LENGTH target_names configured)
message(STATUS "macOS configuration checked: ${configured} targets")
