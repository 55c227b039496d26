#include "InputAudio.h"

namespace ferrovox::render
{

/** The file as the reader sees it: notes where each read started and how many bytes it got,
    and can hide a FLAC file's declared length so that the reader counts the frames instead. */
class InputAudio::WatchedStream : public juce::InputStream
{
public:
    explicit WatchedStream (const juce::File& file) : inner (file) {}

    bool openedOk() const { return inner.openedOk(); }
    juce::String getError() const { return inner.getStatus().getErrorMessage(); }

    /** STREAMINFO's 36-bit total sample count, at bytes 21 (low nibble) to 25 of a FLAC file. */
    void hideFlacTotal() { hideTotal = true; }

    void startWatching() { bytesSinceSeek = 0; }
    juce::int64 getBytesSinceSeek() const { return bytesSinceSeek; }

    juce::int64 getTotalLength() override { return inner.getTotalLength(); }
    bool isExhausted() override { return inner.isExhausted(); }
    juce::int64 getPosition() override { return inner.getPosition(); }

    bool setPosition (juce::int64 newPosition) override
    {
        bytesSinceSeek = 0;
        return inner.setPosition (newPosition);
    }

    int read (void* destBuffer, int maxBytesToRead) override
    {
        const auto start = inner.getPosition();
        const int got = inner.read (destBuffer, maxBytesToRead);
        if (got <= 0)
            return got;

        bytesSinceSeek += got;
        if (hideTotal)
            for (juce::int64 i = std::max<juce::int64> (start, 21); i <= 25 && i < start + got; ++i)
                static_cast<juce::uint8*> (destBuffer)[i - start] &= (juce::uint8) (i == 21 ? 0xf0 : 0x00);
        return got;
    }

private:
    juce::FileInputStream inner;
    bool hideTotal = false;
    juce::int64 bytesSinceSeek = 0;
};

InputAudio::InputAudio() = default;
InputAudio::~InputAudio() = default;

namespace
{
    /** The total sample count a FLAC file's STREAMINFO declares, or -1 if it has none there. */
    juce::int64 declaredFlacTotal (const juce::File& file)
    {
        juce::FileInputStream in (file);
        juce::uint8 header[26] {};
        if (! in.openedOk() || in.read (header, 26) != 26 || std::memcmp (header, "fLaC", 4) != 0 || (header[4] & 0x7f) != 0)
            return -1;

        juce::int64 total = header[21] & 0x0f;
        for (int i = 22; i < 26; ++i)
            total = (total << 8) | header[i];
        return total;
    }
} // namespace

bool InputAudio::open (const juce::File& file, juce::String& error)
{
    fileName = file.getFileName();
    const auto quoted = "'" + file.getFullPathName() + "'";

    if (file.isDirectory())
        return (error = "input " + quoted + " is a folder, not an audio file"), false;
    if (! file.existsAsFile())
        return (error = "input file " + quoted + " does not exist"), false;

    auto watched = std::make_unique<WatchedStream> (file);
    if (! watched->openedOk())
        return (error = "cannot open " + quoted + ": " + watched->getError()), false;

    const auto flacTotal = declaredFlacTotal (file);
    if (flacTotal >= 0)
        watched->hideFlacTotal();

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    stream = watched.get();
    reader.reset (formats.createReaderFor (std::move (watched)));
    if (reader == nullptr)
        return (error = "cannot read " + quoted + ": not a WAV, AIFF or FLAC file this tool can decode"), false;

    // WAV and AIFF store the channel count in 16 bits, which JUCE reads as a signed number.
    const auto channels = reader->numChannels > 0xffff ? reader->numChannels & 0xffff : reader->numChannels;
    if (channels < 1 || channels > 2)
        return (error = "'" + fileName + "' has " + juce::String (channels) + " channels; only mono and stereo files are supported"),
               false;

    const bool pcm = reader->getFormatName() != juce::FlacAudioFormat().getFormatName();
    const int bits = (int) reader->bitsPerSample;
    if (pcm && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return (error = "'" + fileName + "' stores " + juce::String (bits)
                      + "-bit samples; WAV and AIFF files must use 8, 16, 24 or 32 bits"),
               false;

    sampleRate = reader->sampleRate;
    if (! (sampleRate >= 8000.0 && sampleRate <= 768000.0))
        return (error = "'" + fileName + "' has an unsupported sample rate of " + juce::String (sampleRate) + " Hz"), false;

    numChannels = (int) channels;

    if (pcm)
    {
        // No more frames than the file has bytes for; the read finds the real end.
        bytesPerFrame = numChannels * bits / 8;
        declaredLength = reader->lengthInSamples;
        const auto fitting = file.getSize() / bytesPerFrame;
        length = declaredLength >= 0 && declaredLength <= fitting ? declaredLength : fitting;
    }
    else
    {
        // The reader has counted what decodes.
        declaredLength = flacTotal > 0 ? flacTotal : reader->lengthInSamples;
        length = reader->lengthInSamples;
    }

    reader->lengthInSamples = length;
    return true;
}

void InputAudio::read (juce::AudioBuffer<float>& block, juce::int64 position, int numSamples)
{
    block.clear();
    const auto wanted = (int) std::max<juce::int64> (0, std::min<juce::int64> (numSamples, length - position));
    if (wanted == 0)
        return;

    stream->startWatching();
    reader->read (&block, 0, wanted, position, true, numChannels > 1);

    if (bytesPerFrame > 0)
    {
        const auto held = (int) std::min<juce::int64> (wanted, stream->getBytesSinceSeek() / bytesPerFrame);
        if (held < wanted)
        {
            // The data ends here: what the reader padded (a partial frame included) is not audio.
            block.clear (held, wanted - held);
            length = position + held;
        }
    }
}

juce::String InputAudio::describeShortfall() const
{
    if (declaredLength < 0)
        return "'" + fileName + "' declares an impossible length; rendered the " + juce::String (length)
             + " frames it holds";
    if (length < declaredLength)
        return "'" + fileName + "' ends after " + juce::String (length) + " of its " + juce::String (declaredLength)
             + " declared frames; rendered what it holds";
    return {};
}

} // namespace ferrovox::render
