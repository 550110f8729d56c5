# Sanitizer builds (clang). ZENTRILE_SANITIZERS holds the -fsanitize list for
# every target of the build, for example "address,undefined" or "thread".
# Findings abort the program, so a test that trips a check fails.
#
# In an AddressSanitizer build the fuzz targets come out of the same build
# directory: all code then carries libFuzzer's coverage instrumentation, whose
# callbacks the sanitizer runtime serves in the other executables.

set(ZENTRILE_SANITIZERS "" CACHE STRING "Sanitizers for every target (-fsanitize=...), empty for none")

if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    option(ZENTRILE_BUILD_FUZZERS "Build the libFuzzer targets" ON)
else()
    set(ZENTRILE_BUILD_FUZZERS OFF)
endif()

if(ZENTRILE_SANITIZERS)
    add_compile_options(-fsanitize=${ZENTRILE_SANITIZERS} -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_link_options(-fsanitize=${ZENTRILE_SANITIZERS})
    if(ZENTRILE_BUILD_FUZZERS AND ZENTRILE_SANITIZERS MATCHES "address")
        add_compile_options(-fsanitize=fuzzer-no-link)
    endif()
endif()
