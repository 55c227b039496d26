/*
 * Packs the 512 real samples into 256 complex ones, with even samples in the real part and odd
 * samples in the imaginary part. It transforms these with an in-place radix-2 FFT over the
 * half-size tables. It then separates the even and odd spectra and recombines them with the
 * full-size twiddles into the magnitudes of all 512 bins.
 */
#include "MagnitudeTransform.h"

#include <cmath>

namespace ferrovox
{

MagnitudeTransform::MagnitudeTransform()
{
    constexpr double twoPi = 2.0 * 3.14159265358979323846;

    for (int k = 0; k < half / 2; ++k)
    {
        cosHalf[(size_t) k] = (float) std::cos (-twoPi * k / half);
        sinHalf[(size_t) k] = (float) std::sin (-twoPi * k / half);
    }

    for (int k = 0; k < half; ++k)
    {
        cosFull[(size_t) k] = (float) std::cos (-twoPi * k / size);
        sinFull[(size_t) k] = (float) std::sin (-twoPi * k / size);
    }

    for (int i = 0; i < half; ++i)
    {
        int reversed = 0;
        // Only order - 1 bits are reversed, since the complex transform has half the points: i = 1
        // becomes 128.
        for (int bit = 0; bit < order - 1; ++bit)
            reversed |= ((i >> bit) & 1) << (order - 2 - bit);
        bitReversed[(size_t) i] = (unsigned short) reversed;
    }
}

void MagnitudeTransform::perform (float* data) noexcept
{
    // z[n] = x[2n] + i x[2n + 1]
    for (int n = 0; n < half; ++n)
    {
        // Every input sample is read here before any is overwritten below, which is what lets the
        // magnitudes go back into data.
        re[bitReversed[(size_t) n]] = data[2 * n];
        im[bitReversed[(size_t) n]] = data[2 * n + 1];
    }

    for (int span = 1; span < half; span *= 2)
    {
        const int stride = half / (2 * span);
        for (int start = 0; start < half; start += 2 * span)
        {
            float* aRe = re.data() + start;
            float* aIm = im.data() + start;
            float* bRe = aRe + span;
            float* bIm = aIm + span;

            for (int k = 0; k < span; ++k)
            {
                const float wr = cosHalf[(size_t) (k * stride)];
                const float wi = sinHalf[(size_t) (k * stride)];
                const float tr = wr * bRe[k] - wi * bIm[k];
                const float ti = wr * bIm[k] + wi * bRe[k];
                bRe[k] = aRe[k] - tr;
                bIm[k] = aIm[k] - ti;
                aRe[k] += tr;
                aIm[k] += ti;
            }
        }
    }

    // X[k] = E[k] + W^k O[k], with E[k] = (Z[k] + conj Z[N/2 - k]) / 2 and
    // O[k] = (Z[k] - conj Z[N/2 - k]) / 2i; |X[size - k]| = |X[k]|.
    data[0] = std::abs (re[0] + im[0]);
    // Z[0] alone gives both ends: bin half is the even sum minus the odd sum, as bin 0 above is
    // their total.
    data[half] = std::abs (re[0] - im[0]);

    for (int k = 1; k < half; ++k)
    {
        const float zr = re[(size_t) k], zi = im[(size_t) k];
        // The partner bin N/2 - k, conjugated; at k = 1 it is Z[255].
        const float cr = re[(size_t) (half - k)], ci = -im[(size_t) (half - k)];
        const float er = 0.5f * (zr + cr), ei = 0.5f * (zi + ci);
        const float orr = 0.5f * (zi - ci), oi = -0.5f * (zr - cr);
        const float wr = cosFull[(size_t) k], wi = sinFull[(size_t) k];
        const float xr = er + wr * orr - wi * oi;
        const float xi = ei + wr * oi + wi * orr;
        const float magnitude = std::sqrt (xr * xr + xi * xi);
        data[k] = magnitude;
        // A real signal's magnitudes are symmetric, so each one also fills its mirrored bin; k = 1
        // .. 255 thus covers bins 257 .. 511 too.
        data[size - k] = magnitude;
    }
}

} // namespace ferrovox
