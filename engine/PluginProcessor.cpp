/*
 * Hosts the tape chain as a JUCE plug-in. Parameters are built from kParameterSpecs into a value
 * tree, their raw atomics are cached once in params, and readBlockValues reads them once per
 * block. processBlock runs the input through InputGuard, splits blocks longer than the prepared
 * size, feeds the bypass delay and calls runChain, which applies input gain, oversampled
 * saturation, DC blocking, tone and gain, wow and flutter, hiss and the limiter in that order.
 * prepareToPlay must run first, because processBlock returns early until it sets prepared. While
 * bypassed, the chain keeps running unheard on a copy of the input.
 */
#include "PluginProcessor.h"

#include "InputGuard.h"
#include "ParameterText.h"
#include "SavedStateGuard.h"

using namespace ferrovox;

namespace
{
    std::unique_ptr<juce::RangedAudioParameter> makeFloat (const char* id, const char* name, float min, float max,
                                                           float defaultValue)
    {
        return std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, 1 }, name, min, max, defaultValue);
    }

    // A null result means the ID is not in the layout; the assertion catches this only in debug
    // builds.
    std::atomic<float>* rawValue (juce::AudioProcessorValueTreeState& state, const char* id)
    {
        auto* value = state.getRawParameterValue (id);
        jassert (value != nullptr);
        return value;
    }
} // namespace

//==============================================================================
FerrovoxAudioProcessor::FerrovoxAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, nullptr, "Parameters", createParameterLayout())
{
    // Cached once here, so the audio thread reads plain atomics and needs no string lookup per
    // block.
    params.input = rawValue (apvts, ParamId::input);
    params.drive = rawValue (apvts, ParamId::drive);
    params.bias = rawValue (apvts, ParamId::bias);
    params.output = rawValue (apvts, ParamId::output);
    params.warmth = rawValue (apvts, ParamId::warmth);
    params.flutter = rawValue (apvts, ParamId::flutter);
    params.tapeType = rawValue (apvts, ParamId::tapeType);
    params.hiss = rawValue (apvts, ParamId::hiss);
    params.autoGain = rawValue (apvts, ParamId::autoGain);
    params.tapeSpeed = rawValue (apvts, ParamId::tapeSpeed);
}

FerrovoxAudioProcessor::~FerrovoxAudioProcessor() = default;

juce::AudioProcessorValueTreeState::ParameterLayout FerrovoxAudioProcessor::createParameterLayout()
{
    using Kind = ParameterSpec::Kind;
    std::vector<std::unique_ptr<juce::RangedAudioParameter>> parameters;

    // Each spec's kind picks the JUCE parameter class, but every kind stores a float raw value:
    // readBlockValues casts the int and choice values back and compares the bool against 0.5.
    for (const auto& spec : kParameterSpecs)
    {
        const juce::ParameterID id { spec.id, 1 };

        switch (spec.kind)
        {
            case Kind::continuous:
                parameters.push_back (makeFloat (spec.id, spec.name, spec.minimum, spec.maximum, spec.defaultValue));
                break;
            // Routing value text through these functions lets a host show formulation names
            // instead of 0, 1, 2 and accept either form back.
            case Kind::tapeType:
                parameters.push_back (std::make_unique<juce::AudioParameterInt> (
                    id, spec.name, (int) spec.minimum, (int) spec.maximum, (int) spec.defaultValue,
                    juce::AudioParameterIntAttributes().withStringFromValueFunction (tapeTypeToText)
                                                       .withValueFromStringFunction (tapeTypeFromText)));
                break;
            case Kind::toggle:
                // A toggle starts on when its spec default is above 0.5.
                parameters.push_back (std::make_unique<juce::AudioParameterBool> (id, spec.name, spec.defaultValue > 0.5f));
                break;
            case Kind::speed:
                // The choice index becomes BlockValues::tapeSpeed, and speedFactorsFor maps it to
                // the speed factors.
                parameters.push_back (std::make_unique<juce::AudioParameterChoice> (
                    id, spec.name, juce::StringArray { kTapeSpeedNames[0], kTapeSpeedNames[1], kTapeSpeedNames[2] },
                    (int) spec.defaultValue));
                break;
        }
    }

    return { parameters.begin(), parameters.end() };
}

