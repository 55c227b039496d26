// The built LV2 bundle's description, read the way LV2 hosts read it: parsed by Debian's serd
// tool into triples, then checked statement by statement.

#include "support/ChildProgram.h"
#include "Lv2Bundle.h"

#include <gtest/gtest.h>

using namespace ferrovox::hosttest;

namespace
{
// Full IRIs, because N-Triples spells out every IRI and uses no prefixes.
const juce::String rdfValue = "http://www.w3.org/1999/02/22-rdf-syntax-ns#value";
const juce::String rdfsLabel = "http://www.w3.org/2000/01/rdf-schema#label";
const juce::String lv2 = "http://lv2plug.in/ns/lv2core#";
const juce::String xsd = "http://www.w3.org/2001/XMLSchema#";
const juce::String doap = "http://usefulinc.com/ns/doap#";

/** One RDF term of N-Triples: an IRI, a blank node or a literal with its datatype. */
struct Term
{
    // Defaults to an IRI with an empty value, which is what single returns for no match or
    // several.
    enum Kind
    {
        iri,
        blank,
        literal
    } kind = iri;
    juce::String value, datatype;
};

struct Triple
{
    Term subject, predicate, object;
};

/** The statements of one Turtle file, as serdi rewrites them into N-Triples. */
class Graph
{
public:
    // Converts the Turtle file to N-Triples with serdi, using the file's URL as base so relative
    // IRIs come out absolute, then parses each line into a triple; fails if serdi cannot run,
    // exits with any status but 0, prints a line that cannot be parsed, or the graph ends up
    // empty.
    bool load (const juce::File& turtle, juce::String& error)
    {
        ChildProgram serdi;
        if (! serdi.start ({ "serdi", "-q", "-i", "turtle", "-o", "ntriples", turtle.getFullPathName(),
                             juce::URL (turtle).toString (false) }))
        {
            error = "cannot run serdi (install serdi)";
            return false;
        }

        const auto status = serdi.waitForExit (30000);
        if (describeWaitStatus (status) != "exit 0")
        {
            error = "serdi: " + describeWaitStatus (status) + "\n" + serdi.output();
            return false;
        }

        // Blank lines are skipped; any other line must parse as three terms.
        for (const auto& line : juce::StringArray::fromLines (serdi.output()))
            if (line.trim().isNotEmpty() && ! parseLine (line))
            {
                error = "unreadable N-Triples line: " + line;
                return false;
            }

        // An empty graph counts as a failure, so a blank file cannot pass the tests as a
        // description with no statements.
        return ! triples.empty();
    }

    // Linear scan, returning every match in serdi's output order; matching uses values only, not
    // kinds.
    std::vector<Term> objects (const juce::String& subject, const juce::String& predicate) const
    {
        std::vector<Term> result;
        for (const auto& t : triples)
            if (t.subject.value == subject && t.predicate.value == predicate)
                result.push_back (t.object);
        return result;
    }

    // Matches the object's value only, so an IRI and a literal with the same text are treated
    // alike.
    std::vector<juce::String> subjectsOf (const juce::String& predicate, const juce::String& object) const
    {
        std::vector<juce::String> result;
        for (const auto& t : triples)
            if (t.predicate.value == predicate && t.object.value == object)
                result.push_back (t.subject.value);
        return result;
    }

    /** The one object, or an empty IRI term when there is none or more than one. */
    Term single (const juce::String& subject, const juce::String& predicate) const
    {
        const auto found = objects (subject, predicate);
        return found.size() == 1 ? found.front() : Term {};
    }

private:
    // Reads subject, predicate and object from one advancing pointer; the trailing " ." is never
    // checked.
    bool parseLine (const juce::String& line)
    {
        auto p = line.getCharPointer();
        Triple t;
        if (! parseTerm (p, t.subject) || ! parseTerm (p, t.predicate) || ! parseTerm (p, t.object))
            return false;
        triples.push_back (t);
        return true;
    }

    // Skips leading whitespace, reads one term and leaves p after it; returns false on an unknown
    // first character or an unterminated IRI or literal.
    static bool parseTerm (juce::String::CharPointerType& p, Term& term)
    {
        p = p.findEndOfWhitespace();

        if (*p == '<')
        {
            const auto start = ++p;
            while (! p.isEmpty() && *p != '>')
                ++p;
            term = { Term::iri, juce::String (start, p), {} };
            // False when the string ended before a closing '>'.
            return *p++ == '>';
        }

        // Blank-node labels keep their "_:" prefix and run to the next whitespace, so they match
        // the subjects of the node's own triples.
        if (*p == '_')
        {
            const auto start = p;
            while (! p.isEmpty() && ! p.isWhitespace())
                ++p;
            term = { Term::blank, juce::String (start, p), {} };
            return true;
        }

        if (*p == '"')
        {
            juce::String text;
            for (++p; ! p.isEmpty() && *p != '"'; ++p)
            {
                if (*p == '\\')
                {
                    ++p;
                    text += *p == 'n' ? juce::String ("\n") : juce::String::charToString (*p);
                }
                else
                {
                    text += juce::String::charToString (*p);
                }
            }
            if (*p++ != '"')
                return false;

            // A literal with no datatype counts as xsd:string.
            term = { Term::literal, text, xsd + "string" };
            if (*p == '^')
            {
                // Skips "^^" and reads the datatype IRI as a term of its own.
                p += 2;
                Term datatype;
                if (! parseTerm (p, datatype))
                    return false;
                term.datatype = datatype.value;
            }
            else if (*p == '@')
            {
                // A language tag is skipped and the datatype stays xsd:string.
                while (! p.isEmpty() && ! p.isWhitespace())
                    ++p;
            }
            return true;
        }

        return false;
    }

