#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace ferrovox::render
{

/** A few seconds of music-like stereo material: a plucked chord progression with bass, kick
    and hi-hat transients. Deterministic, peaking around -3 dBFS. */
juce::AudioBuffer<float> makeDemoSignal (double sampleRate, double seconds = 8.0);

} // namespace ferrovox::render
