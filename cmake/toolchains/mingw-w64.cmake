# Cross-builds for 64-bit Windows with MinGW-w64, the posix flavour of its
# compilers (std::thread, std::mutex and std::async need it), everything
# linked statically: the program needs no DLL beside the system's own.
# GMP comes from TARNOVIK_WINDOWS_DEPS (tools/windows-gmp builds it there),
# found through its pkg-config files and nothing of the build machine's.
# Tests run under Wine (CMAKE_CROSSCOMPILING_EMULATOR) in a Wine prefix of
# the build's own, TARNOVIK_WINEPREFIX.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(tarnovik_mingw_host x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${tarnovik_mingw_host}-gcc-posix)
set(CMAKE_CXX_COMPILER ${tarnovik_mingw_host}-g++-posix)
set(CMAKE_RC_COMPILER ${tarnovik_mingw_host}-windres)

set(TARNOVIK_WINDOWS_DEPS "${CMAKE_BINARY_DIR}-deps" CACHE PATH
    "Where tools/windows-gmp installed GMP for MinGW-w64 (its gmp folder)")
set(TARNOVIK_WINEPREFIX "${CMAKE_BINARY_DIR}-wine" CACHE PATH
    "The Wine prefix the tests run in")
# The checks of project() build in folders of their own, where this file is
# read again: they are given the project's folders, not defaults of theirs.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TARNOVIK_WINDOWS_DEPS TARNOVIK_WINEPREFIX)

set(CMAKE_FIND_ROOT_PATH /usr/${tarnovik_mingw_host} "${TARNOVIK_WINDOWS_DEPS}/gmp")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config looks at GMP's files alone: the build machine's own .pc files
# describe Linux libraries.
set(ENV{PKG_CONFIG_LIBDIR} "${TARNOVIK_WINDOWS_DEPS}/gmp/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

# libstdc++, libgcc and winpthread linked in, not beside the program as DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

set(CMAKE_CROSSCOMPILING_EMULATOR
    env "WINEPREFIX=${TARNOVIK_WINEPREFIX}" "${CMAKE_CURRENT_LIST_DIR}/../../tools/windows-wine")
