# Our deliverables compile JUCE's plug-in wrappers from a copy of the juce_audio_plugin_client module
# with the fixes in patches/juce applied (in file name order). The copy lives in the build tree and is
# made again whenever a patch changes, so the installed JUCE is never touched.

find_program(NIMBRA_PATCH_PROGRAM patch REQUIRED)

set(nimbra_juce_module juce_audio_plugin_client)
set(nimbra_patched_modules "${CMAKE_BINARY_DIR}/juce-patched")
file(GLOB nimbra_juce_patches CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/patches/juce/*.patch")
list(SORT nimbra_juce_patches)

# The copy is keyed by the contents of the patches and of the files they change, so an update of
# JUCE or of a patch makes it again.
set(nimbra_patch_key "${JUCE_MODULES_DIR}")
foreach(patched_file IN ITEMS VST3/juce_VST3_Wrapper.cpp)
    file(SHA256 "${JUCE_MODULES_DIR}/${nimbra_juce_module}/${patched_file}" file_hash)
    string(APPEND nimbra_patch_key ";${file_hash}")
endforeach()
foreach(patch_file IN LISTS nimbra_juce_patches)
    file(SHA256 "${patch_file}" patch_hash)
    string(APPEND nimbra_patch_key ";${patch_hash}")
endforeach()
set(nimbra_patch_stamp "${nimbra_patched_modules}/${nimbra_juce_module}.stamp")

set(nimbra_previous_key "")
if(EXISTS "${nimbra_patch_stamp}")
    file(READ "${nimbra_patch_stamp}" nimbra_previous_key)
endif()

if(NOT nimbra_previous_key STREQUAL nimbra_patch_key)
    file(REMOVE_RECURSE "${nimbra_patched_modules}/${nimbra_juce_module}")
    file(COPY "${JUCE_MODULES_DIR}/${nimbra_juce_module}" DESTINATION "${nimbra_patched_modules}")
    foreach(patch_file IN LISTS nimbra_juce_patches)
        execute_process(
            # No fuzz: a JUCE that differs from the one a patch was made for stops the build.
            COMMAND "${NIMBRA_PATCH_PROGRAM}" -p1 --batch --forward --fuzz=0 --silent -i "${patch_file}"
            WORKING_DIRECTORY "${nimbra_patched_modules}"
            RESULT_VARIABLE patch_result
            OUTPUT_VARIABLE patch_output
            ERROR_VARIABLE patch_output)
        if(NOT patch_result EQUAL 0)
            message(FATAL_ERROR "Could not apply ${patch_file} to JUCE's ${nimbra_juce_module}:\n${patch_output}")
        endif()
    endforeach()
    file(WRITE "${nimbra_patch_stamp}" "${nimbra_patch_key}")
endif()

# Each wrapper target JUCE made from the module now compiles the patched copy's sources.
foreach(format IN ITEMS VST3 Standalone)
    set(wrapper juce_audio_plugin_client_${format})
    get_target_property(sources ${wrapper} INTERFACE_SOURCES)
    list(TRANSFORM sources REPLACE "^${JUCE_MODULES_DIR}/" "${nimbra_patched_modules}/")
    set_target_properties(${wrapper} PROPERTIES INTERFACE_SOURCES "${sources}")
endforeach()
