# The JUCE side of the build: the shared plug-in code, its two formats and the embedded resources.

find_package(JUCE 7.0.5 CONFIG REQUIRED)
include("${CMAKE_CURRENT_LIST_DIR}/PatchedJuce.cmake")
find_package(PkgConfig REQUIRED)
# Debian's JUCE reads FLAC and Ogg Vorbis through the system libraries but does not link them.
pkg_check_modules(NIMBRA_CODECS REQUIRED IMPORTED_TARGET flac vorbis vorbisenc vorbisfile ogg)

juce_add_plugin(Nimbra
    PRODUCT_NAME "Nimbra"
    COMPANY_NAME "Tarvix"
    VERSION 1.0.0
    PLUGIN_MANUFACTURER_CODE Trvx
    PLUGIN_CODE Nmbr
    FORMATS VST3 Standalone
    IS_SYNTH FALSE
    NEEDS_MIDI_INPUT TRUE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS TRUE
    VST3_CATEGORIES Fx Delay
    COPY_PLUGIN_AFTER_BUILD FALSE)

# The sanitizer builds run test programs on the shared code; they build the formats only on request.
if(NIMBRA_SANITIZE OR NIMBRA_SANITIZE_THREADS)
    set_target_properties(Nimbra_VST3 Nimbra_Standalone PROPERTIES EXCLUDE_FROM_ALL ON)
endif()

file(GLOB NIMBRA_PLUGIN_SOURCES CONFIGURE_DEPENDS
    "${CMAKE_SOURCE_DIR}/source/processor/*.cpp"
    "${CMAKE_SOURCE_DIR}/source/ui/*.cpp"
    "${CMAKE_SOURCE_DIR}/source/manual/*.cpp")
target_sources(Nimbra PRIVATE ${NIMBRA_PLUGIN_SOURCES})
target_include_directories(Nimbra PUBLIC
    "${CMAKE_SOURCE_DIR}/source/processor"
    "${CMAKE_SOURCE_DIR}/source/ui"
    "${CMAKE_SOURCE_DIR}/source/manual")

target_compile_definitions(Nimbra PUBLIC
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_VST3_CAN_REPLACE_VST2=0
    # A VST3 host delivers MIDI controllers only through this mapping (JUCE's default), which lists
    # 2,080 controller parameters after ours, the bypass and the program.
    JUCE_VST3_EMULATE_MIDI_CC_WITH_PARAMETERS=1
    JUCE_USE_FLAC=1
    JUCE_USE_OGGVORBIS=1
    JUCE_JACK=1
    JUCE_LOG_ASSERTIONS=1)

target_compile_options(Nimbra PUBLIC $<$<CXX_COMPILER_ID:GNU>:-Wno-dangling-pointer>)

# Each folder of embedded files becomes one resource library with its own lookup.
function(nimbra_add_resources target namespace)
    file(GLOB_RECURSE files CONFIGURE_DEPENDS ${ARGN})
    list(SORT files)
    if(files)
        juce_add_binary_data(${target} NAMESPACE ${namespace} HEADER_NAME ${namespace}.h SOURCES ${files})
        # JUCE regenerates the data only when the list of files changes; an edited file must count too.
        add_custom_command(
            OUTPUT "${CMAKE_CURRENT_BINARY_DIR}/juce_binarydata_${target}/JuceLibraryCode/BinaryData1.cpp"
            APPEND DEPENDS ${files})
        set_target_properties(${target} PROPERTIES
            POSITION_INDEPENDENT_CODE ON
            CXX_VISIBILITY_PRESET hidden
            VISIBILITY_INLINES_HIDDEN ON)
        target_link_libraries(Nimbra PRIVATE ${target})
    endif()
endfunction()

nimbra_add_resources(NimbraPresetData NimbraPresetData "${CMAKE_SOURCE_DIR}/resources/presets/*.json")
nimbra_add_resources(NimbraManualData NimbraManualData
    "${CMAKE_SOURCE_DIR}/resources/manual/*.md"
    "${CMAKE_SOURCE_DIR}/resources/manual/img/*.jpg")

target_link_libraries(Nimbra
    PRIVATE
        nimbra_engine
        juce::juce_audio_utils
        PkgConfig::NIMBRA_CODECS
    PUBLIC
        juce::juce_recommended_config_flags
        juce::juce_recommended_warning_flags)

# A program built on the plug-in's shared code (tests, benchmarks): its headers, definitions and
# library, with no second JUCE compile.
function(nimbra_use_plugin_code target)
    target_include_directories(${target} PRIVATE $<TARGET_PROPERTY:Nimbra,INCLUDE_DIRECTORIES>)
    target_compile_definitions(${target} PRIVATE $<TARGET_PROPERTY:Nimbra,COMPILE_DEFINITIONS>)
    target_link_libraries(${target} PRIVATE Nimbra nimbra_engine)
endfunction()

# The standalone program starts through an application of its own (source/standalone), which
# checks JUCE's settings file before JUCE reads it, in place of JUCE's.
file(GLOB NIMBRA_STANDALONE_SOURCES CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/source/standalone/*.cpp")
target_sources(Nimbra_Standalone PRIVATE ${NIMBRA_STANDALONE_SOURCES})
target_compile_definitions(Nimbra_Standalone PRIVATE JUCE_USE_CUSTOM_PLUGIN_STANDALONE_APP=1)
