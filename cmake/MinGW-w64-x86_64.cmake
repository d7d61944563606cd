# Cross-compiles for 64-bit Windows with Debian's MinGW-w64, posix thread model (JUCE needs
# std::mutex and std::thread, which the win32 thread model lacks).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ROZ_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ROZ_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ROZ_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${ROZ_MINGW_TRIPLE}-windres)
set(CMAKE_AR ${ROZ_MINGW_TRIPLE}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${ROZ_MINGW_TRIPLE}-gcc-ranlib-posix CACHE FILEPATH "")
set(CMAKE_OBJCOPY ${ROZ_MINGW_TRIPLE}-objcopy CACHE FILEPATH "")

# The MinGW sysroot, and the folder into which scripts/windows-deps.sh installs libpng and
# libjpeg-turbo built for MinGW.
set(CMAKE_FIND_ROOT_PATH /usr/${ROZ_MINGW_TRIPLE})
if(ROZ_MINGW_PREFIX)
    list(APPEND CMAKE_FIND_ROOT_PATH ${ROZ_MINGW_PREFIX})
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The DLL needs no MinGW runtime DLL beside it: the GCC runtime, the C++ library and winpthreads
# are linked in (-static also picks the static zlib over its DLL).
set(_roz_static_runtime "-static-libgcc -static-libstdc++ -static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${_roz_static_runtime}")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "${_roz_static_runtime}")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${_roz_static_runtime}")
