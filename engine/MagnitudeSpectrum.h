#pragma once

#include <array>

namespace ferrovox
{

/** A 512-point radix-2 FFT that turns a block of real samples into bin magnitudes, with every
    table built at construction: no allocation and no lock when it runs. */
class MagnitudeSpectrum
{
public:
    static constexpr int order = 9;
    static constexpr int size = 1 << order;

    MagnitudeSpectrum();

    /** Replaces data[0 .. size) by the magnitudes of its transform (bins 0 .. size - 1). */
    void perform (float* data) noexcept;

private:
    std::array<float, size / 2> cosTable, sinTable;
    std::array<unsigned short, size> bitReversed;
    std::array<float, size> re, im;
};

} // namespace ferrovox
