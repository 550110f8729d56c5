# A macOS x86-64 target for configuring the project on Linux: LLVM's clang
# with an Apple target triple. There is no Apple linker and no SDK here, so
# CMake's compiler checks make static libraries instead of programs. Good for
# configuring and for compiling code that needs no system header, not for
# building the plug-in.

set(CMAKE_SYSTEM_NAME Darwin)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER clang-14)
set(CMAKE_CXX_COMPILER clang++-14)
set(CMAKE_ASM_COMPILER clang-14)
foreach(language C CXX ASM)
    set(CMAKE_${language}_COMPILER_TARGET x86_64-apple-macos10.13)
endforeach()
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
