#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

namespace ferrovox::render
{

/** An input file for the renderer, read without trusting what its header declares.

    A WAV or AIFF file can declare more frames than it holds (a truncated download, a copy that
    stopped early, a damaged header): its length is first bounded by what the file's size allows,
    then cut where the data really ends. A FLAC file's length is what actually decodes. The
    renderer renders what is there and says what was missing.
*/
class InputAudio
{
public:
    InputAudio();
    ~InputAudio();

    /** Opens and checks the file: an audio file of a format, channel count, sample size and
        rate this tool can render. On failure returns false with a one-line reason. */
    bool open (const juce::File& file, juce::String& error);

    double getSampleRate() const noexcept { return sampleRate; }
    int getNumChannels() const noexcept { return numChannels; }

    /** How many frames there are to render; shrinks when a read finds the real end. */
    juce::int64 getLength() const noexcept { return length; }

    /** Fills `block` with the frames from `position` on, silence beyond the end. */
    void read (juce::AudioBuffer<float>& block, juce::int64 position, int numSamples);

    /** Empty when the file held everything its header declared; otherwise a warning line. */
    juce::String describeShortfall() const;

private:
    class WatchedStream;

    juce::String fileName;
    std::unique_ptr<juce::AudioFormatReader> reader;
    WatchedStream* stream = nullptr; // owned by the reader
    double sampleRate = 0.0;
    int numChannels = 0;
    int bytesPerFrame = 0; // 0 for compressed formats
    juce::int64 declaredLength = 0;
    juce::int64 length = 0;
};

} // namespace ferrovox::render
