#include "engine/ExactTanh.h"
#include "engine/WideLanes.h"

#include <gtest/gtest.h>

#include <cmath>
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

/** A vector tangent: `lanes` inputs to `lanes` outputs. */
struct LaneTangent
{
    const char* name;
    int lanes;
    void (*run) (const float* in, float* out);
};

const LaneTangent kTangents[] = {
    { "four lanes", 4, [] (const float* in, float* out) { exactTanh (Float4::load (in)).store (out); } },
    { "eight lanes", 8, [] (const float* in, float* out) { wide::exactTanh8 (in, out); } },
};

/** Runs a vector tangent over `count` bit patterns and counts those that differ from the
    library's (two NaNs count as equal). */
long long mismatches (const LaneTangent& tangent, std::uint64_t first, std::uint64_t step, std::uint64_t count)
{
    long long differing = 0;
    float in[8], out[8];
    const auto lanes = (std::uint64_t) tangent.lanes;
    for (std::uint64_t n = 0; n < count; n += lanes)
    {
        for (std::uint64_t j = 0; j < lanes; ++j)
            in[j] = fromBits ((std::uint32_t) (first + (n + j) * step));
        tangent.run (in, out);
        for (std::uint64_t j = 0; j < lanes; ++j)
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
    for (const auto& tangent : kTangents)
    {
        SCOPED_TRACE (tangent.name);
        if (tangent.lanes == 8 && ! wide::available())
            continue; // the eight-lane kernel needs AVX2

        // Every float in the range the magnetic model uses most (|u| from 2^-7 to 64), and a
        // strided sweep over all 2^32 bit patterns: zeros, denormals, tiny and huge values,
        // infinities, NaNs.
        EXPECT_EQ (mismatches (tangent, bitsOf (0.0078125f), 1, bitsOf (64.0f) - bitsOf (0.0078125f)), 0);
        EXPECT_EQ (mismatches (tangent, bitsOf (-0.0078125f), 1, bitsOf (-64.0f) - bitsOf (-0.0078125f)), 0);
        EXPECT_EQ (mismatches (tangent, 0, 1021, (1ull << 32) / 1021), 0);

        // Single values in every lane, with lanes of other branches beside them.
        for (float x : { 0.0f, -0.0f, 1.0f, -1.0f, 22.0f, -22.0f, 1.0e-20f, 0.5f * 0.6931472f, 1.5f * 0.6931472f,
                         INFINITY, -INFINITY, NAN })
        {
            float in[8] = { x, 0.3f, -5.0f, 1.0e-30f, x, 30.0f, -0.9f, x }, out[8];
            tangent.run (in, out);
            for (int j = 0; j < tangent.lanes; ++j)
                if (! (std::isnan (in[j]) && std::isnan (out[j])))
                    EXPECT_EQ (bitsOf (out[j]), bitsOf (std::tanh (in[j]))) << in[j];
        }
    }
}