    std::vector<Triple> triples;
};

// Only decimal, double and float count, so a bound written as a Turtle integer such as 1 fails
// where 1.0 passes.
bool isFloatLiteral (const Term& term)
{
    return term.kind == Term::literal
        && (term.datatype == xsd + "decimal" || term.datatype == xsd + "double" || term.datatype == xsd + "float");
}

class Lv2Description : public testing::Test
{
protected:
    // An ASSERT in SetUp ends the test before its body when either file cannot be loaded.
    void SetUp() override
    {
        juce::String error;
        ASSERT_TRUE (dsp.load (lv2Bundle().getChildFile ("dsp.ttl"), error)) << error;
        ASSERT_TRUE (manifest.load (lv2Bundle().getChildFile ("manifest.ttl"), error)) << error;
    }

    Graph dsp, manifest;
};
} // namespace

TEST_F (Lv2Description, ParametersKeepTheirIdentifiersAndStateTheirPlainRangeAsFloats)
{
    std::vector<juce::String> writable;
    // The writable properties on the plug-in subject are sorted, so they match the expected
    // identifiers whatever order they appear in.
    for (const auto& term : dsp.objects (lv2Uri(), "http://lv2plug.in/ns/ext/patch#writable"))
        writable.push_back (term.value);
    std::sort (writable.begin(), writable.end());

    std::vector<juce::String> expectedIds;
    for (const auto& p : expectedParameters())
        expectedIds.push_back (parameterUri (p.id));
    std::sort (expectedIds.begin(), expectedIds.end());
    EXPECT_EQ (writable, expectedIds);

    for (const auto& p : expectedParameters())
    {
        SCOPED_TRACE (p.id);
        const auto subject = parameterUri (p.id);
        EXPECT_EQ (dsp.single (subject, rdfsLabel).value, p.name);

        const std::pair<const char*, float> bounds[] = { { "default", p.defaultValue },
                                                         { "minimum", p.minimum },
                                                         { "maximum", p.maximum } };
        for (const auto& [property, value] : bounds)
        {
            // Each bound must be a single float-typed literal; a missing or duplicated statement
            // gives an empty term that fails both checks.
            const auto literal = dsp.single (subject, lv2 + property);
            EXPECT_TRUE (isFloatLiteral (literal)) << property << " " << literal.value << " is " << literal.datatype;
            // Exact comparison of the parsed literal with the expected float, with no tolerance.
            EXPECT_EQ (literal.value.getFloatValue(), value) << property;
        }
    }
}

TEST_F (Lv2Description, SwitchesChoicesAndTapeTypeNameEveryPlainValue)
{
    for (const auto& p : expectedParameters())
    {
        SCOPED_TRACE (p.id);
        const auto subject = parameterUri (p.id);
        const auto points = dsp.objects (subject, lv2 + "scalePoint");
        // A parameter without value names must have no scale points at all.
        ASSERT_EQ (points.size(), p.valueNames.size());

        // Scale point at plain value i carries the i-th name.
        std::map<float, juce::String> named;
        for (const auto& point : points)
        {
            const auto value = dsp.single (point.value, rdfValue);
            EXPECT_TRUE (isFloatLiteral (value)) << value.value << " is " << value.datatype;
            // Keyed by plain value, so two points with the same value leave only the last label.
            named[value.value.getFloatValue()] = dsp.single (point.value, rdfsLabel).value;
        }

        // operator[] inserts an empty label for a missing value, so a gap fails the comparison.
        for (size_t i = 0; i < p.valueNames.size(); ++i)
            EXPECT_EQ (named[(float) i], p.valueNames[i]) << "at " << i;

        // Only parameters with named values must be declared as enumerations.
        if (! p.valueNames.empty())
        {
            std::vector<juce::String> properties;
            for (const auto& term : dsp.objects (subject, lv2 + "portProperty"))
                properties.push_back (term.value);
            EXPECT_NE (std::find (properties.begin(), properties.end(), lv2 + "enumeration"), properties.end());
        }
    }
}

TEST_F (Lv2Description, NamesItsMaintainerByMailboxItsLicenceItsClassAndItsOneProgram)
{
    std::vector<juce::String> classes;
    for (const auto& term : dsp.objects (lv2Uri(), "http://www.w3.org/1999/02/22-rdf-syntax-ns#type"))
        classes.push_back (term.value);
    std::sort (classes.begin(), classes.end());
    // Exactly these two classes; any extra rdf:type fails the comparison.
    EXPECT_EQ (classes, (std::vector<juce::String> { lv2 + "Plugin", lv2 + "SimulatorPlugin" }));

    const auto maintainer = dsp.single (lv2Uri(), doap + "maintainer");
    // The maintainer must be a blank node whose single foaf:mbox is checked against the expected
    // mailbox.
    ASSERT_EQ (maintainer.kind, Term::blank);
    EXPECT_EQ (dsp.single (maintainer.value, "http://xmlns.com/foaf/0.1/mbox").value, "mailto:support@orvendel.com");

    const auto licence = dsp.single (lv2Uri(), doap + "license");
    EXPECT_EQ (licence.kind, Term::iri);
    EXPECT_TRUE (licence.value.startsWith ("https://")) << licence.value;

    // The manifest must declare exactly one preset, labelled "Default".
    const auto presets = manifest.subjectsOf ("http://www.w3.org/1999/02/22-rdf-syntax-ns#type",
                                              "http://lv2plug.in/ns/ext/presets#Preset");
    ASSERT_EQ (presets.size(), 1u);
    EXPECT_EQ (manifest.single (presets.front(), rdfsLabel).value, "Default");
}
