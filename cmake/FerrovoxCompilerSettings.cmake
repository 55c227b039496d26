# Shared compiler settings: ccache, warnings, and a helper that lets executables link the
# plug-in's shared-code library the way JUCE's own format wrappers do.

find_program(FERROVOX_CCACHE ccache)
if(FERROVOX_CCACHE)
    set(CMAKE_C_COMPILER_LAUNCHER "${FERROVOX_CCACHE}")
    set(CMAKE_CXX_COMPILER_LAUNCHER "${FERROVOX_CCACHE}")
endif()

# Never let the compiler trade exactness for speed: the chain's results are defined sample
# for sample, and finite-math-only would delete the isfinite guards.
add_compile_options(-fno-fast-math)

# GCC 12 flags JUCE's listener iteration as a dangling pointer; it is not.
add_compile_options(-Wno-dangling-pointer)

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
