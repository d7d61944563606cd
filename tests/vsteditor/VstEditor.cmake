# The editor opened through the plug-in's VST 2.4 interface on a virtual X display with a window
# manager, as a host opens it; needs the plug-in module, Xvfb, twm and ImageMagick's import.
if(TARGET RozBassOverdrive_VST)
    find_program(ROZ_XVFB Xvfb)
    find_program(ROZ_TWM twm)
    find_program(ROZ_IMPORT import)
    find_package(X11)

    if(ROZ_XVFB AND ROZ_TWM AND ROZ_IMPORT AND X11_FOUND)
        add_executable(vst_editor_open_test ${CMAKE_CURRENT_LIST_DIR}/VstEditorOpenTest.cpp
                                            ${CMAKE_CURRENT_LIST_DIR}/VstEditorLifeCycleTest.cpp
                                            ${CMAKE_CURRENT_LIST_DIR}/../support/gtest_main.cpp)
        target_link_libraries(vst_editor_open_test PRIVATE roz_vst_host X11::X11 ${CMAKE_DL_LIBS} GTest::gtest roz_warnings)
        # The FST headers carry #warning notes about their own origin.
        target_compile_options(vst_editor_open_test PRIVATE -Wno-cpp)
        target_include_directories(vst_editor_open_test PRIVATE ${CMAKE_CURRENT_LIST_DIR}/..)
        target_compile_definitions(vst_editor_open_test PRIVATE
            ROZ_VST_PLUGIN_PATH="$<TARGET_FILE:RozBassOverdrive_VST>"
            ROZ_TEST_OUTPUT_DIR="${CMAKE_BINARY_DIR}/test-output")
        add_dependencies(vst_editor_open_test RozBassOverdrive_VST)
        file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/test-output)

        add_test(NAME vst_editor_open
                 COMMAND ${CMAKE_CURRENT_LIST_DIR}/with-xvfb.sh $<TARGET_FILE:vst_editor_open_test>
                         --gtest_filter=VstEditorOpen.*)
        set_tests_properties(vst_editor_open PROPERTIES LABELS vst_editor TIMEOUT 120)
        # The editor through instances' lives: closed with the effect, and shown while instances
        # come and go on several threads.
        add_test(NAME vst_editor_life_cycle
                 COMMAND ${CMAKE_CURRENT_LIST_DIR}/with-xvfb.sh $<TARGET_FILE:vst_editor_open_test>
                         --gtest_filter=VstEditorLifeCycle.*)
        set_tests_properties(vst_editor_life_cycle PROPERTIES LABELS vst_editor TIMEOUT 300
            ENVIRONMENT "TSAN_OPTIONS=suppressions=${CMAKE_CURRENT_LIST_DIR}/tsan.supp")

        # The plug-in's whole life in a host that loads it with RTLD_DEEPBIND (as Audacity does).
        # The sanitizers' runtimes refuse such a load, so their builds leave it out.
        if(NOT ROZ_SANITIZE)
            add_executable(vst_deep_bind_test ${CMAKE_CURRENT_LIST_DIR}/VstDeepBindTest.cpp
                                              ${CMAKE_CURRENT_LIST_DIR}/../vsthost/VstTestMain.cpp)
            target_include_directories(vst_deep_bind_test PRIVATE ${CMAKE_CURRENT_LIST_DIR}/..)
            target_link_libraries(vst_deep_bind_test PRIVATE roz_vst_host X11::X11 GTest::gtest roz_warnings)
            add_dependencies(vst_deep_bind_test RozBassOverdrive_VST)

            add_test(NAME vst_deep_bind
                     COMMAND ${CMAKE_CURRENT_LIST_DIR}/with-xvfb.sh $<TARGET_FILE:vst_deep_bind_test>
                             $<TARGET_FILE:RozBassOverdrive_VST>)
            set_tests_properties(vst_deep_bind PROPERTIES LABELS vst_editor TIMEOUT 120)
        endif()
    else()
        message(WARNING "vst_editor_open left out: it needs Xvfb, twm, ImageMagick's import and Xlib")
    endif()
endif()
