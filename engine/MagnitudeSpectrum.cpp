#include "MagnitudeSpectrum.h"

#include <cmath>

namespace ferrovox
{

MagnitudeSpectrum::MagnitudeSpectrum()
{
    for (int k = 0; k < size / 2; ++k)
    {
        const double angle = -2.0 * 3.14159265358979323846 * k / size;
        twiddles[(size_t) k] = { (float) std::cos (angle), (float) std::sin (angle) };
    }

    for (int i = 0; i < size; ++i)
    {
        int reversed = 0;
        for (int bit = 0; bit < order; ++bit)
            reversed |= ((i >> bit) & 1) << (order - 1 - bit);
        bitReversed[(size_t) i] = (unsigned short) reversed;
    }
}

void MagnitudeSpectrum::perform (float* data) noexcept
{
    for (int i = 0; i < size; ++i)
        work[bitReversed[(size_t) i]] = { data[i], 0.0f };

    for (int half = 1; half < size; half *= 2)
    {
        const int stride = size / (2 * half);
        for (int start = 0; start < size; start += 2 * half)
            for (int k = 0; k < half; ++k)
            {
                const auto w = twiddles[(size_t) (k * stride)];
                auto& a = work[(size_t) (start + k)];
                auto& b = work[(size_t) (start + k + half)];
                const std::complex<float> t { w.real() * b.real() - w.imag() * b.imag(),
                                              w.real() * b.imag() + w.imag() * b.real() };
                b = a - t;
                a += t;
            }
    }

    for (int i = 0; i < size; ++i)
        data[i] = std::sqrt (work[(size_t) i].real() * work[(size_t) i].real()
                             + work[(size_t) i].imag() * work[(size_t) i].imag());
}

} // namespace ferrovox
