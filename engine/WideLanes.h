#pragma once

namespace ferrovox::wide
{

/** True when this processor (and its operating system) runs the eight-lane AVX2 kernels below
    natively. They give the same bits either way; this only says whether they are faster. */
bool available() noexcept;

/** std::tanh of eight floats, bit for bit. */
void exactTanh8 (const float* in, float* out) noexcept;

/** The memoryless half of the magnetic model (magneticDrive) eight samples at a time, as far as
    whole groups of eight reach: pre-distorted input, field and anhysteretic value, lane for lane
    the same bits as the scalar model. Returns how many samples it did; the caller does the rest. */
int magneticDrive8 (const float* x, int numSamples, float bias, float biasScale, float saturation, float* y, float* field,
                    float* anhysteretic) noexcept;

} // namespace ferrovox::wide
