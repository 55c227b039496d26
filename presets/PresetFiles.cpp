#include "PresetFiles.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ferrovox
{

namespace
{
    /** The deepest nesting of objects and arrays in a JSON text, ignoring brackets in strings. */
    int nestingDepth (const juce::String& text)
    {
        int depth = 0, deepest = 0;
        bool inString = false, escaped = false;
        juce::juce_wchar quote = 0;

        for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
        {
            const auto c = *p;

            if (inString)
            {
                if (escaped)
                    escaped = false;
                else if (c == '\\')
                    escaped = true;
                else if (c == quote)
                    inString = false;
                continue;
            }

            if (c == '"' || c == '\'')
            {
                inString = true;
                quote = c;
            }
            else if (c == '{' || c == '[')
            {
                deepest = std::max (deepest, ++depth);
            }
            else if (c == '}' || c == ']')
            {
                depth = std::max (0, depth - 1);
            }
        }

        return deepest;
    }

    bool isSurrogate (juce::juce_wchar c) { return c >= 0xd800 && c <= 0xdfff; }

    /** JSON escapes a character beyond the Basic Multilingual Plane as the two halves of its
        UTF-16 pair, and JUCE's writer does so for every such character (an emoji in a preset
        name), but its parser reads each half as a character of its own. This joins the halves
        again; a half without its partner is no character at all and reads as U+FFFD. */
    juce::String joinSurrogatePairs (const juce::String& text)
    {
        auto p = text.getCharPointer();
        while (! p.isEmpty() && ! isSurrogate (*p))
            ++p;
        if (p.isEmpty())
            return text;

        juce::String joined;
        joined.preallocateBytes (text.getNumBytesAsUTF8());
        for (p = text.getCharPointer(); ! p.isEmpty();)
        {
            const auto c = p.getAndAdvance();
            if (! isSurrogate (c))
            {
                joined += c;
                continue;
            }

            const auto next = *p;
            if (c <= 0xdbff && next >= 0xdc00 && next <= 0xdfff)
            {
                joined += (juce::juce_wchar) (0x10000 + ((c - 0xd800) << 10) + (next - 0xdc00));
                ++p;
            }
            else
            {
                joined += (juce::juce_wchar) 0xfffd;
            }
        }

        return joined;
    }

    void joinSurrogatePairsIn (juce::var& value)
    {
        if (value.isString())
        {
            value = joinSurrogatePairs (value.toString());
        }
        else if (auto* array = value.getArray())
        {
            for (auto& item : *array)
                joinSurrogatePairsIn (item);
        }
        else if (auto* object = value.getDynamicObject())
        {
            auto& properties = object->getProperties();
            for (int i = 0; i < properties.size(); ++i)
                joinSurrogatePairsIn (*properties.getVarPointerAt (i));
        }
    }
} // namespace

juce::var parseJsonText (const juce::String& text)
{
    if (nestingDepth (text) > kMaxJsonNesting)
        return {};

    juce::var result;
    if (juce::JSON::parse (text, result).failed())
        return {};

    joinSurrogatePairsIn (result);
    return result;
}

juce::var parseJsonBytes (const void* data, size_t numBytes)
{
    if (numBytes > (size_t) kMaxPresetFileBytes)
        return {};

    // JSON is UTF-8. Anything else is not one of our files, and JUCE's decoder would read past
    // the end of a text cut inside a multi-byte character. Editors on some systems start UTF-8
    // files with a byte-order mark: it is not part of the text.
    auto* text = static_cast<const char*> (data);
    if (numBytes >= 3 && std::memcmp (text, "\xef\xbb\xbf", 3) == 0)
        text += 3, numBytes -= 3;

    if (numBytes == 0 || ! juce::CharPointer_UTF8::isValidString (text, (int) numBytes))
        return {};

    return parseJsonText (juce::String::fromUTF8 (text, (int) numBytes));
}

juce::var readJsonFile (const juce::File& file, JsonFileProblem* problem)
{
    const auto failWith = [problem] (const juce::String& why, bool unreadable = true) {
        if (problem != nullptr)
            *problem = { unreadable, why };
        return juce::var();
    };
    const auto tooLarge = "is larger than " + juce::String (kMaxPresetFileBytes) + " bytes ("
                        + juce::String (kMaxPresetFileBytes >> 20) + " MiB), the limit for a preset file";

    const int fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
    {
        const auto error = errno;
        if (error == ENOENT)
            return failWith ("does not exist");
        if (error == ENAMETOOLONG)
            return failWith ("cannot be opened: its path is too long");
        return failWith ("cannot be read (" + juce::String (std::strerror (error)) + ")");
    }

    struct stat info {};
    juce::MemoryBlock data;
    juce::String why;

    if (::fstat (fd, &info) != 0)
        why = "cannot be read (" + juce::String (std::strerror (errno)) + ")";
    else if (S_ISDIR (info.st_mode))
        why = "is a folder, not a file";
    else if (! S_ISREG (info.st_mode))
        why = "is not a regular file";
    else if (info.st_size > kMaxPresetFileBytes)
        why = tooLarge;
    else
    {
        // The file may grow while it is read: never more than the limit and one byte.
        data.setSize ((size_t) kMaxPresetFileBytes + 1);
        size_t total = 0;
        for (;;)
        {
            const auto got = ::read (fd, static_cast<char*> (data.getData()) + total, data.getSize() - total);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                why = "cannot be read (" + juce::String (std::strerror (errno)) + ")";
            if (got <= 0)
                break;
            total += (size_t) got;
            if (total == data.getSize())
                break;
        }
        data.setSize (total);
        if (why.isEmpty() && total > (size_t) kMaxPresetFileBytes)
            why = tooLarge;
    }

    ::close (fd);

    if (why.isNotEmpty())
        return failWith (why);

    auto result = parseJsonBytes (data.getData(), data.getSize());
    if (result.isVoid())
    {
        const auto* bytes = static_cast<const char*> (data.getData());
        return failWith (data.getSize() > 0 && ! juce::CharPointer_UTF8::isValidString (bytes, (int) data.getSize())
                             ? "is not UTF-8 text"
                             : "is not JSON",
                         false);
    }

    return result;
}

PresetValues presetValuesFromJson (const juce::var& object)
{
    PresetValues values;
    for (const auto& field : kPresetFields)
    {
        const auto json = object.getProperty (field.id, {});
        values.set (field, field.isTapeType() ? (float) jsonToTapeType (json) : jsonToFloat (json));
    }
    return values;
}

void addPresetValuesToJson (juce::DynamicObject& object, const PresetValues& values, const std::array<int, 8>& order)
{
    for (const auto index : order)
    {
        const auto& field = kPresetFields[(size_t) index];
        if (field.isTapeType())
            object.setProperty (field.id, values.tapeType);
        else
            object.setProperty (field.id, (double) values.get (field));
    }
}

juce::String printableName (const juce::String& name)
{
    juce::String shown;
    for (auto p = name.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;
        if (c < 0x20 || (c >= 0x7f && c < 0xa0))
            shown << "\\x" << juce::String::toHexString ((int) c).paddedLeft ('0', 2);
        else
            shown << juce::String::charToString (c);
    }
    return shown;
}

juce::String jsonToName (const juce::var& value)
{
    // Strings, and numbers as they read; an object or array is no name (JUCE would describe it
    // as "Object 0x...").
    if (value.isString() || value.isInt() || value.isInt64() || value.isDouble() || value.isBool())
        return value.toString();
    return {};
}

float jsonToFloat (const juce::var& value)
{
    const auto number = (double) value;
    if (! std::isfinite (number))
        return 0.0f;

    constexpr auto largest = (double) std::numeric_limits<float>::max();
    return (float) juce::jlimit (-largest, largest, number);
}

int jsonToTapeType (const juce::var& value)
{
    const auto number = (double) value;
    if (! std::isfinite (number))
        return 0;

    // Far outside any index, yet safe to truncate into an int.
    return (int) juce::jlimit (-1.0e6, 1.0e6, number);
}


} // namespace ferrovox
