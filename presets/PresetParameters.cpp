#include "PresetParameters.h"

#include "engine/TapeParameters.h"

namespace ferrovox
{

namespace
{
    float raw (juce::AudioProcessorValueTreeState& parameters, const char* id)
    {
        const auto* value = parameters.getRawParameterValue (id);
        return value != nullptr ? value->load() : 0.0f;
    }
} // namespace

PresetValues readLivePresetValues (juce::AudioProcessorValueTreeState& parameters)
{
    PresetValues values;
    values.drive = raw (parameters, ParamId::drive);
    values.warmth = raw (parameters, ParamId::warmth);
    values.bias = raw (parameters, ParamId::bias);
    values.output = raw (parameters, ParamId::output);
    values.flutter = raw (parameters, ParamId::flutter);
    values.hiss = raw (parameters, ParamId::hiss);
    values.input = raw (parameters, ParamId::input);
    values.tapeType = (int) raw (parameters, ParamId::tapeType);
    return values;
}

void writePlainValue (juce::AudioProcessorValueTreeState& parameters, const char* id, float plainValue)
{
    auto* parameter = parameters.getParameter (id);
    if (parameter == nullptr)
        return;

    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    parameter->endChangeGesture();
}

void writePresetValues (juce::AudioProcessorValueTreeState& parameters, const PresetValues& values)
{
    writePlainValue (parameters, ParamId::drive, values.drive);
    writePlainValue (parameters, ParamId::warmth, values.warmth);
    writePlainValue (parameters, ParamId::bias, values.bias);
    writePlainValue (parameters, ParamId::output, values.output);
    writePlainValue (parameters, ParamId::flutter, values.flutter);
    writePlainValue (parameters, ParamId::hiss, values.hiss);
    writePlainValue (parameters, ParamId::input, values.input);
    writePlainValue (parameters, ParamId::tapeType, (float) values.tapeType);
}

} // namespace ferrovox
