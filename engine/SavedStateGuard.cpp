#include "SavedStateGuard.h"

#include <cmath>
#include <cstring>
#include <iterator>
#include <string_view>

namespace ferrovox
{

namespace
{
    constexpr juce::uint32 magicXmlNumber = 0x21324356;

    bool startsWith (const char* text, int remaining, const char* prefix) noexcept
    {
        const auto length = (int) std::strlen (prefix);
        return remaining >= length && std::memcmp (text, prefix, (size_t) length) == 0;
    }

    bool isNameCharacter (char c) noexcept
    {
        return c != '=' && c != '/' && c != '>' && c != '"' && c != '\'' && ! juce::CharacterFunctions::isWhitespace (c);
    }

    /** Checks the attributes of a start tag (the text between '<' and '>'): at most
        maxAttributes of them, no name twice. Linear in the tag's length. */
    juce::String checkAttributes (const char* tag, int length, int maxAttributes)
    {
        std::string_view names[16];
        jassert (maxAttributes <= (int) std::size (names));
        int count = 0, i = 0;

        while (i < length && isNameCharacter (tag[i])) // the element's name
            ++i;

        while (i < length)
        {
            if (! isNameCharacter (tag[i]))
            {
                if (tag[i] == '"' || tag[i] == '\'')
                {
                    const auto quote = tag[i++];
                    while (i < length && tag[i] != quote)
                        ++i;
                }
                ++i;
                continue;
            }

            const auto start = i;
            while (i < length && isNameCharacter (tag[i]))
                ++i;
            const std::string_view name (tag + start, (size_t) (i - start));

            for (int k = 0; k < count; ++k)
                if (names[k] == name)
                    return "an element repeats its attribute \"" + juce::String (name.data(), name.size()) + "\"";

            if (count == maxAttributes)
                return "an element has more than " + juce::String (maxAttributes) + " attributes";

            names[count++] = name;
        }

        return {};
    }

    /** Index just past the first `terminator` at or after `from`, or -1. */
    int skipPast (const char* text, int numBytes, int from, const char* terminator) noexcept
    {
        const auto length = (int) std::strlen (terminator);
        for (int i = from; i + length <= numBytes; ++i)
            if (std::memcmp (text + i, terminator, (size_t) length) == 0)
                return i + length;
        return -1;
    }
} // namespace

juce::String SavedStateGuard::checkShape (const char* text, int numBytes)
{
    // Processing instructions only ahead of the root element (the XML declaration). After a
    // damaged tag, JUCE's parser reads on as text, skips a "<?" instruction as white space and
    // then steps back over it to read text again, forever. Our own states escape every '<' in
    // their values, so no "<?" can follow the root's start, inside quotes or not.
    for (int i = 0; i + 1 < numBytes; ++i)
    {
        if (text[i] != '<' || text[i + 1] == '?' || text[i + 1] == '!')
            continue;

        if (skipPast (text, numBytes, i + 1, "<?") >= 0)
            return "it holds a processing instruction after its first element, which a saved state never has";
        break;
    }

    int depth = 0, elements = 0;

    for (int i = 0; i < numBytes;)
    {
        if (text[i] != '<')
        {
            ++i;
            continue;
        }

        const char* here = text + i;
        const int remaining = numBytes - i;

        if (startsWith (here, remaining, "<!--"))
            i = skipPast (text, numBytes, i + 4, "-->");
        else if (startsWith (here, remaining, "<![CDATA["))
            i = skipPast (text, numBytes, i + 9, "]]>");
        else if (startsWith (here, remaining, "<?"))
            i = skipPast (text, numBytes, i + 2, "?>");
        else if (startsWith (here, remaining, "<!"))
            return "it declares a document type, which a saved state never has";
        else
        {
            // A tag: find its end outside quoted attribute values.
            const bool closing = startsWith (here, remaining, "</");
            char quote = 0;
            int end = i + 1;
            for (; end < numBytes; ++end)
            {
                const char c = text[end];
                if (quote != 0)
                    quote = c == quote ? 0 : quote;
                else if (c == '"' || c == '\'')
                    quote = c;
                else if (c == '>')
                    break;
            }

            if (end >= numBytes)
                return {}; // unterminated: the parser rejects it without recursing

            if (closing)
                --depth;
            else if (depth + 1 > maxDepth)
                return "its XML nests deeper than " + juce::String (maxDepth) + " levels";
            else if (++elements > maxElements)
                return "it has more than " + juce::String (maxElements)
                     + " elements; a saved state has one for each parameter";
            else
            {
                if (auto problem = checkAttributes (here + 1, end - i - 1, maxAttributes); problem.isNotEmpty())
                    return problem;
                if (text[end - 1] != '/')
                    ++depth;
            }

            i = end + 1;
        }

        if (i < 0)
            return {}; // unterminated comment or declaration: the parser rejects it
    }

    return {};
}

std::unique_ptr<juce::XmlElement> SavedStateGuard::parse (const void* data, int sizeInBytes, juce::String& problem)
{
    // The same acceptance rules as juce::AudioProcessor::getXmlFromBinary, checks first.
    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != magicXmlNumber)
    {
        problem = "it does not start like a saved state";
        return {};
    }

