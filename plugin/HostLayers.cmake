# The plug-in's own host layers: the AAX stand-in layer (plugin/aax) and the VST 2.4 identity layer
# (plugin/vst) that sits between the host and JUCE's VST wrapper.
#
# Including this file defines the object library `roz_aax_layer` and the function
# roz_add_host_layers(<juce_add_plugin target>). Included from plugin/CMakeLists.txt (after
# juce_add_plugin), it also puts both layers into the plug-in RozBassOverdrive.
include_guard(GLOBAL)

set(ROZ_HOST_LAYERS_DIR ${CMAKE_CURRENT_LIST_DIR})
get_filename_component(ROZ_HOST_LAYERS_ROOT ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)

# The AAX layer: effect description, AAX classes and the ACF entry points. An object library, so
# that every entry point lands in the module that links it. It needs createPluginFilter() from the
# module (or test) that links it.
add_library(roz_aax_layer OBJECT
    ${ROZ_HOST_LAYERS_DIR}/aax/AaxClasses.cpp
    ${ROZ_HOST_LAYERS_DIR}/aax/AaxDescription.cpp
    ${ROZ_HOST_LAYERS_DIR}/aax/AaxEntryPoints.cpp)
target_include_directories(roz_aax_layer PUBLIC ${ROZ_HOST_LAYERS_ROOT})
target_link_libraries(roz_aax_layer PUBLIC juce_modules roz_identity PRIVATE roz_warnings)

# Puts both layers into the plug-in's VST module:
# - JUCE's VST entry point is compiled under the name rozJuceVSTPluginMain; our VSTPluginMain calls
#   it and puts the identity layer's dispatcher in front of JUCE's;
# - the module exports exactly VSTPluginMain and the ACF entry points.
function(roz_add_host_layers plugin_target)
    set(vst_target ${plugin_target}_VST)
    if(NOT TARGET ${vst_target})
        message(FATAL_ERROR "roz_add_host_layers: ${plugin_target} has no VST format target")
    endif()

    set(_layer
        ${ROZ_HOST_LAYERS_DIR}/vst/VstHostCalls.cpp
        ${ROZ_HOST_LAYERS_DIR}/vst/VstIdentityLayer.cpp
        ${ROZ_HOST_LAYERS_DIR}/vst/VstJuceEntries.cpp
        ${ROZ_HOST_LAYERS_DIR}/vst/VstLifeCycle.cpp
        ${ROZ_HOST_LAYERS_DIR}/vst/VstProcessorAccess.cpp)
    target_sources(${vst_target} PRIVATE ${_layer})
    # The FST headers carry #warning notes about their own reverse engineering.
    set_source_files_properties(${_layer} TARGET_DIRECTORY ${vst_target} PROPERTIES COMPILE_OPTIONS -Wno-cpp)
    target_include_directories(${vst_target} PRIVATE ${ROZ_HOST_LAYERS_ROOT})
    target_link_libraries(${vst_target} PRIVATE roz_aax_layer roz_warnings)

    get_target_property(_client_sources juce::juce_audio_plugin_client_VST INTERFACE_SOURCES)
    list(FILTER _client_sources INCLUDE REGEX "juce_audio_plugin_client_VST2\\.cpp$")
    if(NOT _client_sources)
        message(FATAL_ERROR "roz_add_host_layers: JUCE's VST client source not found")
    endif()
    set_source_files_properties(${_client_sources} TARGET_DIRECTORY ${vst_target}
        PROPERTIES COMPILE_DEFINITIONS "VSTPluginMain=rozJuceVSTPluginMain")

    if(WIN32)
        # The Windows DLL: its version resource, and exports limited to our dllexport entries.
        enable_language(RC)
        target_sources(${vst_target} PRIVATE ${ROZ_GENERATED_DIR}/RozVersion.rc)

        list(GET _client_sources 0 _client_source)
        string(REGEX REPLACE "^/" "" _client_object "${_client_source}")
        get_target_property(_vst_binary_dir ${vst_target} BINARY_DIR)
        set(_client_object "${_vst_binary_dir}/CMakeFiles/${vst_target}.dir/${_client_object}.obj")
        add_custom_command(TARGET ${vst_target} PRE_LINK
            COMMAND ${CMAKE_COMMAND} -DOBJCOPY=${CMAKE_OBJCOPY} -DOBJECT=${_client_object}
                    -P ${ROZ_HOST_LAYERS_DIR}/windows/StripJuceExports.cmake
            VERBATIM)
    else()
        set(_exports ${ROZ_HOST_LAYERS_DIR}/vst/exports.map)
        target_link_options(${vst_target} PRIVATE "-Wl,--version-script=${_exports}")
        set_property(TARGET ${vst_target} APPEND PROPERTY LINK_DEPENDS ${_exports})

        if(ROZ_SANITIZE AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
            # clang puts the sanitizer runtimes into executables only: the module takes them from
            # the sanitized program that loads it, in spite of JUCE's --no-undefined.
            target_link_options(${vst_target} PRIVATE -Wl,-z,undefs)
        endif()
    endif()
endfunction()

if(CMAKE_CURRENT_SOURCE_DIR STREQUAL ROZ_HOST_LAYERS_DIR)
    roz_add_host_layers(RozBassOverdrive)
endif()
