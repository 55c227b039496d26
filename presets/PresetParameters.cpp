/*
 * Reads and writes the eight preset parameters through the value tree, always in kPresetFields
 * order.
 */
#include "PresetParameters.h"

#include "engine/TapeParameters.h"

namespace ferrovox
{

namespace
{
    float raw (juce::AudioProcessorValueTreeState& parameters, const char* id)
    {
        const auto* value = parameters.getRawParameterValue (id);
        // A parameter missing from the tree reads as 0.
        return value != nullptr ? value->load() : 0.0f;
    }
} // namespace

PresetValues readLivePresetValues (juce::AudioProcessorValueTreeState& parameters)
{
    PresetValues values;
    for (const auto& field : kPresetFields)
        values.set (field, raw (parameters, field.id));
    return values;
}

void writePlainValue (juce::AudioProcessorValueTreeState& parameters, const char* id, float plainValue)
{
    auto* parameter = parameters.getParameter (id);
    if (parameter == nullptr)
        return;

    // The gesture brackets the single host-notified write, so the host records it as one edit.
    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    parameter->endChangeGesture();
}

void writePresetValues (juce::AudioProcessorValueTreeState& parameters, const PresetValues& values)
{
    for (const auto& field : kPresetFields)
        writePlainValue (parameters, field.id, values.get (field));
}

} // namespace ferrovox
