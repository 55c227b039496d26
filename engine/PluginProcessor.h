#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include "AutoGain.h"
#include "BypassDelay.h"
#include "DcBlocker.h"
#include "LookAheadLimiter.h"
#include "MeterFeed.h"
#include "Oversampler.h"
#include "TapeDesignMemory.h"
#include "TapeHiss.h"
#include "TapeParameters.h"
#include "TapeSaturation.h"
#include "ToneStage.h"
#include "WowFlutter.h"

#include <array>
#include <atomic>
#include <memory>

/** The plug-in's audio engine: parameters, the tape chain, the meter feed and the saved state.

    One instance per plug-in instance. Everything the chain needs is held inline and sized in
    prepareToPlay; processBlock reads every parameter once per block (changes are steps at block
    boundaries), never locks and never allocates.
*/
class FerrovoxAudioProcessor : public juce::AudioProcessor
{
public:
    FerrovoxAudioProcessor();
    ~FerrovoxAudioProcessor() override;

    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlockBypassed;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    static constexpr auto kTapeParams = ferrovox::kTapeParams;

    /** What the editor's meters, reels and scope read; safe from any thread. */
    const ferrovox::MeterFeed& getMeterFeed() const noexcept { return feed; }

    /** The automatic gain's current factor (1.0 when it has nothing to correct). */
    float getAutoGain() const noexcept { return autoGain.getGain(); }

    double getOversampledRate() const noexcept { return oversampledRate; }
    int getOversampledBlockSize() const noexcept { return oversampledBlockSize; }

    juce::AudioProcessorValueTreeState apvts;

private:
    /** Every parameter value the chain uses, sampled once at the start of a block. */
    struct BlockValues
    {
        float inputGain = 1.0f;
        float drive = 0.0f;
        float warmth = 0.5f;
        float flutter = 0.0f;
        float hiss = 0.0f;
        float outputGain = 1.0f;
        int tapeType = 0;
        bool autoGainOn = true;
        float bias = 0.0f;
        int tapeSpeed = 1;
        ferrovox::SpeedFactors speed;
    };

    BlockValues readBlockValues() const noexcept;

    /** The tape chain on one block of at most the prepared size; `publish` false keeps the
        block out of the meter feed. */
    void runChain (juce::AudioBuffer<float>& buffer, int numChannels, bool publish);
    void announceParametersToLv2Host();
    void updateTapeTypeFilters (const BlockValues& values);
    void saturate (juce::dsp::AudioBlock<float>& oversampled, const BlockValues& values) noexcept;
    void applyToneAndGain (float* const* channels, int numChannels, int numSamples, const BlockValues& values,
                           float autoGainFactor) noexcept;
    void applyWowFlutter (float* left, float* right, int numSamples, const BlockValues& values) noexcept;
    void applyHiss (float* left, float* right, int numSamples, const BlockValues& values) noexcept;

    ferrovox::MeterFeed feed;

    // The tape chain, in signal order.
    ferrovox::TapeSaturation saturation;
    ferrovox::DcBlocker dcBlocker;
    ferrovox::ToneStage tone;
    ferrovox::WowFlutter wowFlutter;
    ferrovox::TapeHiss hiss;
    ferrovox::AutoGain autoGain;
    ferrovox::LookAheadLimiter limiter;
    ferrovox::BypassDelay bypassDelay;
    juce::AudioBuffer<float> bypassFeed; // the copy of the input the chain runs on while bypassed

    ferrovox::TapeDesignMemory tapeDesign;

    ferrovox::Oversampler oversampling;
    static constexpr int oversamplingFactor = ferrovox::Oversampler::factor;
    bool prepared = false;

    double currentSampleRate = 44100.0;
    double oversampledRate = 176400.0;
    int oversampledBlockSize = 2048;
    int currentBlockSize = 512;
    int preparedChannels = 2;

    struct ParameterPointers
    {
        std::atomic<float>* input = nullptr;
        std::atomic<float>* drive = nullptr;
        std::atomic<float>* bias = nullptr;
        std::atomic<float>* output = nullptr;
        std::atomic<float>* warmth = nullptr;
        std::atomic<float>* flutter = nullptr;
        std::atomic<float>* tapeType = nullptr;
        std::atomic<float>* hiss = nullptr;
        std::atomic<float>* autoGain = nullptr;
        std::atomic<float>* tapeSpeed = nullptr;
    } params;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FerrovoxAudioProcessor)
};
