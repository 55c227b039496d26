#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

namespace ferrovox::test
{

/** Sets a parameter from its plain value (dB, index, 0/1), as the host would. */
inline void setPlain (juce::AudioProcessorValueTreeState& state, const char* id, float plainValue)
{
    auto* parameter = state.getParameter (id);
    ASSERT_NE (parameter, nullptr) << id;
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

/** Counts the gestures and changes a parameter reports, and whether each change came inside a
    gesture: what a host's automation recorder sees. */
struct ParameterGestureCounter : juce::AudioProcessorParameter::Listener
{
    explicit ParameterGestureCounter (juce::AudioProcessorParameter& p) : parameter (p) { parameter.addListener (this); }
    ~ParameterGestureCounter() override { parameter.removeListener (this); }

    void parameterValueChanged (int, float) override
    {
        ++changes;
        changesOutsideGesture += open ? 0 : 1;
    }

    void parameterGestureChanged (int, bool starting) override
    {
        starting ? ++begins : ++ends;
        open = starting;
    }

    juce::AudioProcessorParameter& parameter;
    int begins = 0, ends = 0, changes = 0, changesOutsideGesture = 0;
    bool open = false;
};

/** Counts what a slider attachment would see: drag gestures and value changes. */
struct SliderGestureCounter : juce::Slider::Listener
{
    void sliderValueChanged (juce::Slider*) override { ++valueChanges; }
    void sliderDragStarted (juce::Slider*) override { ++dragsStarted; }
    void sliderDragEnded (juce::Slider*) override { ++dragsEnded; }

    int valueChanges = 0, dragsStarted = 0, dragsEnded = 0;
};

} // namespace ferrovox::test
