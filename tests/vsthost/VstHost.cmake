# Our own VST 2.4 host on the FST headers (no JUCE) loads the built plug-in module as a host does.
add_library(roz_vst_host STATIC ${CMAKE_CURRENT_LIST_DIR}/VstPlugin.cpp)
target_link_libraries(roz_vst_host PUBLIC ${CMAKE_DL_LIBS} PRIVATE roz_warnings)
# The FST headers carry #warning notes about their own reverse engineering.
target_compile_options(roz_vst_host PUBLIC -Wno-cpp)

add_executable(vst_host_test ${CMAKE_CURRENT_LIST_DIR}/VstHostTest.cpp ${CMAKE_CURRENT_LIST_DIR}/VstHostileCallsTest.cpp
                             ${CMAKE_CURRENT_LIST_DIR}/VstRunningChangesTest.cpp
                             ${CMAKE_CURRENT_LIST_DIR}/VstInstanceThreadsTest.cpp
                             ${CMAKE_CURRENT_LIST_DIR}/VstTestMain.cpp)
target_link_libraries(vst_host_test PRIVATE roz_vst_host GTest::gtest roz_warnings)

# Replaces malloc for the whole process: not with a sanitizer, which owns malloc itself.
if(NOT ROZ_SANITIZE)
    add_executable(vst_allocation_failure_test ${CMAKE_CURRENT_LIST_DIR}/VstAllocationFailureTest.cpp
                                               ${CMAKE_CURRENT_LIST_DIR}/VstTestMain.cpp)
    target_link_libraries(vst_allocation_failure_test PRIVATE roz_vst_host GTest::gtest roz_warnings)
    target_include_directories(vst_allocation_failure_test PRIVATE ${CMAKE_CURRENT_LIST_DIR}/..)
endif()

set(ROZ_VST_PLUGIN_TARGET RozBassOverdrive CACHE STRING "juce_add_plugin target whose VST module the host tests load")

if(TARGET ${ROZ_VST_PLUGIN_TARGET}_VST AND TARGET roz_plugin_core)
    add_executable(vst_reference_render ${CMAKE_CURRENT_LIST_DIR}/ReferenceRender.cpp)
    target_link_libraries(vst_reference_render PRIVATE roz_plugin_core juce_modules roz_warnings)

    set(_reference ${CMAKE_BINARY_DIR}/test-output/vst_reference.raw)
    file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/test-output)
    add_test(NAME vst_reference_render COMMAND vst_reference_render ${_reference})
    set_tests_properties(vst_reference_render PROPERTIES FIXTURES_SETUP vst_reference LABELS vst_host)

    add_test(NAME vst_host COMMAND vst_host_test $<TARGET_FILE:${ROZ_VST_PLUGIN_TARGET}_VST> ${_reference}
                                   --gtest_filter=-VstInstanceThreads.*)
    set_tests_properties(vst_host PROPERTIES FIXTURES_REQUIRED vst_reference LABELS vst_host)
    # Instances made and closed on several threads at once: a test of its own, which a hang fails.
    add_test(NAME vst_instance_threads COMMAND vst_host_test $<TARGET_FILE:${ROZ_VST_PLUGIN_TARGET}_VST>
                                               --gtest_filter=VstInstanceThreads.*)
    set_tests_properties(vst_instance_threads PROPERTIES LABELS vst_host TIMEOUT 600)

    if(TARGET vst_allocation_failure_test)
        add_test(NAME vst_allocation_failure
                 COMMAND vst_allocation_failure_test $<TARGET_FILE:${ROZ_VST_PLUGIN_TARGET}_VST>)
        set_tests_properties(vst_allocation_failure PROPERTIES LABELS vst_host)
    endif()
endif()
