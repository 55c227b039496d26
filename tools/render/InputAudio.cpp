/*
 * Opens the renderer's input audio and reads it in float blocks through libsndfile, checking a
 * regular file's WAV or AIFF header itself first. open checks the path with stat and opens the
 * descriptor. For regular files it reads the header with pread at offset 0 and refuses the layouts
 * recorded in HeaderFacts. It then hands the descriptor to sf_open_fd and records the rate, the
 * channel count and the declared and expected lengths. read deinterleaves frames into a block and
 * counts them, and once reading is done describeShortfall compares that count with the declared
 * length. Pipes and devices skip the header check, so their expected length stays -1.
 */
#include "InputAudio.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ferrovox::render
{

namespace
{
    /** What a WAV or AIFF header says about its samples, read before libsndfile decodes them:
        libsndfile accepts some layouts this tool refuses (odd sample sizes, a float tag over
        integer-sized samples), and it bounds the length by the file's size without saying what
        the header had declared. */
    struct HeaderFacts
    {
        // True only when a format chunk (WAV fmt or AIFF COMM) lies within the first 64 KiB.
        bool found = false;
        bool aiff = false;
        int channels = 0;
        int bits = 0;
        bool pcm = false;   // integer samples whose size must be 8, 16, 24 or 32 bits
        bool floating = false;
        // Frame count taken from the header; -1 when it gives none that can be used.
        juce::int64 declaredFrames = -1;
        // Set when an AIFF header declares more frames than a 32-bit sound data size could hold.
        bool impossible = false;
        bool dataBeforeFormat = false; // layouts libsndfile refuses, named in its stead
        // Set when an odd-sized chunk is followed directly by the next chunk id, with no pad byte.
        bool unpaddedChunk = false;
    };

    // The readers assemble bytes in a fixed order, independent of the host: WAV sizes are
    // little-endian and AIFF sizes big-endian.
    juce::uint32 le32 (const juce::uint8* p) { return (juce::uint32) p[0] | (juce::uint32) p[1] << 8 | (juce::uint32) p[2] << 16 | (juce::uint32) p[3] << 24; }
    int le16 (const juce::uint8* p) { return p[0] | p[1] << 8; }
    juce::uint32 be32 (const juce::uint8* p) { return (juce::uint32) p[3] | (juce::uint32) p[2] << 8 | (juce::uint32) p[1] << 16 | (juce::uint32) p[0] << 24; }
    int be16 (const juce::uint8* p) { return p[1] | p[0] << 8; }

    // A chunk id counts as plausible when all four bytes are printable ASCII, from space to tilde.
    bool looksLikeChunkId (const juce::uint8* p)
    {
        for (int i = 0; i < 4; ++i)
            if (p[i] < 0x20 || p[i] > 0x7e)
                return false;
        return true;
    }

    HeaderFacts peekHeader (int fd)
    {
        HeaderFacts facts;
        // Only the first 64 KiB are examined; a format chunk beyond them leaves found false, and
        // libsndfile alone decides.
        std::vector<juce::uint8> bytes (1 << 16);
        const auto got = ::pread (fd, bytes.data(), bytes.size(), 0);
        // Fewer than 12 bytes cannot hold the RIFF or FORM header and its form type.
        if (got < 12)
            return facts;
        const auto n = (size_t) got;
        const auto* b = bytes.data();

        const bool wav = std::memcmp (b, "RIFF", 4) == 0 && std::memcmp (b + 8, "WAVE", 4) == 0;
        const bool aiff = std::memcmp (b, "FORM", 4) == 0 && (std::memcmp (b + 8, "AIFF", 4) == 0 || std::memcmp (b + 8, "AIFC", 4) == 0);
        if (! wav && ! aiff)
            return facts;

        facts.aiff = aiff;
        int blockAlign = 0, tag = 0;
        juce::int64 dataBytes = -1;
        bool haveFormat = false;

        // The loop needs a whole 8-byte chunk header; a body cut off by the buffer's end is
        // guarded by bodyBytes.
        for (size_t pos = 12; pos + 8 <= n;)
        {
            const auto* chunk = b + pos;
            const auto size = aiff ? be32 (chunk + 4) : le32 (chunk + 4);
            const auto* body = chunk + 8;
            const auto bodyBytes = n - pos - 8;

            if (wav && std::memcmp (chunk, "fmt ", 4) == 0 && bodyBytes >= 16)
            {
                tag = le16 (body);
                facts.channels = le16 (body + 2);
                blockAlign = le16 (body + 12);
                facts.bits = le16 (body + 14);
                // For this tag, when the chunk is large enough, the real format tag is read from
                // body offset 24 instead.
                if (tag == 0xfffe && size >= 40 && bodyBytes >= 26)
                    tag = le16 (body + 24);
                haveFormat = true;
            }
            else if (wav && std::memcmp (chunk, "data", 4) == 0)
            {
                dataBytes = size;
                // Recorded so that a failed open can name this layout as the reason.
                facts.dataBeforeFormat = ! haveFormat;
            }
            else if (aiff && std::memcmp (chunk, "COMM", 4) == 0 && bodyBytes >= 8)
            {
                facts.channels = be16 (body);
                facts.declaredFrames = be32 (body + 2);
                facts.bits = be16 (body + 6);
                // Only an AIFC file with a long enough COMM has a compression type at body offset
                // 18; plain AIFF is always integer.
                const bool compressed = std::memcmp (b + 8, "AIFC", 4) == 0 && bodyBytes >= 22;
                const auto* kind = body + 18;
                facts.pcm = ! compressed || std::memcmp (kind, "NONE", 4) == 0 || std::memcmp (kind, "twos", 4) == 0
                         || std::memcmp (kind, "sowt", 4) == 0;
                facts.floating = compressed && (std::memcmp (kind, "fl32", 4) == 0 || std::memcmp (kind, "FL32", 4) == 0
                                                || std::memcmp (kind, "fl64", 4) == 0 || std::memcmp (kind, "FL64", 4) == 0);
                // SSND's size is a 32-bit count of bytes: no more frames than that can hold.
                const auto frameBytes = (juce::int64) std::max (1, facts.channels) * std::max (1, (facts.bits + 7) / 8);
                // For example, stereo 16-bit frames take 4 bytes, so 1073741820 or more declared
                // frames are flagged as impossible.
                facts.impossible = facts.pcm && facts.declaredFrames * frameBytes > (juce::int64) 0xffffffffLL - 16;
                haveFormat = true;
            }

            // WAV needs both the format and the data size; AIFF takes its length from COMM, so it
            // stops there.
            if (haveFormat && (aiff || dataBytes >= 0))
                break;

            // Chunks are padded to even sizes; some writers forget, so follow the id that fits.
            auto next = pos + 8 + (size_t) size;
            // After an odd-sized chunk the pad byte is skipped, unless a plausible id starts right
            // at the unpadded position and does not also start one byte later, or that id is data
            // or fmt.
            const bool unpadded = next + 5 <= n && looksLikeChunkId (b + next)
                               && (! looksLikeChunkId (b + next + 1) || std::memcmp (b + next, "data", 4) == 0
                                   || std::memcmp (b + next, "fmt ", 4) == 0);
            if ((size & 1) != 0 && ! unpadded)
                ++next;
            else if ((size & 1) != 0)
                facts.unpaddedChunk = true;
            if (next <= pos)
                break;
            pos = next;
        }

        if (! haveFormat)
            return facts;

        facts.found = true;
        if (wav)
        {
            // Tag 1 means integer samples and tag 3 floating-point ones; any other tag sets
            // neither flag, so its sample size is not checked.
            facts.pcm = tag == 1;
            facts.floating = tag == 3;
            // Only where a frame has a fixed size; 0 and 0xFFFFFFFF mark a header written before
            // its length was known.
            const bool fixedSize = tag == 1 || tag == 3 || tag == 6 || tag == 7;
            // For example, 176400 data bytes with a block align of 4 give 44100 declared frames.
            if (fixedSize && blockAlign > 0 && dataBytes > 0 && dataBytes < 0xffffffffLL)
                facts.declaredFrames = dataBytes / blockAlign;
        }
        return facts;
    }

    juce::String quoted (const juce::String& path) { return "'" + path + "'"; }
} // namespace

InputAudio::~InputAudio()
{
    if (file != nullptr)
        sf_close (file);
}

bool InputAudio::open (const juce::String& path, juce::String& error)
{
    const bool standardInput = path == "-";
    // Messages about the path name it whole, messages about the audio only the file.
    const auto where = quoted (path);
    // Messages about the audio name only the quoted file name; messages about the path quote the
    // whole path.
    displayName = standardInput ? juce::String ("standard input") : quoted (path.fromLastOccurrenceOf ("/", false, false));
    int fd = STDIN_FILENO;
    bool stream = true;

    if (standardInput)
    {
        // Refuses a terminal on standard input, where no audio could arrive.
        if (::isatty (STDIN_FILENO))
            return (error = "standard input is a terminal; pipe audio into it or give a file name for IN"), false;
    }
    else
    {
        struct stat info {};
        if (::stat (path.toRawUTF8(), &info) != 0)
        {
            const int code = errno;
            if (code == ENOENT)
                return (error = "input file " + where + " does not exist"), false;
            if (code == ENAMETOOLONG)
                return (error = "the input path is too long for the system (" + juce::String (std::strerror (code)) + "): "
                              + where), false;
            return (error = "cannot open input " + where + ": " + juce::String (std::strerror (code))), false;
        }
        if (S_ISDIR (info.st_mode))
            return (error = "input " + where + " is a folder, not an audio file"), false;
        if (! S_ISREG (info.st_mode) && ! S_ISFIFO (info.st_mode) && ! S_ISCHR (info.st_mode))
            return (error = "input " + where + " is not a regular file, a pipe or a character device"), false;

        // FIFOs and character devices are streams: they cannot be peeked or measured in advance.
        stream = ! S_ISREG (info.st_mode);
        // A FIFO blocks here until something writes to it; SIGINT and SIGTERM still end the program.
        fd = ::open (path.toRawUTF8(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return (error = "cannot open input " + where + ": " + juce::String (std::strerror (errno))), false;
    }

    HeaderFacts facts;
    // pread at offset 0 needs a seekable file and leaves the read position alone, so libsndfile
    // still reads from the start.
    if (! stream)
        facts = peekHeader (fd);

    // Standard input's descriptor is never closed here.
    const auto closeOwn = [&] {
        if (! standardInput)
            ::close (fd);
    };

    // These header checks run before libsndfile opens the file and produce their own messages.
    if (facts.found)
    {
        if (facts.channels < 1 || facts.channels > 2)
            return closeOwn(), (error = displayName + " has " + juce::String (facts.channels)
                                      + " channels; only mono and stereo files are supported"), false;
        if (facts.pcm && facts.bits != 8 && facts.bits != 16 && facts.bits != 24 && facts.bits != 32)
            return closeOwn(), (error = displayName + " stores " + juce::String (facts.bits)
                                      + "-bit samples; WAV and AIFF files must use 8, 16, 24 or 32 bits"), false;
        if (facts.floating && facts.bits != 32 && facts.bits != 64)
            return closeOwn(), (error = displayName + " declares " + juce::String (facts.bits)
                                      + "-bit floating-point samples; only 32- and 64-bit ones exist"), false;
    }

    SF_INFO info {};
    // With SF_TRUE, sf_close also closes the descriptor of an opened file; standard input is
    // passed with SF_FALSE and stays open.
    file = sf_open_fd (fd, SFM_READ, &info, standardInput ? SF_FALSE : SF_TRUE);
    if (file == nullptr)
    {
        // sf_strerror with a null handle gives the last open error; known header layouts are named
        // in front of it.
        juce::String reason = sf_strerror (nullptr);
        if (facts.dataBeforeFormat)
            reason = "its audio data comes before its format chunk; " + reason;
        else if (facts.unpaddedChunk)
            reason = "a chunk of odd size lacks its pad byte; " + reason;
        closeOwn();
        if (stream)
            return (error = "cannot read " + displayName + " from a pipe: " + reason
                          + " (some formats, such as Ogg, need a regular file)"), false;
        return (error = "cannot read " + where + ": not an audio file this tool can decode (" + reason + ")"), false;
    }

    // Checked again after the open, because streams and formats other than WAV and AIFF skip the
    // header checks.
    if (info.channels < 1 || info.channels > 2)
        return (error = displayName + " has " + juce::String (info.channels) + " channels; only mono and stereo files are supported"),
               false;

    sampleRate = info.samplerate;
    // Written as a negated range test, so a NaN rate is refused as well; the rate must be between
    // 8 and 768 kHz.
    if (! (sampleRate >= 8000.0 && sampleRate <= 768000.0))
        return (error = displayName + " has an unsupported sample rate of " + juce::String (sampleRate) + " Hz"), false;

    numChannels = info.channels;

    if (! stream)
    {
        // libsndfile reports a WAV or AIFF file's length cut to its size; the header may have
        // declared more. For other formats its count is the header's.
        declaredLength = facts.found && facts.declaredFrames >= 0 ? facts.declaredFrames : (juce::int64) info.frames;
        impossibleLength = facts.found && facts.impossible;
        // The smaller of the two: if a header declares 100000 frames but the file holds 60000, the
        // expected length is 60000 and describeShortfall reports the difference.
        expectedLength = std::min<juce::int64> (declaredLength, info.frames);
    }
    return true;
}

int InputAudio::read (juce::AudioBuffer<float>& block, int numSamples)
{
    // Cleared first, so the frames after the end of the input are silence.
    block.clear();
    if (file == nullptr || numSamples <= 0)
        return 0;

    // The interleaved buffer only grows; malloc drops its old contents, which every read
    // overwrites.
    if (interleavedCapacity < numSamples)
    {
        interleaved.malloc ((size_t) numSamples * (size_t) numChannels);
        interleavedCapacity = numSamples;
    }

    // A negative count from libsndfile is treated as no frames.
    const auto got = (int) std::max<sf_count_t> (0, sf_readf_float (file, interleaved.get(), numSamples));
    // Frame i of channel ch sits at i * numChannels + ch; the block needs at least numChannels
    // channels and numSamples samples.
    for (int ch = 0; ch < numChannels; ++ch)
    {
        auto* dest = block.getWritePointer (ch);
        for (int i = 0; i < got; ++i)
            dest[i] = interleaved[(size_t) i * (size_t) numChannels + (size_t) ch];
    }
    framesRead += got;
    return got;
}

juce::String InputAudio::describeShortfall() const
{
    // The impossible-length warning takes priority over the shortfall warning.
    if (impossibleLength)
        return displayName + " declares an impossible length; rendered the " + juce::String (framesRead) + " frames it holds";
    // Streams keep a declared length of -1, so they never produce this warning.
    if (declaredLength > framesRead)
        return displayName + " ends after " + juce::String (framesRead) + " of its " + juce::String (declaredLength)
             + " declared frames; rendered what it holds";
    return {};
}

} // namespace ferrovox::render
