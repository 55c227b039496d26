#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <sndfile.h>

namespace ferrovox::render
{

/** The renderer's input, decoded by libsndfile and read from start to end: a regular file, a
    pipe or FIFO, a character device, or standard input ("-").

    libsndfile trusts the lengths a header declares only as far as the file really reaches; this
    class keeps what the header declared, counts what was really read and says what was missing.
*/
class InputAudio
{
public:
    InputAudio() = default;
    ~InputAudio();
    InputAudio (const InputAudio&) = delete;
    InputAudio& operator= (const InputAudio&) = delete;

    /** Opens and checks the input: audio of a channel count, sample size and rate this tool can
        render. `path` is absolute, or "-" for standard input. On failure returns false with a
        one-line reason. May block while a FIFO waits for its writer. */
    bool open (const juce::String& path, juce::String& error);

    double getSampleRate() const noexcept { return sampleRate; }
    int getNumChannels() const noexcept { return numChannels; }

    /** The frames the input declares, or -1 when that is not known before the end (a stream). */
    juce::int64 getExpectedLength() const noexcept { return expectedLength; }

    /** Reads the next frames into `block` from its start, silence after the end; returns how
        many frames it got. Fewer than asked means the input has ended. */
    int read (juce::AudioBuffer<float>& block, int numSamples);

    juce::int64 getFramesRead() const noexcept { return framesRead; }

    /** Empty when the input held everything its header declared; otherwise a warning line. */
    juce::String describeShortfall() const;

    /** How the input is named in messages. */
    juce::String getDisplayName() const { return displayName; }

private:
    SNDFILE* file = nullptr;
    juce::String displayName;
    double sampleRate = 0.0;
    int numChannels = 0;
    juce::int64 declaredLength = -1; // what the header says; -1 when it says nothing usable
    bool impossibleLength = false;
    juce::int64 expectedLength = -1;
    juce::int64 framesRead = 0;
    juce::HeapBlock<float> interleaved;
    int interleavedCapacity = 0;
};

} // namespace ferrovox::render