//==============================================================================
const juce::String FerrovoxAudioProcessor::getName() const { return "Ferrovox"; }
double FerrovoxAudioProcessor::getTailLengthSeconds() const { return 0.0; }
bool FerrovoxAudioProcessor::acceptsMidi() const { return false; }
bool FerrovoxAudioProcessor::producesMidi() const { return false; }
bool FerrovoxAudioProcessor::isMidiEffect() const { return false; }

bool FerrovoxAudioProcessor::hasEditor() const { return true; }

// createEditor is defined with the editor (editor/EditorFactory.cpp); builds of the engine alone
// use engine/GenericEditorFactory.cpp.

int FerrovoxAudioProcessor::getNumPrograms() { return 1; }
int FerrovoxAudioProcessor::getCurrentProgram() { return 0; }
void FerrovoxAudioProcessor::setCurrentProgram (int) {}
const juce::String FerrovoxAudioProcessor::getProgramName (int) { return "Default"; }
void FerrovoxAudioProcessor::changeProgramName (int, const juce::String&) {}

bool FerrovoxAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto input = layouts.getMainInputChannelSet();
    const auto output = layouts.getMainOutputChannelSet();

    // Only matching mono or stereo layouts pass, so the chain never has to convert between channel
    // counts.
    return input == output
        && (output == juce::AudioChannelSet::mono() || output == juce::AudioChannelSet::stereo());
}

//==============================================================================
void FerrovoxAudioProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    currentSampleRate = sampleRate;
    // At least 1, so the splitting loops in processBlock and processBlockBypassed always advance
    // instead of stepping by zero.
    currentBlockSize = juce::jmax (1, samplesPerBlock);
    // The oversampler, meters and left/right chain handle at most two channels.
    preparedChannels = juce::jlimit (1, 2, getTotalNumInputChannels());

    oversampling.prepare (preparedChannels, currentBlockSize);
    prepared = true;

    oversampledRate = sampleRate * oversamplingFactor;
    oversampledBlockSize = currentBlockSize * oversamplingFactor;

    // Every filter is reset and redesigned on the next block.
    tone.prepare (sampleRate);
    // Saturation only ever sees the block returned by processSamplesUp, so it is prepared for that
    // rate and length.
    saturation.prepare (oversampledRate, oversampledBlockSize);
    dcBlocker.prepare (sampleRate);
    tapeDesign.invalidate();

    hiss.prepare (sampleRate);
    wowFlutter.prepare (sampleRate);

    feed.resetLevels();
    autoGain.reset();

    limiter.prepare (sampleRate);
    // The limiter's lookahead is reported as latency, and the bypass delay uses the same length,
    // so entering or leaving bypass keeps the audio aligned in time.
    setLatencySamples (limiter.getLatencySamples());
    bypassDelay.prepare (limiter.getLatencySamples(), preparedChannels);
    // One prepared-size piece of input, copied here so the unheard chain run during bypass never
    // touches the buffer the host plays.
    bypassFeed.setSize (preparedChannels, currentBlockSize);

    // JUCE's LV2 client prepares once, at instantiation, when it listens to the parameters.
    announceParametersToLv2Host();
}

void FerrovoxAudioProcessor::releaseResources()
{
    // prepared stays true, so a later processBlock still runs, starting from cleared oversampler
    // and limiter states.
    oversampling.reset();

    limiter.reset();
}

FerrovoxAudioProcessor::BlockValues FerrovoxAudioProcessor::readBlockValues() const noexcept
{
    BlockValues v;
    // Gains are stored in decibels and become linear factors here; for example, -6 dB gives about
    // 0.501.
    v.inputGain = juce::Decibels::decibelsToGain (params.input->load());
    v.drive = params.drive->load();
    v.warmth = params.warmth->load();
    v.flutter = params.flutter->load();
    v.hiss = params.hiss->load();
    v.outputGain = juce::Decibels::decibelsToGain (params.output->load());
    // Int and choice parameters keep floats in their raw values, so these casts truncate back to
    // the index.
    v.tapeType = (int) params.tapeType->load();
    v.autoGainOn = params.autoGain->load() > 0.5f;
    v.bias = params.bias->load();
    v.tapeSpeed = (int) params.tapeSpeed->load();
    v.speed = speedFactorsFor (v.tapeSpeed);
    return v;
}

void FerrovoxAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // Denormals are flushed to zero on this thread for the call, so decaying filter states don't
    // turn into slow denormal arithmetic.
    juce::ScopedNoDenormals noDenormals;

    const int numSamples = buffer.getNumSamples();
    const int numChannels = juce::jmin (buffer.getNumChannels(), preparedChannels);

    // An unprepared processor or an empty buffer leaves the audio as the host passed it.
    if (numSamples == 0 || numChannels == 0 || ! prepared)
        return;

    InputGuard::apply (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), numSamples);

    // A host may send more samples than it announced in prepareToPlay; the oversampled buffers
    // hold the announced maximum, so a longer block runs as consecutive pieces of that size.
    if (numSamples > currentBlockSize)
    {
        float* const* channels = buffer.getArrayOfWritePointers();
        for (int start = 0; start < numSamples; start += currentBlockSize)
        {
            juce::AudioBuffer<float> piece (channels, buffer.getNumChannels(), start,
                                            juce::jmin (currentBlockSize, numSamples - start));
            processBlock (piece, midi);
        }
        return;
    }

    // The dry input enters the bypass delay before runChain overwrites the buffer in place,
    // keeping the delay's history current for processBlockBypassed.
    bypassDelay.write (buffer);
    runChain (buffer, numChannels, true);
}

void FerrovoxAudioProcessor::runChain (juce::AudioBuffer<float>& buffer, int numChannels, bool publish)
{
    const int numSamples = buffer.getNumSamples();
    // Read once per block, so a parameter change takes effect at the next block or piece boundary.
    const auto values = readBlockValues();
    tone.updateWarmthShelf (values.warmth, values.tapeSpeed, values.speed.shelfSpeedFactor);
    updateTapeTypeFilters (values);

    buffer.applyGain (values.inputGain);

    float* const* channels = buffer.getArrayOfWritePointers();
    float* left = channels[0];
    float* right = numChannels > 1 ? channels[1] : nullptr;

    // In the unheard bypass run the levels are only computed, never written to the meters, yet
    // auto gain still follows them.
    const float inputRms = publish ? feed.writeInput (left, right, numSamples) : MeterFeed::blockLevel (left, right, numSamples);
    // The factor comes from averages of earlier blocks; this block's levels join them only at the
    // end, through updateAverages.
    const float autoGainFactor = autoGain.computeFactor (values.autoGainOn);

    // Only the first numChannels channels go through the stages below.
    auto hostBlock = juce::dsp::AudioBlock<float> (buffer).getSubsetChannelBlock (0, (size_t) numChannels);
    auto oversampled = oversampling.processSamplesUp (hostBlock);
    // Saturation runs in place on the oversampler's own buffer, and processSamplesDown then writes
    // the filtered result straight back into the host buffer.
    saturate (oversampled, values);
    oversampling.processSamplesDown (hostBlock);
    dcBlocker.process (left, right, numSamples);

    applyToneAndGain (channels, numChannels, numSamples, values, autoGainFactor);
    applyWowFlutter (left, right, numSamples, values);
    applyHiss (left, right, numSamples, values);
    limiter.process (left, right, numSamples);

    const float outputRms = publish ? feed.writeOutput (left, right, numSamples) : MeterFeed::blockLevel (left, right, numSamples);
    // The sample rate and block length let updateAverages turn this block into a step in time for
    // its averages.
    autoGain.updateAverages (inputRms, outputRms, numSamples, currentSampleRate);
}

void FerrovoxAudioProcessor::updateTapeTypeFilters (const BlockValues& values)
{
    // Design runs only when tape type, warmth or drive differ from the values remembered last
    // time, so most blocks skip it.
    if (! tapeDesign.needsRedesign (values.tapeType, values.warmth, values.drive))
        return;

    // Clamped so an out-of-range stored type still indexes a valid kTapeParams entry.
    const auto& tape = kTapeParams[(size_t) clampTapeType (values.tapeType)];
    saturation.designEmphasis (tape, values.warmth, values.drive);
    tone.designTapeFilters (tape);

    tapeDesign.remember (values.tapeType, values.warmth, values.drive);
}

void FerrovoxAudioProcessor::saturate (juce::dsp::AudioBlock<float>& oversampled, const BlockValues& values) noexcept
{
    saturation.process (oversampled, { values.drive, values.bias, values.tapeType, values.speed.driveSpeedFactor });
}

