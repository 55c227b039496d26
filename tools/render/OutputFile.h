#pragma once

#include "presets/AtomicFile.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <sndfile.h>

namespace ferrovox::render
{

/** Where a render goes: standard output ("-"), or a file that is replaced in one step by a
    temporary written beside it. A symbolic link is followed, so that the link stays and the
    render lands at its target. */
struct OutputTarget
{
    bool toStandardOutput = false;
    juce::String path;   // the file that is replaced (a link's target)
    juce::String folder; // its folder, where the temporary goes
    bool exists = false;
    int permissions = 0644, owner = -1, group = -1;

    /** Checks OUT before anything is rendered: a new name in a folder this process may write
        to, or an existing regular file it may replace. `absolutePath` is "-" or absolute. */
    bool prepare (const juce::String& absolutePath, juce::String& error);

    /** The temporary's name for this process: hidden, tied to OUT's name, within NAME_MAX. */
    juce::String temporaryPath() const;

    /** Removes temporaries of this OUT whose process no longer runs; returns their names. */
    juce::StringArray removeStaleTemporaries() const;
};

/** The name shared by every temporary of a file named `name`, whatever process writes it. */
juce::String temporaryPrefixFor (const juce::String& name);

/** Encodes the render: WAV (RF64 when it outgrows 4 GiB), AIFF or FLAC to a file, or WAV as a
    stream. Integer samples are rounded from the float render on a scale of 2^(bits-1). */
class OutputAudio
{
public:
    enum class Container { wav, aiff, flac };

    ~OutputAudio();

    /** The container OUT's extension asks for; WAV for anything but .aif/.aiff/.aifc/.flac. */
    static Container containerFor (const juce::String& fileName);
    static juce::String nameOf (Container);

    /** Starts a file in `out`; on failure returns false with a reason. */
    bool openFile (CheckedFileOutput& out, Container container, double sampleRate, int numChannels, int bits,
                   juce::String& error);

    /** Starts a WAV stream in `out`: the header declares `expectedFrames`, or an open length when
        that is unknown (-1). */
    bool openStream (CheckedFileOutput& out, double sampleRate, int numChannels, int bits, juce::int64 expectedFrames);

    bool write (const juce::AudioBuffer<float>& buffer, int start, int numSamples);

    /** Completes the file (its final header); false when that fails. */
    bool close();

private:
    CheckedFileOutput* target = nullptr;
    SNDFILE* file = nullptr;
    SF_VIRTUAL_IO io {};
    int channels = 0, bits = 32;
    std::vector<float> floats;
    std::vector<int> ints;
    std::vector<char> bytes;
};

} // namespace ferrovox::render
