// Debian's jalv, a real LV2 host that is not JUCE, running the built bundle on a JACK server of
// the test's own (dummy driver): what the plug-in tells the host about its parameters right
// after instantiation and after the host restores a saved state.

#include "support/ChildProgram.h"
#include "Lv2Bundle.h"
#include "support/JackServer.h"

#include <gtest/gtest.h>

using namespace ferrovox::hosttest;

namespace
{
/** jalv with its generic controls (the GTK front end: the console one shows no properties),
    dumping everything the plug-in sends to them.
*/
class JalvSession
{
public:
    bool start (const juce::StringArray& options, juce::String& error)
    {
        if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        {
            error = "jalv's controls need a display: run the host tests under xvfb-run -a";
            return false;
        }

        if (! jack.start (error))
            return false;

        juce::StringArray argv { "stdbuf", "-oL", "-eL", "jalv.gtk3", "--generic-ui", "--dump" };
        argv.addArray (options);
        argv.add (lv2Uri());

        if (! jalv.start (argv, { jack.environment(),
                                  "LV2_PATH=" + lv2Bundle().getParentDirectory().getFullPathName(),
                                  "HOME=" + home.folder.getFullPathName() }))
        {
            error = "cannot start jalv.gtk3 (install jalv)";
            return false;
        }

        return true;
    }

    /** The last value the plug-in sent for each parameter, by identifier, once it has sent all
        of them (or after timeoutMs, with what came until then).
    */
    std::map<juce::String, float> waitForReportedValues (int timeoutMs)
    {
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
        std::map<juce::String, float> values;

        for (;;)
        {
            values = parseReportedValues (jalv.output());
            if (values.size() >= expectedParameters().size() || ! jalv.isRunning()
                || juce::Time::getMillisecondCounter() >= deadline)
                return values;

            juce::Thread::sleep (100);
        }
    }

    ChildProgram jalv;

private:
    /** Reads jalv's dump of patch:Set messages ("patch:property <URI:id> ; patch:value "x"^^xsd:float"). */
    static std::map<juce::String, float> parseReportedValues (const juce::String& dump)
    {
        std::map<juce::String, float> values;
        const juce::String property ("patch:property <" + lv2Uri() + ":");

        for (int at = dump.indexOf (property); at >= 0; at = dump.indexOf (at + 1, property))
        {
            const auto idStart = at + property.length();
            const auto id = dump.substring (idStart, dump.indexOf (idStart, ">"));
            const auto valueAt = dump.indexOf (idStart, "patch:value ");
            if (valueAt < 0)
                break;

            const auto literal = dump.substring (valueAt + 12).upToFirstOccurrenceOf ("^^", false, false).unquoted();
            values[id] = literal.getFloatValue();
        }

        return values;
    }

    ScratchFolder home;
    JackServer jack;
};

void expectReported (const std::map<juce::String, float>& reported, const std::map<juce::String, float>& expected,
                     const juce::String& output)
{
    ASSERT_EQ (reported.size(), expected.size()) << output;
    for (const auto& [id, value] : expected)
    {
        const auto found = reported.find (id);
        ASSERT_NE (found, reported.end()) << id;
        EXPECT_FLOAT_EQ (found->second, value) << id;
    }
}

/** A state folder as jalv saves one: state.ttl with the plug-in's state string. */
juce::File writeStateFolder (const juce::File& parent, const juce::MemoryBlock& state)
{
    const auto folder = parent.getChildFile ("session-state");
    folder.createDirectory();

    folder.getChildFile ("manifest.ttl")
        .replaceWithText ("@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
                          "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
                          "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n\n"
                          "<state.ttl>\n\ta pset:Preset ;\n\tlv2:appliesTo <"
                          + lv2Uri() + "> ;\n\trdfs:seeAlso <state.ttl> .\n");

    folder.getChildFile ("state.ttl")
        .replaceWithText ("@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
                          "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
                          "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n\n"
                          "<>\n\ta pset:Preset ;\n\tlv2:appliesTo <"
                          + lv2Uri() + "> ;\n\tstate:state [\n\t\t<" + lv2Uri() + ":StateString> \""
                          + state.toBase64Encoding() + "\"\n\t] .\n");
    return folder;
}
} // namespace

TEST (Jalv, ShowsTheDefaultsRightAfterInstantiation)
{
    JalvSession session;
    juce::String error;
    ASSERT_TRUE (session.start ({}, error)) << error;

    std::map<juce::String, float> defaults;
    for (const auto& p : expectedParameters())
        defaults[p.id] = p.defaultValue;

    expectReported (session.waitForReportedValues (20000), defaults, session.jalv.output());

    session.jalv.stop();
}

TEST (Jalv, ShowsEveryRestoredValueAfterLoadingAState)
{
    // Bias stays at its default: the host must hear about values the state leaves unchanged too.
    const std::map<juce::String, float> saved { { "input", -3.5f },  { "drive", 0.75f },   { "bias", 0.0f },
                                                { "output", -6.0f }, { "warmth", 0.2f },   { "flutter", 0.5f },
                                                { "tapetype", 2.0f }, { "hiss", 0.0f },    { "autogain", 0.0f },
                                                { "tapespeed", 2.0f } };
    ScratchFolder scratch;
    const auto stateFolder = writeStateFolder (scratch.folder, makeStateBlock (saved));

    JalvSession session;
    juce::String error;
    ASSERT_TRUE (session.start ({ "--load", stateFolder.getFullPathName() }, error)) << error;

    expectReported (session.waitForReportedValues (20000), saved, session.jalv.output());

    session.jalv.stop();
}
