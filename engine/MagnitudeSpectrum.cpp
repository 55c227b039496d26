/*
 * Builds twiddle and bit-reversal tables once; each perform then reorders the samples, runs
 * in-place radix-2 butterflies over them and writes back the magnitude of every bin.
 */
#include "MagnitudeSpectrum.h"

#include <cmath>

namespace ferrovox
{

MagnitudeSpectrum::MagnitudeSpectrum()
{
    // Only the first half of the circle is stored, because the butterflies index it at k x stride,
    // which stays below size / 2.
    for (int k = 0; k < size / 2; ++k)
    {
        const double angle = -2.0 * 3.14159265358979323846 * k / size;
        cosTable[(size_t) k] = (float) std::cos (angle);
        sinTable[(size_t) k] = (float) std::sin (angle);
    }

    for (int i = 0; i < size; ++i)
    {
        int reversed = 0;
        // Mirrors the low order bits of i: with order 9, i = 1 becomes 256.
        for (int bit = 0; bit < order; ++bit)
            reversed |= ((i >> bit) & 1) << (order - 1 - bit);
        bitReversed[(size_t) i] = (unsigned short) reversed;
    }
}

void MagnitudeSpectrum::perform (float* data) noexcept
{
    for (int i = 0; i < size; ++i)
    {
        re[bitReversed[(size_t) i]] = data[i];
        im[(size_t) i] = 0.0f;
    }

    for (int half = 1; half < size; half *= 2)
    {
        // Stride picks this stage's twiddles from the shared table: at half = 1 it is 256 and only
        // W^0 is used, at half = 256 it is 1.
        const int stride = size / (2 * half);
        for (int start = 0; start < size; start += 2 * half)
        {
            float* aRe = re.data() + start;
            float* aIm = im.data() + start;
            float* bRe = aRe + half;
            float* bIm = aIm + half;

            for (int k = 0; k < half; ++k)
            {
                const float wr = cosTable[(size_t) (k * stride)];
                const float wi = sinTable[(size_t) (k * stride)];
                const float tr = wr * bRe[k] - wi * bIm[k];
                const float ti = wr * bIm[k] + wi * bRe[k];
                bRe[k] = aRe[k] - tr;
                bIm[k] = aIm[k] - ti;
                aRe[k] += tr;
                aIm[k] += ti;
            }
        }
    }

    for (int i = 0; i < size; ++i)
        data[i] = std::sqrt (re[(size_t) i] * re[(size_t) i] + im[(size_t) i] * im[(size_t) i]);
}

} // namespace ferrovox
