// What the built plug-in binaries export: their format's entry points and nothing else, so no
// library symbol of ours can clash with another plug-in's in the same host process.

#include "support/ChildProgram.h"

#include <gtest/gtest.h>

using namespace ferrovox::hosttest;

namespace
{
juce::StringArray exportedSymbols (const juce::String& binary, juce::String& error)
{
    ChildProgram nm;
    if (! nm.start ({ "nm", "--dynamic", "--defined-only", binary }))
    {
        error = "cannot run nm";
        return {};
    }

    const auto status = nm.waitForExit (30000);
    if (describeWaitStatus (status) != "exit 0")
    {
        error = "nm: " + describeWaitStatus (status) + "\n" + nm.output();
        return {};
    }

    // "0000000000097660 T lv2_descriptor": address, kind, name.
    juce::StringArray names;
    for (const auto& line : juce::StringArray::fromLines (nm.output()))
    {
        const auto fields = juce::StringArray::fromTokens (line, " ", "");
        if (fields.size() >= 3)
            names.add (fields[2]);
    }
    names.sort (false);
    return names;
}
} // namespace

TEST (ExportedSymbols, OnlyTheEntryPointsOfEachFormat)
{
    const std::pair<juce::String, juce::StringArray> binaries[] = {
        { juce::File (FERROVOX_LV2_BUNDLE).getChildFile ("libFerrovox.so").getFullPathName(),
          { "lv2_descriptor", "lv2ui_descriptor" } },
        { juce::File (FERROVOX_VST3_PATH).findChildFiles (juce::File::findFiles, true, "*.so")[0].getFullPathName(),
          { "GetPluginFactory", "ModuleEntry", "ModuleExit" } },
    };

    for (const auto& [binary, expected] : binaries)
    {
        SCOPED_TRACE (binary.toStdString());
        ASSERT_TRUE (juce::File (binary).existsAsFile());

        juce::String error;
        const auto exported = exportedSymbols (binary, error);
        ASSERT_TRUE (error.isEmpty()) << error;
        EXPECT_EQ (exported, expected) << exported.joinIntoString ("\n");
    }
}
