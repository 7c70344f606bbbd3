# Our deliverables compile some JUCE modules from copies with the fixes in patches/juce applied (in
# file name order). A patch names the files it changes as a/<module>/<path>, and every module a patch
# touches is copied whole. The copies live in the build tree and are made again whenever a patch or a
# patched JUCE file changes, so the installed JUCE is never touched.

find_program(NIMBRA_PATCH_PROGRAM patch REQUIRED)

set(nimbra_patched_modules "${CMAKE_BINARY_DIR}/juce-patched")
file(GLOB nimbra_juce_patches CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/patches/juce/*.patch")
list(SORT nimbra_juce_patches)

# The modules and files the patches change, and a key over their contents and the patches'.
set(nimbra_juce_patched_module_names "")
set(nimbra_patch_key "${JUCE_MODULES_DIR}")
foreach(patch_file IN LISTS nimbra_juce_patches)
    file(SHA256 "${patch_file}" patch_hash)
    string(APPEND nimbra_patch_key ";${patch_hash}")
    file(STRINGS "${patch_file}" targets REGEX "^\\+\\+\\+ b/")
    foreach(target_line IN LISTS targets)
        string(REGEX REPLACE "^\\+\\+\\+ b/([^\t ]+).*$" "\\1" patched_file "${target_line}")
        string(REGEX REPLACE "/.*$" "" module "${patched_file}")
        list(APPEND nimbra_juce_patched_module_names "${module}")
        file(SHA256 "${JUCE_MODULES_DIR}/${patched_file}" file_hash)
        string(APPEND nimbra_patch_key ";${patched_file}=${file_hash}")
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${JUCE_MODULES_DIR}/${patched_file}")
    endforeach()
endforeach()
list(REMOVE_DUPLICATES nimbra_juce_patched_module_names)
# An edited patch, or a JUCE update, configures the build again, and so makes the copies again.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${nimbra_juce_patches})
set(nimbra_patch_stamp "${nimbra_patched_modules}/patches.stamp")

set(nimbra_previous_key "")
if(EXISTS "${nimbra_patch_stamp}")
    file(READ "${nimbra_patch_stamp}" nimbra_previous_key)
endif()

if(NOT nimbra_previous_key STREQUAL nimbra_patch_key)
    file(REMOVE_RECURSE "${nimbra_patched_modules}")
    foreach(module IN LISTS nimbra_juce_patched_module_names)
        file(COPY "${JUCE_MODULES_DIR}/${module}" DESTINATION "${nimbra_patched_modules}")
    endforeach()
    foreach(patch_file IN LISTS nimbra_juce_patches)
        execute_process(
            # No fuzz: a JUCE that differs from the one a patch was made for stops the build.
            COMMAND "${NIMBRA_PATCH_PROGRAM}" -p1 --batch --forward --fuzz=0 --silent -i "${patch_file}"
            WORKING_DIRECTORY "${nimbra_patched_modules}"
            RESULT_VARIABLE patch_result
            OUTPUT_VARIABLE patch_output
            ERROR_VARIABLE patch_output)
        if(NOT patch_result EQUAL 0)
            message(FATAL_ERROR "Could not apply ${patch_file} to JUCE:\n${patch_output}")
        endif()
    endforeach()
    file(WRITE "${nimbra_patch_stamp}" "${nimbra_patch_key}")
endif()

# Each target JUCE made from a patched module now compiles the copy's sources. The plug-in client's
# sources belong to one target per plug-in format. Everything else still includes the installed
# headers: a patched header counts only where the module's own sources include it.
foreach(module IN LISTS nimbra_juce_patched_module_names)
    if(module STREQUAL "juce_audio_plugin_client")
        set(module_targets juce_audio_plugin_client_VST3 juce_audio_plugin_client_Standalone)
    else()
        set(module_targets ${module})
    endif()
    foreach(module_target IN LISTS module_targets)
        get_target_property(sources ${module_target} INTERFACE_SOURCES)
        list(TRANSFORM sources REPLACE "^${JUCE_MODULES_DIR}/" "${nimbra_patched_modules}/")
        set_target_properties(${module_target} PROPERTIES INTERFACE_SOURCES "${sources}")
    endforeach()
endforeach()
