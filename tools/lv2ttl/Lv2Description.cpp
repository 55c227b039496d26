/*
 * Rewrites the Turtle text of an LV2 plug-in description, parameter by parameter, and then adjusts
 * a few plug-in statements. correctDescription walks the processor's parameters. For each one,
 * findStatements locates its block in the text and describeParameter's output replaces it;
 * describeParameter formats numbers through floatLiteral and shortestEquivalent, and it writes
 * scale points only for ranges that hasWholeNumberSteps accepts. After the parameters it adds
 * mailto: to bare maintainer mailbox URIs, adds a class beside lv2:Plugin and may add a licence
 * line. describeParameter writes the same "plug:ID" header that findStatements searches for, so a
 * second run finds and replaces the same blocks.
 */
#include "Lv2Description.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace ferrovox::lv2ttl
{

namespace
{
    juce::String quoted (const juce::String& text)
    {
        // Backslashes are escaped first, so the backslashes added for quotes and newlines are not
        // doubled again: a"b becomes "a\"b".
        return "\"" + text.replace ("\\", "\\\\").replace ("\"", "\\\"").replace ("\n", "\\n") + "\"";
    }

    /** Whole-number plain values from the range's start to its end, one per step. */
    bool hasWholeNumberSteps (const juce::RangedAudioParameter& parameter)
    {
        const auto& range = parameter.getNormalisableRange();
        const auto isWhole = [] (float v) { return std::floor (v) == v; };

        // The step must be exactly 1, both ends must be whole, and the span must be from 1 to 999,
        // which keeps the scale point list bounded: 0..4 qualifies, 0..1 in steps of 0.5 does not,
        // and 0..1000 does not.
        return range.interval == 1.0f && isWhole (range.start) && isWhole (range.end)
            && range.end - range.start >= 1.0f && range.end - range.start < 1000.0f;
    }

    /** The value with the fewest significant digits that the parameter takes as the same
        normalised value (0.05 rather than the 0.049999997 that a round trip through the
        normalised default gives).
    */
    float shortestEquivalent (const juce::RangedAudioParameter& parameter, float plain)
    {
        const auto normalised = parameter.convertTo0to1 (plain);
        char text[32] = {};

        // Tries 1 to 9 significant digits; 9 digits represent any float exactly, so the last try
        // normally matches. For example, 0.049999997 printed with 2 digits is "0.05", which maps
        // to the same normalised value and is returned.
        for (int digits = 1; digits <= 9; ++digits)
        {
            std::snprintf (text, sizeof (text), "%.*g", digits, (double) plain);
            const auto candidate = std::strtof (text, nullptr);
            // Exact comparison of normalised values: a shorter candidate counts only if the
            // parameter cannot tell it apart from plain.
            if (parameter.convertTo0to1 (candidate) == normalised)
                return candidate;
        }

        return plain;
    }

    juce::String textAt (const juce::RangedAudioParameter& parameter, float plain)
    {
        // The parameter's own display text for a plain value, limited to 1024 characters.
        return parameter.getText (parameter.convertTo0to1 (plain), 1024);
    }

    /** Where a parameter's statements start and end ("plug:ID ... ." up to the line end). */
    juce::Range<int> findStatements (const juce::String& ttl, const juce::String& iri)
    {
        // Matches exactly the first two lines that describeParameter writes, tab and newline
        // included; a block laid out differently is not found.
        const auto start = ttl.indexOf ("plug:" + iri + "\n\ta lv2:Parameter ;");
        if (start < 0)
            return {};

        // The first " .\n" after the start ends the block, and the returned range includes those 3
        // characters, because the replacement brings its own terminator. An empty range means not
        // found.
        const auto end = ttl.indexOf (start, " .\n");
        if (end < 0)
            return {};

        return { start, end + 3 };
    }
} // namespace

// Uses the same 1-to-9-digit search as shortestEquivalent, but the candidate must read back as
// this very float.
juce::String floatLiteral (float value)
{
    char text[32] = {};

    for (int digits = 1; digits <= 9; ++digits)
    {
        std::snprintf (text, sizeof (text), "%.*g", digits, (double) value);
        if (std::strtof (text, nullptr) == value)
            break;
    }

    juce::String literal (text);

    // For example, 1e-05 is printed with %.9f as "0.000010000" and trimmed to "0.00001"; 1e+10
    // trims to "10000000000.", which the step below completes.
    if (literal.containsAnyOf ("eE"))
    {
        // Turtle writes exponents only on doubles, which need a mantissa with a point.
        std::snprintf (text, sizeof (text), "%.9f", (double) value);
        literal = juce::String (text).trimCharactersAtEnd ("0");
    }

    // "3" becomes "3.0" and "12." becomes "12.0", so every literal is a Turtle decimal.
    if (! literal.containsChar ('.'))
        literal << ".0";
    else if (literal.endsWithChar ('.'))
        literal << "0";

    return literal;
}

juce::String describeParameter (const juce::RangedAudioParameter& parameter)
{
    const auto& range = parameter.getNormalisableRange();
    // The default goes from normalised to plain and is then shortened to its fewest digits, so a
    // round-trip error such as 0.049999997 is written as 0.05.
    const auto defaultValue = shortestEquivalent (parameter, parameter.convertFrom0to1 (parameter.getDefaultValue()));

    juce::String out;
    // The IRI is the parameter ID escaped exactly as correctDescription escapes it when searching,
    // so the written block can be found again.
    out << "plug:" << juce::URL::addEscapeChars (parameter.getParameterID(), true) << "\n"
        << "\ta lv2:Parameter ;\n"
        << "\trdfs:label " << quoted (parameter.getName (1024)) << " ;\n"
        << "\trdfs:range atom:Float ;\n"
        << "\tlv2:default " << floatLiteral (defaultValue) << " ;\n"
        << "\tlv2:minimum " << floatLiteral (range.start) << " ;\n"
        << "\tlv2:maximum " << floatLiteral (range.end);

    // Only ranges with whole-number steps get integer or enumeration properties; all other
    // parameters end after lv2:maximum.
    if (hasWholeNumberSteps (parameter))
    {
        // A parameter counts as named if it is discrete or if any whole value shows text other
        // than its number, for example a choice that shows "Off" at 0.
        bool named = parameter.isDiscrete();
        for (float plain = range.start; plain <= range.end; plain += 1.0f)
            named = named || textAt (parameter, plain) != juce::String ((int) plain);

        if (parameter.isBoolean())
            out << " ;\n\tlv2:portProperty lv2:enumeration , lv2:toggled";
        else
            out << " ;\n\tlv2:portProperty lv2:integer" << (named ? " , lv2:enumeration" : "");

        if (named)
        {
            out << " ;\n\tlv2:scalePoint ";
            // Writes one blank node per whole value from start to end, separated by commas, each
            // with the parameter's text and its value.
            for (float plain = range.start; plain <= range.end; plain += 1.0f)
                out << (plain > range.start ? " , " : "") << "[\n"
                    << "\t\trdfs:label " << quoted (textAt (parameter, plain)) << " ;\n"
                    << "\t\trdf:value " << floatLiteral (plain) << " ;\n"
                    << "\t]";
        }
    }

    // Ends with the " .\n" terminator that findStatements looks for on a later run.
    out << " .\n";
    return out;
}

juce::String correctDescription (const juce::String& ttl, const juce::Array<juce::AudioProcessorParameter*>& parameters,
                                 const juce::String& licenceUri, juce::String& error)
{
    auto result = ttl;

    for (auto* parameter : parameters)
    {
        // Only ranged parameters carry the ID that the blocks are keyed by; any other parameter
        // aborts the whole correction.
        const auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (parameter);
        if (ranged == nullptr)
        {
            error = "parameter " + juce::String (parameter->getParameterIndex()) + " has no identifier";
            return {};
        }

        const auto iri = juce::URL::addEscapeChars (ranged->getParameterID(), true);
        const auto statements = findStatements (result, iri);
        if (statements.isEmpty())
        {
            error = "no statements for parameter plug:" + iri;
            return {};
        }

        // Each replacement is made in result, so the offsets of later searches refer to the text
        // as already changed.
        result = result.replaceSection (statements.getStart(), statements.getLength(), describeParameter (*ranged));
    }

    // The maintainer's address is written as a bare relative URI: make it a mailbox.
    const juce::String mbox ("foaf:mbox <");
    // Visits every mailbox; the insertion lies after at, so searching again from at + 1 does not
    // skip the next mailbox.
    for (int at = result.indexOf (mbox); at >= 0; at = result.indexOf (at + 1, mbox))
    {
        const auto uriStart = at + mbox.length();
        const auto uriEnd = result.indexOf (uriStart, ">");
        // Only a non-empty URI without ':' gets the prefix: "<x>" becomes "<mailto:x>", while a
        // URI that already has mailto: keeps it, so a second run changes nothing.
        if (uriEnd > uriStart && ! result.substring (uriStart, uriEnd).containsChar (':'))
            result = result.replaceSection (uriStart, 0, "mailto:");
    }

    const juce::String description ("\tdoap:description ");
    // The description marks the plug-in's own statements; its position bounds the search for the
    // class line.
    const auto descriptionAt = result.indexOf (description);
    if (descriptionAt < 0)
    {
        error = "no doap:description in the plug-in's statements";
        return {};
    }

    // JUCE names no class but lv2:Plugin; browsers group plug-ins by their class, and this one
    // reproduces an analogue machine.
    const juce::String plainClass ("\ta lv2:Plugin ;\n");
    // Looks for the last class line before the description, which is the one in the plug-in's own
    // block.
    const auto classAt = result.substring (0, descriptionAt).lastIndexOf (plainClass);
    // On a second run the plain class line is gone but lv2:SimulatorPlugin is present, so that
    // case is accepted rather than reported.
    if (classAt >= 0)
        result = result.replaceSection (classAt, plainClass.length(), "\ta lv2:Plugin , lv2:SimulatorPlugin ;\n");
    else if (! result.contains ("lv2:SimulatorPlugin"))
    {
        error = "no lv2:Plugin class in the plug-in's statements";
        return {};
    }

    // No licence is added when none was given or when some doap:license already appears anywhere.
    if (licenceUri.isNotEmpty() && ! result.contains ("doap:license"))
    {
        // The description's position is searched again because the class replacement above
        // lengthened the text in front of it; the licence goes on the line after the description.
        const auto lineEnd = result.indexOf (result.indexOf (description), "\n") + 1;
        result = result.replaceSection (lineEnd, 0, "\tdoap:license <" + licenceUri + "> ;\n");
    }

    return result;
}

} // namespace ferrovox::lv2ttl
