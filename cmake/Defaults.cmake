# Build-wide defaults: language level, build type and the switches for the
# optional executables.

set(CMAKE_CXX_STANDARD 17)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
    set(CMAKE_BUILD_TYPE Release CACHE STRING "Build type" FORCE)
endif()

option(ZENTRILE_BUILD_TESTS "Build the unit tests" ON)
option(ZENTRILE_BUILD_BENCHMARKS "Build the benchmarks" ON)
