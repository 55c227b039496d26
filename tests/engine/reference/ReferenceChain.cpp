/*
 * Processes audio the way the engine is meant to, as an independent reference.
 * ReferenceChain::process applies input gain, then tape saturation at four times the rate between
 * pre- and de-emphasis, then a 5 Hz DC blocker. It follows with the head bump, lowpass and warmth
 * shelf together with the output gains, then a modulated flutter delay, and finally
 * ScanningLimiter. Filters are redesigned only when their inputs move past small thresholds
 * tracked in the last* fields, and prepare sets those to impossible values so the first block
 * designs everything. Auto-gain compares running input and output RMS from earlier blocks, and
 * prepare must run before process.
 */
#include "ReferenceChain.h"

#include "support/Signals.h"

#include <algorithm>
#include <cmath>

namespace ferrovox::reference
{

namespace
{
using Coefficients = juce::dsp::IIR::Coefficients<float>;

// The tape's design constants, copied from the engine on purpose rather than read from its
// tables: the reference states the sound independently, so that a constant changed by mistake in
// the engine shows as a difference in the bit-exact tests. A deliberate change of the sound is
// made in both places.
struct Tape
{
    double emphasisFreq;
    float emphasisAmount;
    bool hasHeadBump;
    double headBumpFreq;
    float headBumpDb;
    bool hasLowpass;
    double lowpassFreq;
};

// Rows are indexed by the clamped tape type 0 to 2. Only row 1 has neither head bump nor lowpass,
// and only row 2 has the lowpass.
const Tape kTapes[3] = { { 3000.0, 1.0f, true, 250.0, 1.5f, false, 0.0 },
                         { 5000.0, 1.0f, false, 0.0, 0.0f, false, 0.0 },
                         { 2000.0, 0.75f, true, 300.0, 2.0f, true, 12000.0 } };
// kSaturation gives model's k, the bound that clamps m and scales the Langevin input. kWidth gives
// the loop width w, which the side channel uses at 1.2 times.
const float kSaturation[3] = { 1.0f, 1.2f, 0.85f };
const float kWidth[3] = { 0.25f, 0.18f, 0.32f };

struct Speed
{
    float hiss, drive, shelf, flutter;
};

// Indices 0 and 2 get their own factors; 1 and any other value fall back to all ones. With shelf
// factors 0.6, 1 and 1.6, the warmth shelf corner becomes 150, 250 or 400 Hz.
Speed speedFor (int index)
{
    if (index == 0)
        return { 1.5f, 1.25f, 0.6f, 1.4f };
    if (index == 2)
        return { 0.4f, 0.75f, 1.6f, 0.5f };
    return { 1.0f, 1.0f, 1.0f, 1.0f };
}

// Processes one sample. Bias b adds asymmetric even-order terms to x, scaled down by n. The state
// m then follows the Langevin curve of h = y/2 with a slope that depends on h's direction, clamped
// to ±2, and m stays within ±k. The output blends y with m/k. With b = 0, y equals x; with blend 0
// the output is y and m only affects later samples.
float model (float x, float& m, float& hPrev, float b, float n, float k, float w, float blend)
{
    const float xb = x + 0.3f * b;
    // Gives the positive and negative sides different weights, 1 and -0.3, on the squared term.
    const float s = xb > 0.0f ? 1.0f : -0.3f;
    const float y = x + (0.15f * b * xb * std::abs (xb) + s * 0.4f * b * xb * xb) / n;
    const float h = 0.5f * y;
    // The Langevin curve coth u - 1/u: its power series (to u^17) below |u| = 1, where the
    // closed form cancels, the closed form above.
    const float u = h / (0.1f * k);
    float langevin = 0.0f;
    if (std::abs (u) < 1.0f)
    {
        const float series[] = { 1.0f / 3.0f, -1.0f / 45.0f, 2.0f / 945.0f, -1.0f / 4725.0f, 2.0f / 93555.0f,
                                 -1382.0f / 638512875.0f, 4.0f / 18243225.0f, -3617.0f / 162820783125.0f,
                                 87734.0f / 38979295480125.0f };
        // Applies Horner's rule to the series in u squared, multiplied by u below. At u = 0 this
        // yields 0, where the closed form would divide by zero.
        float sum = series[8];
        for (int n = 7; n >= 0; --n)
            sum = sum * (u * u) + series[n];
        langevin = u * sum;
    }
    else
    {
        langevin = 1.0f / std::tanh (u) - 1.0f / u;
    }
    const float man = k * langevin;
    const float dH = h - hPrev;
    // delta carries the sign of the movement, so a rising and a falling h divide by +w and -w and
    // trace different branches of the loop.
    const float delta = dH >= 0.0f ? w : -w;
    const float slope = std::clamp ((man - m) / delta, -2.0f, 2.0f);
    m = std::clamp (m + slope * dH, -k, k);
    hPrev = h;
    return y * (1.0f - blend) + (m / k) * blend;
}

/** Block RMS as the feed publishes it: summed in double, rounded to float at the end. */
float blockRms (const float* x, int n)
{
    return (float) ferrovox::test::rmsOf (x, n);
}
} // namespace

void ReferenceChain::prepare (double sampleRate, int blockSize, int numChannels)
{
    rate = sampleRate;
    channels = numChannels;
    // The factor argument 2 is the number of halving stages, so saturation runs at four times the
    // rate; the emphasis shelves are designed at rate * 4 for that reason.
    oversampling = std::make_unique<juce::dsp::Oversampling<float>> (
        (size_t) numChannels, 2, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, false);
    oversampling->initProcessing ((size_t) blockSize);

    // -1 cannot equal a warmth in 0 to 1 or a valid tape type, so the first process call designs
    // every filter.
    lastShelfWarmth = lastTapeWarmth = -1.0f;
    lastTapeType = -1;
    for (auto* filters : { &warmthShelf, &headBump, &tapeLowpass, &preEmphasis, &deEmphasis })
        for (auto& f : *filters)
            f.reset();
    hysteresis.fill (0.0f);
    dcX1.fill (0.0f);
    dcY1.fill (0.0f);

    // Each channel's line holds the sample rate plus 100 samples; maxDelay in process keeps every
    // read inside it.
    flutterL.assign ((size_t) ((int) sampleRate + 100), 0.0f);
    flutterR.assign (flutterL.size(), 0.0f);
    flutterWrite = 0;
    // Indices 0 and 1 are the left channel's wow and flutter phases, 2 and 3 the right's, which
    // start offset so the two channels do not move together.
    phases = { 0.0f, 0.0f, 0.15f, 0.23f };

    inputAverage = outputAverage = 0.0f;
    autoGainValue = 1.0f;

    limiter.prepare (sampleRate);
}

void ScanningLimiter::prepare (double sampleRate)
{
    rate = sampleRate;
    // Sets 2 ms of lookahead, e.g. 88 samples at 44100 Hz. The modulo in process needs at least
    // one sample.
    lookahead = (int) (sampleRate * 0.002);
    bufferL.assign ((size_t) lookahead, 0.0f);
    bufferR.assign ((size_t) lookahead, 0.0f);
    writePos = 0;
    gain = 1.0f;
}

void ScanningLimiter::process (float* left, float* right, int numSamples)
{
    const int n = lookahead;
    for (int i = 0; i < numSamples; ++i)
    {
        bufferL[(size_t) writePos] = left[i];
        // A mono call copies left into bufferR, so the peak scan sees the same data on both sides.
        bufferR[(size_t) writePos] = right != nullptr ? right[i] : left[i];

        // Scans the whole window, newest sample included, so the gain starts falling before a loud
        // sample reaches the output.
        float peak = 0.0f;
        for (int j = 0; j < n; ++j)
            peak = std::max (peak, std::max (std::abs (bufferL[(size_t) j]), std::abs (bufferR[(size_t) j])));

        // Targets the gain that puts the peak at 0.95: a peak of 1.9 gives a target of 0.5.
        const float target = peak > 0.95f ? 0.95f / peak : 1.0f;
        // Uses a 0.1 ms time constant while the gain falls and 50 ms while it rises.
        const float time = gain > target ? 0.0001f : 0.05f;
        const float coefficient = std::exp (-1.0f / static_cast<float> (time * rate));
        gain = coefficient * gain + (1.0f - coefficient) * target;

        // What the attack lets through is clipped at the ceiling.
        writePos = (writePos + 1) % n;
        // After the advance, writePos points at the oldest stored sample, written n - 1 steps
        // earlier. The output therefore lags the input by n - 1 samples while the gain has already
        // seen every sample in the window.
        left[i] = std::clamp (bufferL[(size_t) writePos] * gain, -0.95f, 0.95f);
        if (right != nullptr)
            right[i] = std::clamp (bufferR[(size_t) writePos] * gain, -0.95f, 0.95f);
    }
}

void ReferenceChain::process (juce::AudioBuffer<float>& buffer, const Values& v)
{
    juce::ScopedNoDenormals noDenormals;
    const int numSamples = buffer.getNumSamples();
    // Leaves channels beyond what prepare set up unprocessed.
    const int nch = std::min (buffer.getNumChannels(), channels);
    const auto speed = speedFor (v.tapeSpeed);
    // Clamped only for the table lookups; the redesign check below compares the raw value.
    const int type = std::clamp (v.tapeType, 0, 2);

    // Warmth shelf.
    if (! (std::abs (v.warmth - lastShelfWarmth) < 0.001f && v.tapeSpeed == lastTapeSpeed))
    {
        // A warmth move under 0.001 at the same speed keeps the old shelf: from 0.7, 0.7009 keeps
        // it while 0.7011 redesigns.
        lastShelfWarmth = v.warmth;
        lastTapeSpeed = v.tapeSpeed;
        // The shelf gain spans -2 dB at warmth 0 to +2 dB at warmth 1, and is flat at 0.5.
        const float gain = juce::Decibels::decibelsToGain ((v.warmth - 0.5f) * 4.0f);
        const double corner = juce::jlimit (100.0, 800.0, 250.0 * (double) speed.shelf);
        for (auto& f : warmthShelf)
            f.coefficients = Coefficients::makeLowShelf (rate, (float) corner, 0.707f, gain);
    }

    // Tape-type filters.
    if (v.tapeType != lastTapeType || std::abs (v.warmth - lastTapeWarmth) > 0.005f
        || std::abs (v.drive - lastTapeDrive) > 0.005f)
    {
        const auto& tape = kTapes[type];
        // Computes the emphasis depth in dB. Warmth 0.9 and drive 0.8 on tape type 2 (amount 0.75)
        // give a 0.54 dB boost before saturation and the same cut after it.
        const float db = v.warmth * tape.emphasisAmount * v.drive;
        auto pre = Coefficients::makeHighShelf (rate * 4, (float) tape.emphasisFreq, 0.707f, juce::Decibels::decibelsToGain (db));
        auto de = Coefficients::makeHighShelf (rate * 4, (float) tape.emphasisFreq, 0.707f, juce::Decibels::decibelsToGain (-db));
        for (int ch = 0; ch < 2; ++ch)
        {
            preEmphasis[(size_t) ch].coefficients = pre;
            deEmphasis[(size_t) ch].coefficients = de;
        }

        headBumpEnabled = tape.hasHeadBump;
        if (headBumpEnabled)
        {
            auto c = Coefficients::makeLowShelf (rate, (float) tape.headBumpFreq, 0.707f, std::pow (10.0f, tape.headBumpDb / 20.0f));
            headBump[0].coefficients = headBump[1].coefficients = c;
        }
        lowpassEnabled = tape.hasLowpass;
        if (lowpassEnabled)
        {
            // Caps the corner at 0.45 of the rate, so at 22050 Hz the 12 kHz lowpass drops to
            // about 9.9 kHz.
            auto c = Coefficients::makeFirstOrderLowPass (rate, (float) std::min (tape.lowpassFreq, 0.45 * rate));
            tapeLowpass[0].coefficients = tapeLowpass[1].coefficients = c;
        }
        lastTapeType = v.tapeType;
        lastTapeWarmth = v.warmth;
        lastTapeDrive = v.drive;
    }

    buffer.applyGain (juce::Decibels::decibelsToGain (v.inputDb));
    float* left = buffer.getWritePointer (0);
    float* right = nch > 1 ? buffer.getWritePointer (1) : nullptr;
    // A mono buffer counts its one channel twice, so the average equals that channel's RMS.
    const float inputRms = (blockRms (left, numSamples) + blockRms (right != nullptr ? right : left, numSamples)) * 0.5f;

    float target = 1.0f;
    // Uses the averages from earlier blocks, updated at the end of process. inputAverage 0.2 and
    // outputAverage 0.1 give about 2, the upper clamp.
    if (v.autoGain && outputAverage > 0.000001f)
        target = std::clamp (inputAverage / (outputAverage + 0.000001f), 0.5f, 2.0f);
    // Moves a tenth of the way per block. While auto-gain is off the target is 1, so the value
    // drifts back to unity and autoFactor ignores it.
    autoGainValue = autoGainValue + (target - autoGainValue) * 0.1f;
    const float autoFactor = v.autoGain ? autoGainValue : 1.0f;

    auto block = juce::dsp::AudioBlock<float> (buffer).getSubsetChannelBlock (0, (size_t) nch);
    auto up = oversampling->processSamplesUp (block);

    // Below drive 0.01 the oversampled block passes through untouched. Clearing the emphasis and
    // hysteresis state makes re-engaging start from rest.
    if (v.drive < 0.01f)
    {
        for (int ch = 0; ch < nch; ++ch)
        {
            preEmphasis[(size_t) ch].reset();
            deEmphasis[(size_t) ch].reset();
        }
        hysteresis.fill (0.0f);
    }
    else
    {
        const float k = kSaturation[type];
        const float w = kWidth[type];
        // Tape speed scales the drive, capped at 1: drive 0.8 at speed index 0 becomes 1.0, so
        // blend is 1 and the output is pure m/k.
        const float d = std::clamp (v.drive * speed.drive, 0.0f, 1.0f);
        const float blend = d * d;
        const float b = v.bias;
        // n grows with the bias magnitude to scale down its added terms: bias -0.3 gives 1.15.
        const float n = 1.0f + 0.5f * std::abs (b);
        for (size_t i = 0; i < up.getNumSamples(); ++i)
        {
            if (nch == 1)
            {
                const float x = preEmphasis[0].processSample (up.getSample (0, (int) i));
                up.setSample (0, (int) i, deEmphasis[0].processSample (model (x, hysteresis[0], hysteresis[1], b, n, k, w, blend)));
            }
            else
            {
                const float pL = preEmphasis[0].processSample (up.getSample (0, (int) i));
                const float pR = preEmphasis[1].processSample (up.getSample (1, (int) i));
                // Saturates mid and side separately, each with its own m and hPrev pair in
                // hysteresis, the side with a 1.2 times wider loop. mid + side and mid - side
                // rebuild left and right.
                const float rMid = model ((pL + pR) * 0.5f, hysteresis[0], hysteresis[1], b, n, k, w, blend);
                const float rSide = model ((pL - pR) * 0.5f, hysteresis[2], hysteresis[3], b, n, k, 1.2f * w, blend);
                up.setSample (0, (int) i, deEmphasis[0].processSample (rMid + rSide));
                up.setSample (1, (int) i, deEmphasis[1].processSample (rMid - rSide));
            }
        }
    }
    oversampling->processSamplesDown (block);

    // AC coupling: first-order highpass at 5 Hz.
    const auto pole = (float) std::exp (-2.0 * juce::MathConstants<double>::pi * 5.0 / rate);
    for (int ch = 0; ch < nch; ++ch)
    {
        float* x = buffer.getWritePointer (ch);
        for (int i = 0; i < numSamples; ++i)
        {
            const float y = (x[i] - dcX1[(size_t) ch]) + pole * dcY1[(size_t) ch];
            dcX1[(size_t) ch] = x[i];
            dcY1[(size_t) ch] = y;
            x[i] = y;
        }
    }

    const bool engaged = v.drive >= 0.01f;
    // Makeup rises with drive: drive 0.8 gives 1.32.
    const float makeup = engaged ? 1.0f + 0.4f * v.drive : 1.0f;
    const float gain = makeup * autoFactor * juce::Decibels::decibelsToGain (v.outputDb);
    for (int ch = 0; ch < nch; ++ch)
    {
        float* x = buffer.getWritePointer (ch);
        if (! engaged)
        {
            // A disengaged block clears head bump and lowpass state, so they restart from rest
            // when drive returns; the warmth shelf keeps running.
            headBump[(size_t) ch].reset();
            tapeLowpass[(size_t) ch].reset();
        }
        for (int i = 0; i < numSamples; ++i)
        {
            float s = x[i];
            if (engaged && headBumpEnabled)
                s = headBump[(size_t) ch].processSample (s);
            if (engaged && lowpassEnabled)
                s = tapeLowpass[(size_t) ch].processSample (s);
            x[i] = warmthShelf[(size_t) ch].processSample (s) * gain;
        }
    }

    // Below 0.001 the delay line is neither written nor read, so its contents and write position
    // stay as they were.
    if (v.flutter > 0.001f)
    {
        const int N = (int) flutterL.size();
        const float sr = (float) rate;
        const float f = v.flutter * speed.flutter;
        const float wowDepth = 0.0004f * sr * f;
        const float flutterDepth = 0.00008f * sr * f;
        // Centre equals 1 plus both depths, so the modulated delay never dips below 1 sample. At
        // 48000 Hz and f = 1: wow 19.2, flutter 3.84, centre 24.04 samples.
        const float centre = 1.0f + (0.00008f * sr + 0.0004f * sr) * f;
        const float wowInc = 0.7f / sr, flutterInc = 9.0f / sr;
        const float maxDelay = (float) (N - 2);
        int w = flutterWrite;
        for (int i = 0; i < numSamples; ++i)
        {
            for (int p = 0; p < 4; ++p)
            {
                // Even phases advance at 0.7 Hz and odd ones at 9 Hz, wrapping into 0 to 1; all
                // four advance even for a mono buffer.
                phases[(size_t) p] += (p % 2 == 0) ? wowInc : flutterInc;
                if (phases[(size_t) p] > 1.0f)
                    phases[(size_t) p] -= 1.0f;
            }
            for (int ch = 0; ch < nch; ++ch)
            {
                auto& line = ch == 0 ? flutterL : flutterR;
                float* x = ch == 0 ? left : right;
                float delay = centre + wowDepth * std::sin (juce::MathConstants<float>::twoPi * phases[(size_t) (2 * ch)])
                            + flutterDepth * std::sin (juce::MathConstants<float>::twoPi * phases[(size_t) (2 * ch + 1)]);
                delay = std::min (delay, maxDelay);
                if (delay < 0.5f)
                    delay = 0.5f;
                const int whole = (int) delay;
                const float fraction = delay - (float) whole;
                // The new sample is written before the read, so a whole delay of 0 would read it
                // straight back. p1 is one sample older, and fraction interpolates toward it.
                const int p0 = (w + N - whole) % N;
                const int p1 = (p0 + N - 1) % N;
                line[(size_t) w] = x[i];
                x[i] = (1.0f - fraction) * line[(size_t) p0] + fraction * line[(size_t) p1];
            }
            // One write position is shared by both channels and advanced once per sample frame.
            w = (w + 1) % N;
        }
        flutterWrite = w;
    }

    limiter.process (left, right, numSamples);

    const float outputRms = (blockRms (left, numSamples) + blockRms (right != nullptr ? right : left, numSamples)) * 0.5f;
    // Smooths once per block with a 0.5 s time constant: 512 samples at 48000 Hz give a c of about
    // 0.979.
    const auto c = (float) std::exp (-numSamples / (0.5 * rate));
    inputAverage = c * inputAverage + (1.0f - c) * inputRms;
    outputAverage = c * outputAverage + (1.0f - c) * outputRms;
}

} // namespace ferrovox::reference
