#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace ferrovox::lv2ttl
{

/** Writes a number as a Turtle decimal literal that reads back as the same float: always with
    a decimal point ("-12.0", "0.25", "0.03"), never as an integer literal.
*/
juce::String floatLiteral (float value);

/** The Turtle statements that describe one parameter to an LV2 host: its label, float range and
    default as plain values and, for a parameter with whole-number steps (switch, choice,
    integer), a scale point with the parameter's own text at every plain value.
*/
juce::String describeParameter (const juce::RangedAudioParameter& parameter);

/** Corrects the plug-in description that JUCE's LV2 writer produced (the bundle's dsp.ttl):
    every parameter's statements are replaced by describeParameter's, the maintainer's mailbox
    becomes a mailto: URI, the plug-in's class becomes lv2:SimulatorPlugin besides lv2:Plugin and, when licenceUri is not empty and no licence is stated, a licence
    is added. Returns an empty string and sets error when the text does not have the expected
    shape (a parameter's statements or the plug-in's description missing).

    Running it again over its own output changes nothing.
*/
juce::String correctDescription (const juce::String& ttl, const juce::Array<juce::AudioProcessorParameter*>& parameters,
                                 const juce::String& licenceUri, juce::String& error);

} // namespace ferrovox::lv2ttl
