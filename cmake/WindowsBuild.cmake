# Settings of the Windows build (configured with cmake/MinGW-w64-x86_64.cmake).
include_guard(GLOBAL)

# JUCE's VST 2.4 client is compiled against the FST headers alone: a folder of our own that holds
# only them, so that the MinGW compiler never sees the build machine's /usr/include.
set(_fst_dir /usr/include/pluginterfaces/fst)
set(_sdk_dir ${CMAKE_BINARY_DIR}/vst2-sdk)
file(MAKE_DIRECTORY ${_sdk_dir}/pluginterfaces/vst2.x)
foreach(_header aeffect.h aeffectx.h fst.h)
    if(NOT EXISTS ${_fst_dir}/${_header})
        message(FATAL_ERROR "${_fst_dir}/${_header} missing: install fst-dev")
    endif()
    file(CREATE_LINK ${_fst_dir}/${_header} ${_sdk_dir}/pluginterfaces/vst2.x/${_header} SYMBOLIC)
endforeach()
set(ROZ_VST2_SDK_PATH ${_sdk_dir} CACHE PATH "Folder holding pluginterfaces/vst2.x" FORCE)

# The moodycamel queue is header-only: its folder alone, for the same reason.
set(_queue_dir ${CMAKE_BINARY_DIR}/host-headers)
file(MAKE_DIRECTORY ${_queue_dir})
file(CREATE_LINK /usr/include/concurrentqueue ${_queue_dir}/concurrentqueue SYMBOLIC)
set(ROZ_CONCURRENTQUEUE_INCLUDE_DIR ${_queue_dir} CACHE PATH "Folder holding concurrentqueue/" FORCE)

# zlib linked statically: the DLL must not need zlib1.dll beside it.
find_library(ZLIB_LIBRARY NAMES libz.a REQUIRED)
