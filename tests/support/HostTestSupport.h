#pragma once

#include "support/StateBlocks.h"

#include <juce_core/juce_core.h>

#include <map>
#include <vector>

namespace ferrovox::hosttest
{

using ferrovox::test::makeStateBlock;

/** One parameter as every host must see it: identifier, name, plain range and default, and
    the value names of its whole-number steps (empty for continuous parameters).
*/
struct ExpectedParameter
{
    const char* id;
    const char* name;
    float minimum, maximum, defaultValue;
    std::vector<const char*> valueNames;
};

inline const std::vector<ExpectedParameter>& expectedParameters()
{
    static const std::vector<ExpectedParameter> table {
        { "input", "Input", -12.0f, 12.0f, 0.0f, {} },
        { "drive", "Drive", 0.0f, 1.0f, 0.25f, {} },
        { "bias", "Bias", -0.5f, 0.5f, 0.0f, {} },
        { "output", "Output", -24.0f, 6.0f, 0.0f, {} },
        { "warmth", "Warmth", 0.0f, 1.0f, 0.5f, {} },
        { "flutter", "Flutter", 0.0f, 1.0f, 0.03f, {} },
        { "tapetype", "Tape Type", 0.0f, 2.0f, 0.0f, { "456", "499", "911" } },
        { "hiss", "Hiss", 0.0f, 1.0f, 0.05f, {} },
        { "autogain", "Auto Gain", 0.0f, 1.0f, 1.0f, { "Off", "On" } },
        { "tapespeed", "Tape Speed", 0.0f, 2.0f, 1.0f, { "7.5 ips", "15 ips", "30 ips" } },
    };
    return table;
}

/** A folder of the test's own under the temporary folder, removed with the object. */
struct ScratchFolder
{
    ScratchFolder();
    ~ScratchFolder();

    juce::File folder;
};

} // namespace ferrovox::hosttest