    const auto declared = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
    if (declared <= 0)
    {
        problem = "its length field is " + juce::String (declared);
        return {};
    }

    const int numBytes = juce::jmin (sizeInBytes - 8, declared);
    if (numBytes > maxTextBytes)
    {
        problem = "its XML is " + juce::String (numBytes) + " bytes long; a saved state is at most "
                + juce::String (maxTextBytes) + " bytes";
        return {};
    }

    const auto* text = static_cast<const char*> (data) + 8;

    // The state is written as UTF-8. Anything else is damage, and JUCE's decoder would read past
    // the end of a text cut inside a multi-byte character.
    if (! juce::CharPointer_UTF8::isValidString (text, numBytes))
    {
        problem = "its text is not valid UTF-8";
        return {};
    }

    problem = checkShape (text, numBytes);
    if (problem.isNotEmpty())
        return {};

    auto xml = juce::parseXML (juce::String::fromUTF8 (text, numBytes));
    if (xml == nullptr)
        problem = "its XML cannot be parsed";
    return xml;
}

std::optional<juce::ValueTree> SavedStateGuard::acceptedState (const void* data, int sizeInBytes,
                                                               const juce::Identifier& type, juce::String& problem,
                                                               juce::StringArray* dropped)
{
    const auto xml = parse (data, sizeInBytes, problem);
    if (xml == nullptr)
        return std::nullopt;

    if (! xml->hasTagName (type.toString()))
    {
        problem = "its root element is <" + xml->getTagName() + ">, not <" + type.toString() + ">";
        return std::nullopt;
    }

    auto state = juce::ValueTree::fromXml (*xml);
    const auto droppedValues = dropUnusableValues (state);
    if (dropped != nullptr)
        *dropped = droppedValues;
    return state;
}

std::optional<float> SavedStateGuard::parseValue (const juce::String& text)
{
    const auto trimmed = text.trim();
    auto p = trimmed.getCharPointer();

    // sign? digits [. digits] [e sign? digits], with at least one digit in the mantissa
    if (*p == '-' || *p == '+')
        ++p;
    int digits = 0;
    while (p.isDigit())
        ++p, ++digits;
    if (*p == '.')
        for (++p; p.isDigit(); ++p)
            ++digits;
    if (digits == 0)
        return std::nullopt;
    if (*p == 'e' || *p == 'E')
    {
        ++p;
        if (*p == '-' || *p == '+')
            ++p;
        if (! p.isDigit())
            return std::nullopt;
        while (p.isDigit())
            ++p;
    }
    if (! p.isEmpty())
        return std::nullopt;

    const auto value = (float) trimmed.getDoubleValue();
    if (! std::isfinite (value))
        return std::nullopt;
    return value;
}

juce::StringArray SavedStateGuard::dropUnusableValues (juce::ValueTree& state)
{
    static const juce::Identifier valueId ("value"), idId ("id");
    juce::StringArray dropped;

    for (auto child : state)
    {
        // Every child counts, whatever its name: the parameter tree takes a value from the first
        // child whose id matches. (A state that repeats an attribute never gets this far.)
        if (! child.hasProperty (valueId))
            continue;

        const auto text = child.getProperty (valueId).toString();
        if (parseValue (text))
            continue;

        dropped.add (child.getProperty (idId).toString() + ": \"" + text + "\" is not a finite number");
        child.removeProperty (valueId, nullptr);
    }

    return dropped;
}

void SavedStateGuard::completeValues (juce::AudioProcessorValueTreeState& apvts)
{
    static const juce::Identifier valueId ("value"), idId ("id");

    for (auto* parameter : apvts.processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        if (ranged == nullptr)
            continue;

        auto child = apvts.state.getChildWithProperty (idId, ranged->paramID);
        if (child.isValid() && ! child.hasProperty (valueId))
            child.setProperty (valueId, apvts.getRawParameterValue (ranged->paramID)->load(), nullptr);
    }
}

} // namespace ferrovox
