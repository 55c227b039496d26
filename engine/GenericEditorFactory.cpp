#include "PluginProcessor.h"

// The editor of a build of the engine alone, without the deck's editor: JUCE's list of the
// parameters.
juce::AudioProcessorEditor* FerrovoxAudioProcessor::createEditor() { return new juce::GenericAudioProcessorEditor (*this); }
