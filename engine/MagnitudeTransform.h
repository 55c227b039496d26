#pragma once

#include <array>

namespace ferrovox
{

/** Bin magnitudes of a 512-point real transform, computed as a 256-point complex radix-2 FFT of
    the even and odd samples followed by the usual split into the real signal's spectrum. Every
    table is built at construction: no allocation and no lock when it runs. */
class MagnitudeTransform
{
public:
    static constexpr int order = 9;
    static constexpr int size = 1 << order;

    MagnitudeTransform();

    /** Replaces data[0 .. size) by the magnitudes of its transform (bins 0 .. size - 1). */
    void perform (float* data) noexcept;

private:
    static constexpr int half = size / 2;

    std::array<float, half / 2> cosHalf, sinHalf; // twiddles of the half-size transform
    std::array<float, half> cosFull, sinFull;     // twiddles of the split
    std::array<unsigned short, half> bitReversed;
    std::array<float, half> re, im;
};

} // namespace ferrovox
