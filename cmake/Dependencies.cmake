# Everything the build takes from the system.

find_package(JUCE 7.0.5 CONFIG REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
find_package(PkgConfig REQUIRED)

# Debian's JUCE is built without its bundled image codecs and zlib.
pkg_check_modules(ZentrileImageCodecs REQUIRED IMPORTED_TARGET libpng libjpeg zlib)

if(ZENTRILE_BUILD_TESTS)
    find_package(GTest REQUIRED)
    include(GoogleTest)
endif()
if(ZENTRILE_BUILD_BENCHMARKS)
    find_package(benchmark REQUIRED)
endif()