void FerrovoxAudioProcessor::applyToneAndGain (float* const* channels, int numChannels, int numSamples,
                                               const BlockValues& values, float autoGainFactor) noexcept
{
    const bool tapeEngaged = values.drive >= TapeSaturation::bypassBelowDrive;
    // Makeup rises linearly with drive: at drive 0.5 it is 1 + 0.5 × makeupPerDrive. Below the
    // bypass threshold it stays at 1, and tone.process is told the tape stage is disengaged.
    const float makeup = tapeEngaged ? 1.0f + TapeSaturation::makeupPerDrive * values.drive : 1.0f;
    // Makeup, auto gain and output gain are folded into one factor that tone.process applies.
    const float gain = makeup * autoGainFactor * values.outputGain;

    tone.process (channels[0], numChannels > 1 ? channels[1] : nullptr, numSamples, tapeEngaged, gain);
}

void FerrovoxAudioProcessor::applyWowFlutter (float* left, float* right, int numSamples,
                                              const BlockValues& values) noexcept
{
    // At or below the threshold the stage is not called at all, so its modulation state does not
    // move.
    if (values.flutter > WowFlutter::offBelow)
        wowFlutter.process (left, right, numSamples, values.flutter, values.speed.flutterSpeedFactor);
}

void FerrovoxAudioProcessor::applyHiss (float* left, float* right, int numSamples, const BlockValues& values) noexcept
{
    if (values.hiss > TapeHiss::offBelow)
        hiss.process (left, right, numSamples, values.hiss, values.speed.hissSpeedFactor);
}

void FerrovoxAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    const int numSamples = buffer.getNumSamples();
    // The input is guarded before any copy is taken, so the unheard chain and the delayed dry
    // output both see the same cleaned samples.
    InputGuard::apply (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), numSamples);

    // The chain keeps running on a copy of the input, its output unheard and unmetered: every
    // delay line and filter stays current, so leaving the bypass continues exactly as if it had
    // never happened, and nothing from before it comes back.
    const int numChannels = juce::jmin (buffer.getNumChannels(), preparedChannels);
    if (prepared && numChannels > 0)
    {
        // Pieces of at most the prepared size, as in processBlock, since runChain's oversampled
        // buffers hold no more than that.
        for (int start = 0; start < numSamples; start += currentBlockSize)
        {
            const int n = juce::jmin (currentBlockSize, numSamples - start);
            for (int ch = 0; ch < numChannels; ++ch)
                bypassFeed.copyFrom (ch, 0, buffer, ch, start, n);

            // This buffer refers to bypassFeed's memory with the piece's length; runChain
            // overwrites it, and the result is discarded.
            juce::AudioBuffer<float> copy (bypassFeed.getArrayOfWritePointers(), numChannels, n);
            runChain (copy, numChannels, false);
        }
    }

    // The heard output comes from the bypass delay, whose length equals the reported latency.
    bypassDelay.process (buffer);
}

//==============================================================================
void FerrovoxAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const auto state = apvts.copyState();

    // The tree is saved as XML in JUCE's binary wrapper; if the XML cannot be created, destData is
    // left untouched.
    if (auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void FerrovoxAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // A damaged block changes nothing; a value that is not a finite number leaves its
    // parameter at the default.
    juce::String problem;

    // A state replaces the current one only when SavedStateGuard accepts it for this processor's
    // tree type.
    if (auto state = SavedStateGuard::acceptedState (data, sizeInBytes, apvts.state.getType(), problem))
    {
        apvts.replaceState (*state);
        // completeValues runs after replaceState, so it works on the tree just installed.
        SavedStateGuard::completeValues (apvts);
        announceParametersToLv2Host();
    }
}

void FerrovoxAudioProcessor::announceParametersToLv2Host()
{
    // JUCE's LV2 client passes a value to the host only when it changes, so an LV2 host would
    // otherwise show every parameter at zero after instantiation, and keep showing the old
    // values of those that a restored state left unchanged. A change message for every
    // parameter makes its next run send them all.
    if (wrapperType != wrapperType_LV2)
        return;

    for (auto* parameter : getParameters())
        parameter->sendValueChangedMessageToListeners (parameter->getValue());
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    // Ownership of the new processor passes to the host wrapper that calls this.
    return new FerrovoxAudioProcessor();
}
