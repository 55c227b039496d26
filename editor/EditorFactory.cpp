/*
 * Gives the host a new editor bound to this processor.
 */
#include "editor/PluginEditor.h"

juce::AudioProcessorEditor* FerrovoxAudioProcessor::createEditor() { return new FerrovoxAudioProcessorEditor (*this); }
