# Shared compiler settings: ccache, warnings, and a helper that lets executables link the
# plug-in's shared-code library the way JUCE's own format wrappers do.

find_program(FERROVOX_CCACHE ccache)
if(FERROVOX_CCACHE)
    # Paths relative to the checkout, so that a clone elsewhere (a CI checkout) hits the same cache.
    set(ferrovox_ccache_launcher ${CMAKE_COMMAND} -E env CCACHE_BASEDIR=${CMAKE_SOURCE_DIR} CCACHE_NOHASHDIR=1
        "CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime" ${FERROVOX_CCACHE})
    set(CMAKE_C_COMPILER_LAUNCHER ${ferrovox_ccache_launcher})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${ferrovox_ccache_launcher})
endif()

# Never let the compiler trade exactness for speed: the chain's results are defined sample
# for sample, and finite-math-only would delete the isfinite guards.
add_compile_options(-fno-fast-math)

# GCC 12 flags JUCE's listener iteration as a dangling pointer; it is not.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options(-Wno-dangling-pointer)
endif()

# A sanitised configuration: every target, JUCE included, built with these sanitizers (for
# example "address,undefined"). Programs that cannot run under them are left out of it.
# Sanitised code is built at -O1 with line tables only: the reports keep their file and line,
# and the instrumented build takes well under half the time it takes at -O2 with full debug
# information.
set(FERROVOX_SANITIZE "" CACHE STRING "Sanitizers to build everything with (e.g. address,undefined); empty for none")
if(FERROVOX_SANITIZE)
    add_compile_options(-fsanitize=${FERROVOX_SANITIZE} -fno-omit-frame-pointer -O1 -g1)
    add_link_options(-fsanitize=${FERROVOX_SANITIZE})
endif()

function(ferrovox_set_warnings target)
    target_link_libraries(${target} PRIVATE juce::juce_recommended_warning_flags)
endfunction()

# Executables (renderer, tests, benchmarks) link the plug-in's shared code and see the same
# JUCE module headers and settings as the plug-in itself.
function(ferrovox_link_shared_code target)
    target_link_libraries(${target} PRIVATE Ferrovox juce::juce_recommended_config_flags)
    target_include_directories(${target} PRIVATE
        $<TARGET_PROPERTY:Ferrovox,INCLUDE_DIRECTORIES>
        ${CMAKE_SOURCE_DIR})
    ferrovox_set_warnings(${target})
endfunction()

# An executable that hosts built plug-ins through JUCE's own VST3 and LV2 hosting. It compiles
# JUCE with hosting switched on, separately from the plug-in's shared code. In a sanitised
# configuration that copy of JUCE is the host's side of the test, not the plug-in's code: it is
# compiled without instrumentation (the plug-ins it loads and the tests themselves keep it),
# which halves what the configuration compiles.
function(ferrovox_add_plugin_host_executable target)
    add_executable(${target} ${ARGN})
    if(FERROVOX_SANITIZE)
        file(GLOB juce_module_sources "${JUCE_MODULES_DIR}/juce_*/juce_*.cpp")
        set_source_files_properties(${juce_module_sources} PROPERTIES COMPILE_OPTIONS "-fno-sanitize=all;-g0")
    endif()
    target_link_libraries(${target} PRIVATE
        juce::juce_audio_processors
        juce::juce_audio_formats
        juce::pkgconfig_JUCE_IMG_LINUX_DEPS
        PkgConfig::FERROVOX_CODECS
        juce::juce_recommended_config_flags)
    target_compile_definitions(${target} PRIVATE
        JUCE_PLUGINHOST_VST3=1
        JUCE_PLUGINHOST_LV2=1
        JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
        JUCE_STANDALONE_APPLICATION=1
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=0
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_MODAL_LOOPS_PERMITTED=1)
    target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR})
    ferrovox_set_warnings(${target})
endfunction()
