// Any block a host may hand back as saved state: nothing crashes, reads out of bounds or hangs,
// and whatever is restored leaves every parameter finite and inside its range, and saves again.

#include "engine/PluginProcessor.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace
{
FerrovoxAudioProcessor& processor()
{
    // Never destroyed: JUCE's own statics may already be gone when the fuzzer calls exit().
    static auto* juce = new juce::ScopedJuceInitialiser_GUI;
    static auto* instance = new FerrovoxAudioProcessor;
    juce::ignoreUnused (juce);
    return *instance;
}

void check (bool condition, const char* what, const juce::String& detail = {})
{
    if (! condition)
    {
        std::fprintf (stderr, "%s %s\n", what, detail.toRawUTF8());
        std::abort();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& p = processor();

    // Inputs shaped like a saved state get past the magic number and length field more often.
    p.setStateInformation (data, (int) size);

    for (auto* parameter : p.getParameters())
    {
        const auto value = parameter->getValue();
        check (std::isfinite (value) && value >= 0.0f && value <= 1.0f, "parameter out of range:",
               parameter->getName (64) + " = " + juce::String (value));
    }

    juce::MemoryBlock saved;
    p.getStateInformation (saved);
    check (saved.getSize() > 8, "the state did not save");
    return 0;
}
