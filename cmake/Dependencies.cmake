# Everything the build takes from the system.
#
# JUCE 7.0.5 is found as an installed CMake package: the distribution's on
# Debian, or JUCE's own installed with `cmake --install` (point
# CMAKE_PREFIX_PATH at its prefix).

find_package(JUCE 7.0.5 CONFIG REQUIRED)
find_package(nlohmann_json 3 REQUIRED)

# Debian's JUCE is built without its bundled image codecs and zlib; the
# system's are linked instead. JUCE on macOS compiles in its own.
if(ZENTRILE_LINUX)
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(ZentrileImageCodecs REQUIRED IMPORTED_TARGET libpng libjpeg zlib)
endif()

if(ZENTRILE_BUILD_TESTS)
    find_package(GTest REQUIRED)
    include(GoogleTest)
endif()
if(ZENTRILE_BUILD_BENCHMARKS)
    find_package(benchmark REQUIRED)
endif()
