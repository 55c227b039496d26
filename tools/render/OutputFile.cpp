/*
 * Decides where the rendered audio goes and writes it there. OutputTarget::prepare follows
 * symbolic links from the output path, checks that the file and its folder allow replacing it, and
 * records an existing file's mode and owner. temporaryPath names a hidden per-process temporary in
 * the same folder, and removeStaleTemporaries deletes such temporaries of the same name left by
 * processes that no longer exist. OutputAudio writes either through libsndfile, over virtual I/O
 * callbacks onto a CheckedFileOutput (openFile), or as a WAV stream with a header it builds itself
 * (openStream). write converts float samples to the chosen size for both, so openFile or
 * openStream must come first.
 */
#include "OutputFile.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ferrovox::render
{

namespace
{
    juce::String quoted (const juce::String& path) { return "'" + path + "'"; }

    juce::String folderOf (const juce::String& path)
    {
        const auto folder = path.upToLastOccurrenceOf ("/", false, false);
        // A file directly under the root, such as "/x.wav", has "/" as its folder.
        return folder.isEmpty() ? juce::String ("/") : folder;
    }

    juce::String nameOf (const juce::String& path) { return path.fromLastOccurrenceOf ("/", false, false); }

    /** At most `maxBytes` of UTF-8, cut between characters. */
    std::string cutUtf8 (const std::string& text, size_t maxBytes)
    {
        // When a cut is needed, it steps back over continuation bytes (10xxxxxx), so a cut inside
        // a multibyte character moves to that character's first byte.
        if (text.size() <= maxBytes)
            return text;
        auto end = maxBytes;
        while (end > 0 && (static_cast<unsigned char> (text[end]) & 0xc0) == 0x80)
            --end;
        return text.substr (0, end);
    }

    // A temporary is ".<OUT's name, cut to fit>.<hash of the whole name>.<PID>.part": with a
    // PID of up to 7 digits that is at most NAME_MAX bytes.
    constexpr size_t maxPidDigits = 7;
    // Temporaries are found again by their prefix and this suffix, with only the PID between them.
    constexpr const char* temporarySuffix = ".part";
} // namespace

juce::String temporaryPrefixFor (const juce::String& name)
{
    const std::string utf8 = name.toStdString();
    // The hash covers the whole name, so two long names that are cut to the same text still get
    // different prefixes.
    juce::uint32 hash = 2166136261u; // FNV-1a, so that names cut alike still differ
    for (const char c : utf8)
        hash = (hash ^ static_cast<unsigned char> (c)) * 16777619u;

    // Two dots, 8 hex digits, one more dot, up to 7 PID digits and ".part" add up to 23 bytes;
    // with a NAME_MAX of 255 the name is cut to 232 bytes.
    const size_t fixed = 1 + 1 + 8 + 1 + maxPidDigits + std::strlen (temporarySuffix);
    // The prefix ends with a dot; temporaryPath appends the PID and the suffix.
    return "." + juce::String::fromUTF8 (cutUtf8 (utf8, NAME_MAX - fixed).c_str()) + "."
         + juce::String::toHexString ((juce::int64) hash).paddedLeft ('0', 8) + ".";
}

juce::String OutputTarget::temporaryPath() const
{
    // The PID keeps the temporaries of concurrent renders of the same output apart.
    return folder + "/" + temporaryPrefixFor (nameOf (path)) + juce::String ((int) ::getpid()) + temporarySuffix;
}

juce::StringArray OutputTarget::removeStaleTemporaries() const
{
    juce::StringArray removed;
    // The prefix is built from the output's name, so only temporaries of this output match.
    const auto prefix = temporaryPrefixFor (nameOf (path)).toStdString();
    DIR* dir = ::opendir (folder.toRawUTF8());
    if (dir == nullptr)
        return removed;

    while (const auto* entry = ::readdir (dir))
    {
        const std::string name = entry->d_name;
        const auto suffixLength = std::strlen (temporarySuffix);
        // An entry must begin with the prefix, end with ".part" and have something in between.
        if (name.size() <= prefix.size() + suffixLength || name.compare (0, prefix.size(), prefix) != 0
            || name.compare (name.size() - suffixLength, suffixLength, temporarySuffix) != 0)
            continue;

        const auto digits = name.substr (prefix.size(), name.size() - prefix.size() - suffixLength);
        // The part in between must be 1 to 7 decimal digits, the PID form that temporaryPath
        // writes.
        if (digits.empty() || digits.size() > maxPidDigits || digits.find_first_not_of ("0123456789") != std::string::npos)
            continue;

        // Only a temporary whose writer is gone: a running render keeps its own.
        const auto pid = (pid_t) std::stol (digits);
        // kill with signal 0 only probes: a live process, or any failure other than ESRCH (such as
        // EPERM for another user's process), keeps the file.
        if (pid == ::getpid() || ::kill (pid, 0) == 0 || errno != ESRCH)
            continue;

        const auto full = folder + "/" + juce::String::fromUTF8 (name.c_str());
        // Only names that were actually removed are reported.
        if (::unlink (full.toRawUTF8()) == 0)
            removed.add (juce::String::fromUTF8 (name.c_str()));
    }
    ::closedir (dir);
    return removed;
}

bool OutputTarget::prepare (const juce::String& absolutePath, juce::String& error)
{
    if (absolutePath == "-")
    {
        // Standard output is used as a stream; there is no file path to check.
        toStandardOutput = true;
        if (::isatty (STDOUT_FILENO))
            return (error = "standard output is a terminal; redirect it (ferrovox-render IN - > out.wav) or give a file name for OUT"),
                   false;
        return true;
    }

    path = absolutePath;

    // Follow symbolic links to the file they name, existing or not.
    for (int hops = 0;; ++hops)
    {
        struct stat link {};
        // Stops at the first path that is not a link, including a target that does not exist yet.
        if (::lstat (path.toRawUTF8(), &link) != 0 || ! S_ISLNK (link.st_mode))
            break;
        // After 40 hops the chain is treated as a loop.
        if (hops == 40)
            return (error = "output " + quoted (absolutePath) + " is a loop of symbolic links"), false;

        char target[PATH_MAX + 1] {};
        // readlink does not add a terminator; the returned length bounds the text.
        const auto length = ::readlink (path.toRawUTF8(), target, PATH_MAX);
        if (length < 0)
            return (error = "cannot follow the link " + quoted (path) + ": " + juce::String (std::strerror (errno))), false;
        const auto text = juce::String::fromUTF8 (target, (int) length);
        // A relative link target is resolved against the folder of the link itself.
        path = text.startsWith ("/") ? text : folderOf (path) + "/" + text;
    }

    folder = folderOf (path);
    // When a link was followed, messages name both the target and the given path.
    const auto shown = path == absolutePath ? quoted (path) : quoted (path) + " (the target of " + quoted (absolutePath) + ")";

    struct stat info {};
    if (::stat (path.toRawUTF8(), &info) == 0)
    {
        if (S_ISDIR (info.st_mode))
            return (error = "output " + shown + " is a folder"), false;
        if (! S_ISREG (info.st_mode))
            return (error = "output " + shown + " is not a regular file (a device, FIFO or socket); "
                            "give a file name for OUT, or - for standard output"), false;

        // A file its owner made read-only is kept, not replaced behind their back.
        if ((info.st_mode & 0222) == 0)
            return (error = "output " + shown + " is read-only; make it writable or choose another name"), false;
        // Checks write permission on the file itself, beyond the mode bits tested above.
        if (::access (path.toRawUTF8(), W_OK) != 0)
            return (error = "cannot replace output " + shown + ": " + juce::String (std::strerror (errno))), false;

        exists = true;
        // The existing file's mode bits, owner and group are recorded for the caller.
        permissions = (int) (info.st_mode & 07777);
        owner = (int) info.st_uid;
        group = (int) info.st_gid;
    }
    else if (errno == ENAMETOOLONG)
        return (error = "the output path is too long for the system (" + juce::String (std::strerror (errno)) + "): " + shown), false;
    else if (errno != ENOENT)
        return (error = "cannot reach output " + shown + ": " + juce::String (std::strerror (errno))), false;
    else if (nameOf (path).getNumBytesAsUTF8() > NAME_MAX)
        return (error = "the output name is longer than the " + juce::String (NAME_MAX) + " bytes a file name may have: " + shown),
               false;

    struct stat folderInfo {};
    if (::stat (folder.toRawUTF8(), &folderInfo) != 0)
    {
        // ENOTDIR means that some part of the folder's path is not a folder.
        if (errno == ENOENT || errno == ENOTDIR)
            return (error = "output folder " + quoted (folder) + " does not exist"), false;
        return (error = "cannot reach output folder " + quoted (folder) + ": " + juce::String (std::strerror (errno))), false;
    }
    if (! S_ISDIR (folderInfo.st_mode))
        return (error = "output folder " + quoted (folder) + " is not a folder"), false;

    // The temporary is created there and renamed over OUT: both need the folder's write right.
    if (::access (folder.toRawUTF8(), W_OK | X_OK) != 0)
        return (error = "cannot write to the output folder " + quoted (folder) + ": " + juce::String (std::strerror (errno))), false;

    // In a sticky folder (like /tmp) only the owner of a file or of the folder may replace it.
    const auto me = ::geteuid();
    // Root is exempt; otherwise the effective user must own the file or the sticky folder.
    if (exists && (folderInfo.st_mode & S_ISVTX) != 0 && me != 0 && (uid_t) owner != me && folderInfo.st_uid != me)
        return (error = "cannot replace output " + shown + ": it belongs to another user and its folder " + quoted (folder)
                      + " lets only the owner replace it"), false;

    return true;
}

//==============================================================================
namespace
{
    // The user pointer is the CheckedFileOutput given to sf_open_virtual.
    CheckedFileOutput& streamOf (void* user) { return *static_cast<CheckedFileOutput*> (user); }

    sf_count_t ioLength (void* user) { return streamOf (user).getSize(); }

    sf_count_t ioSeek (sf_count_t offset, int whence, void* user)
    {
        auto& out = streamOf (user);
        // The base is the current position, the size or 0, depending on whence.
        const auto base = whence == SEEK_CUR ? out.getPosition() : whence == SEEK_END ? out.getSize() : 0;
        // Returns the new position, or -1 when the stream cannot seek there.
        return out.setPosition (base + offset) ? out.getPosition() : -1;
    }

    sf_count_t ioRead (void* data, sf_count_t count, void* user) { return std::max<sf_count_t> (0, streamOf (user).read (data, count)); }

    sf_count_t ioWrite (const void* data, sf_count_t count, void* user)
    {
        // All or nothing: the full count when every byte was written, 0 otherwise.
        return streamOf (user).write (data, (size_t) count) ? count : 0;
    }

    sf_count_t ioTell (void* user) { return streamOf (user).getPosition(); }
} // namespace

// Closes the libsndfile file only if close has not already done so.
OutputAudio::~OutputAudio()
{
    if (file != nullptr)
        sf_close (file);
}

// The test is case-insensitive; a name without a dot or with an unknown extension gets WAV.
OutputAudio::Container OutputAudio::containerFor (const juce::String& fileName)
{
    const auto extension = fileName.fromLastOccurrenceOf (".", false, false).toLowerCase();
    if (! fileName.contains ("."))
        return Container::wav;
    if (extension == "flac")
        return Container::flac;
    if (extension == "aif" || extension == "aiff" || extension == "aifc")
        return Container::aiff;
    return Container::wav;
}

juce::String OutputAudio::nameOf (Container container)
{
    return container == Container::flac ? "FLAC" : container == Container::aiff ? "AIFF" : "WAV";
}

bool OutputAudio::openFile (CheckedFileOutput& out, Container container, double sampleRate, int numChannels, int bitsPerSample,
                            juce::String& error)
{
    target = &out;
    channels = numChannels;
    bits = bitsPerSample;

    // 16 and 24 bits give integer PCM; any other size gives 32-bit float.
    const int subtype = bits == 16 ? SF_FORMAT_PCM_16 : bits == 24 ? SF_FORMAT_PCM_24 : SF_FORMAT_FLOAT;
    // WAV is opened as RF64 and downgraded below, so files larger than a RIFF header can describe
    // still work.
    const int major = container == Container::flac ? SF_FORMAT_FLAC : container == Container::aiff ? SF_FORMAT_AIFF : SF_FORMAT_RF64;

    SF_INFO info {};
    info.samplerate = (int) sampleRate;
    info.channels = numChannels;
    info.format = major | subtype;

    io = { ioLength, ioSeek, ioRead, ioWrite, ioTell };
    // out is libsndfile's user data and must outlive the file until close.
    file = sf_open_virtual (&io, SFM_WRITE, &info, &out);
    if (file == nullptr)
        return (error = "cannot write a " + juce::String (bits) + "-bit " + nameOf (container) + " file at "
                      + juce::String ((int) sampleRate) + " Hz: " + sf_strerror (nullptr)), false;

    // RF64 only when the file outgrows what a RIFF header can say; a plain WAV otherwise.
    if (container == Container::wav && sf_command (file, SFC_RF64_AUTO_DOWNGRADE, nullptr, SF_TRUE) != SF_TRUE)
        return (error = "cannot write a WAV file: " + juce::String (sf_strerror (file))), false;
    return true;
}

bool OutputAudio::openStream (CheckedFileOutput& out, double sampleRate, int numChannels, int bitsPerSample,
                              juce::int64 expectedFrames)
{
    target = &out;
    channels = numChannels;
    bits = bitsPerSample;

    // A stream cannot go back to fix its header: it declares the length when that is known,
    // else the largest, which readers of a pipe take as "until the end".
    const int blockAlign = channels * bits / 8;
    // The length is declared only when the data fits a 32-bit size together with the 36 header
    // bytes: stereo 16-bit at 44100 frames gives 176400 data bytes and 176436 RIFF bytes.
    const auto known = expectedFrames >= 0 && expectedFrames * blockAlign <= 0xffffffffLL - 36;
    const auto dataBytes = known ? (juce::uint32) (expectedFrames * blockAlign) : 0xffffffffu;
    const auto riffBytes = known ? dataBytes + 36 : 0xffffffffu;

    juce::MemoryOutputStream header;
    header.write ("RIFF", 4);
    // JUCE streams write integers little-endian, as RIFF requires.
    header.writeInt ((int) riffBytes);
    header.write ("WAVEfmt ", 8);
    header.writeInt (16);
    // Format tag 3 for 32-bit float, 1 for integer PCM.
    header.writeShort (bits == 32 ? 3 : 1);
    header.writeShort ((short) channels);
    header.writeInt ((int) sampleRate);
    // Bytes per second: the sample rate times the bytes per frame.
    header.writeInt ((int) sampleRate * blockAlign);
    header.writeShort ((short) blockAlign);
    header.writeShort ((short) bits);
    header.write ("data", 4);
    header.writeInt ((int) dataBytes);
    return out.write (header.getData(), header.getDataSize());
}

bool OutputAudio::write (const juce::AudioBuffer<float>& buffer, int start, int numSamples)
{
    const auto count = (size_t) numSamples * (size_t) channels;
    // Maps interleaved index i to channel i % channels of frame start + i / channels.
    const auto sample = [&] (size_t i) { return buffer.getSample ((int) (i % (size_t) channels), start + (int) (i / (size_t) channels)); };

    // 32-bit output is float: it goes to libsndfile as it is, or to the stream as little-endian
    // bytes.
    if (bits == 32)
    {
        floats.resize (count);
        for (size_t i = 0; i < count; ++i)
            floats[i] = sample (i);
        if (file != nullptr)
            return sf_writef_float (file, floats.data(), numSamples) == numSamples;

        bytes.resize (count * 4);
        for (size_t i = 0; i < count; ++i)
        {
            juce::uint32 word;
            std::memcpy (&word, &floats[i], 4);
            // Bytes are taken by shifting, so the stream is little-endian on any host.
            for (size_t b = 0; b < 4; ++b)
                bytes[i * 4 + b] = (char) (word >> (8 * b));
        }
        return target->write (bytes.data(), bytes.size());
    }

    // For 16 bits, 1.0 scales to 32768 and is clamped to 32767, while -1.0 gives -32768; 24 bits
    // use ±8388608 in the same way.
    const double scale = bits == 16 ? 32768.0 : 8388608.0;
    ints.resize (count);
    for (size_t i = 0; i < count; ++i)
        ints[i] = (int) juce::jlimit (-scale, scale - 1.0, std::round ((double) sample (i) * scale));

    if (file != nullptr)
    {
        for (auto& v : ints)
            v = (int) ((juce::uint32) v << (32 - bits)); // libsndfile takes integers left-aligned
        return sf_writef_int (file, ints.data(), numSamples) == numSamples;
    }

    const size_t width = (size_t) bits / 8;
    bytes.resize (count * width);
    for (size_t i = 0; i < count; ++i)
        for (size_t b = 0; b < width; ++b)
            bytes[i * width + b] = (char) ((juce::uint32) ints[i] >> (8 * b));
    return target->write (bytes.data(), bytes.size());
}

bool OutputAudio::close()
{
    // With nothing open there is nothing to fail, so it returns true.
    if (file == nullptr)
        return true;
    const bool closed = sf_close (file) == 0;
    // Cleared so that the destructor and later calls do not close the file again.
    file = nullptr;
    return closed;
}

} // namespace ferrovox::render
