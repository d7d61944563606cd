# Run before the plug-in DLL links: removes the export directives from the object of JUCE's VST
# client, whose own VSTPluginMain (renamed) and legacy `main` are marked dllexport. The module then
# exports only the entry points that our host layers mark.
#   cmake -DOBJCOPY=... -DOBJECT=... -P StripJuceExports.cmake
if(NOT EXISTS "${OBJECT}")
    message(FATAL_ERROR "JUCE's VST client object not found: ${OBJECT}")
endif()
execute_process(COMMAND "${OBJCOPY}" --remove-section=.drectve "${OBJECT}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "objcopy failed on ${OBJECT}")
endif()
