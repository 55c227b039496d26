#include "PresetFiles.h"

#include <cmath>
#include <limits>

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
    // the end of a text cut inside a multi-byte character.
    const auto* text = static_cast<const char*> (data);
    if (numBytes == 0 || ! juce::CharPointer_UTF8::isValidString (text, (int) numBytes))
        return {};

    return parseJsonText (juce::String::fromUTF8 (text, (int) numBytes));
}

juce::var readJsonFile (const juce::File& file)
{
    if (! file.existsAsFile() || file.getSize() > kMaxPresetFileBytes)
        return {};

    juce::FileInputStream stream (file);
    if (! stream.openedOk())
        return {};

    juce::MemoryBlock data;
    if (stream.readIntoMemoryBlock (data, kMaxPresetFileBytes + 1) > (size_t) kMaxPresetFileBytes)
        return {};

    return parseJsonBytes (data.getData(), data.getSize());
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

bool writeTextFileSafely (const juce::File& file, const juce::String& text)
{
    if (file.isDirectory())
        return false;

    const auto temp = file.getSiblingFile ("." + file.getFileName() + ".tmp").getNonexistentSibling (false);

    bool written = false;
    {
        juce::FileOutputStream stream (temp);
        if (stream.openedOk())
        {
            written = stream.writeText (text, false, false, nullptr);
            stream.flush();
            written = written && stream.getStatus().wasOk();
        }
    }

    const auto utf8Size = (juce::int64) text.getNumBytesAsUTF8();
    written = written && temp.getSize() == utf8Size && temp.loadFileAsString() == text;

    if (written && temp.replaceFileIn (file))
        return true;

    temp.deleteFile();
    return false;
}

} // namespace ferrovox
