#include "engine/ExactTanh.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace ferrovox;

namespace
{
std::uint32_t bitsOf (float f)
{
    std::uint32_t b;
    std::memcpy (&b, &f, 4);
    return b;
}

float fromBits (std::uint32_t b)
{
    float f;
    std::memcpy (&f, &b, 4);
    return f;
}

/** Runs the four-lane tangent over `count` bit patterns and counts those that differ from the
    library's (two NaNs count as equal). */
long long mismatches (std::uint64_t first, std::uint64_t step, std::uint64_t count)
{
    long long differing = 0;
    float in[4], out[4];
    for (std::uint64_t n = 0; n < count; n += 4)
    {
        for (std::uint64_t j = 0; j < 4; ++j)
            in[j] = fromBits ((std::uint32_t) (first + (n + j) * step));
        exactTanh (Float4::load (in)).store (out);
        for (int j = 0; j < 4; ++j)
        {
            const float expected = std::tanh (in[j]);
            if (bitsOf (expected) != bitsOf (out[j]) && ! (expected != expected && out[j] != out[j]))
                ++differing;
        }
    }
    return differing;
}
} // namespace

TEST (ExactTanh, MatchesTheLibraryBitForBit)
{
    // Every float in the range the magnetic model uses most (|u| from 2^-7 to 64), and a strided
    // sweep over all 2^32 bit patterns: zeros, denormals, tiny and huge values, infinities, NaNs.
    EXPECT_EQ (mismatches (bitsOf (0.0078125f), 1, bitsOf (64.0f) - bitsOf (0.0078125f)), 0);
    EXPECT_EQ (mismatches (bitsOf (-0.0078125f), 1, bitsOf (-64.0f) - bitsOf (-0.0078125f)), 0);
    EXPECT_EQ (mismatches (0, 1021, (1ull << 32) / 1021), 0);

    for (float x : { 0.0f, -0.0f, 1.0f, -1.0f, 22.0f, -22.0f, 1.0e-20f, 0.5f * 0.6931472f, 1.5f * 0.6931472f })
        EXPECT_EQ (bitsOf (exactTanh (Float4::broadcast (x)).lane0()), bitsOf (std::tanh (x))) << x;
}
