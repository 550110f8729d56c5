# Build-wide defaults: language level, build type and the switches for the
# optional executables.

set(CMAKE_CXX_STANDARD 17)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
    set(CMAKE_BUILD_TYPE Release CACHE STRING "Build type" FORCE)
endif()

# The pieces that only Linux builds: the Audio Unit stand-in and what needs
# it, LV2, and what Debian's JUCE asks of its users. On macOS the plug-in
# itself is the Audio Unit.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    set(ZENTRILE_LINUX ON)
else()
    set(ZENTRILE_LINUX OFF)
endif()

# The tests and the benchmarks are built and run on Linux; a macOS build makes
# the plug-in alone unless they are asked for (they then need GoogleTest and
# Google Benchmark built for the architectures of the build).
option(ZENTRILE_BUILD_TESTS "Build the unit tests" ${ZENTRILE_LINUX})
option(ZENTRILE_BUILD_BENCHMARKS "Build the benchmarks" ${ZENTRILE_LINUX})

