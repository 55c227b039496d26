#pragma once

#include "Float4.h"
#include "MagneticLanes.h"

#include <cmath>

namespace ferrovox
{

/** Hyperbolic tangent of four floats, bit for bit what std::tanh (float) returns.

    On x86-64 with the GNU C library, std::tanh (float) is the classic single-precision
    algorithm (an expm1 with argument reduction by ln 2 and a rational correction, then
    1 - 2 / (e^2x + 1)); this runs the same float operations in the same order on four lanes at
    once, with every branch computed and selected per lane. The test suite compares it with the
    library on a dense sweep of all floats. Everywhere else it simply calls the library per lane.
*/
#if FERROVOX_FLOAT4_SSE && defined(__GLIBC__)
 #define FERROVOX_VECTOR_TANH 1

/** The bit-level operations of MagneticLanes.h on four SSE lanes. */
struct SseBits
{
    using F = __m128;
    using I = __m128i;
    static constexpr int allLanes = 0xf;

    static F set (float x) noexcept { return _mm_set1_ps (x); }
    static F zero() noexcept { return _mm_setzero_ps(); }
    static I seti (int x) noexcept { return _mm_set1_epi32 (x); }

    static F add (F a, F b) noexcept { return _mm_add_ps (a, b); }
    static F sub (F a, F b) noexcept { return _mm_sub_ps (a, b); }
    static F mul (F a, F b) noexcept { return _mm_mul_ps (a, b); }
    static F div (F a, F b) noexcept { return _mm_div_ps (a, b); }
    static F bitAnd (F a, F b) noexcept { return _mm_and_ps (a, b); }
    static F bitOr (F a, F b) noexcept { return _mm_or_ps (a, b); }
    static F bitXor (F a, F b) noexcept { return _mm_xor_ps (a, b); }
    static F andNot (F m, F b) noexcept { return _mm_andnot_ps (m, b); }

    static I addi (I a, I b) noexcept { return _mm_add_epi32 (a, b); }
    static I subi (I a, I b) noexcept { return _mm_sub_epi32 (a, b); }
    static I andi (I a, I b) noexcept { return _mm_and_si128 (a, b); }
    static I shiftLeft23 (I a) noexcept { return _mm_slli_epi32 (a, 23); }
    static I lessi (I a, I b) noexcept { return _mm_cmplt_epi32 (a, b); }
    static I greateri (I a, I b) noexcept { return _mm_cmpgt_epi32 (a, b); }
    static I equali (I a, I b) noexcept { return _mm_cmpeq_epi32 (a, b); }

    static F mask (I m) noexcept { return _mm_castsi128_ps (m); }
    static I toInt (F a) noexcept { return _mm_castps_si128 (a); }
    static F toFloat (I a) noexcept { return _mm_castsi128_ps (a); }
    static I truncate (F a) noexcept { return _mm_cvttps_epi32 (a); }
    static F convert (I a) noexcept { return _mm_cvtepi32_ps (a); }
    static int laneBits (F m) noexcept { return _mm_movemask_ps (m); }
};

FERROVOX_ALWAYS_INLINE Float4 exactTanh (Float4 input) noexcept
{
    return { lanes::exactTanhBits<SseBits> (input.v) };
}

#else

inline Float4 exactTanh (Float4 input) noexcept
{
    float values[4];
    input.store (values);
    for (auto& value : values)
        value = std::tanh (value);
    return Float4::load (values);
}

#endif

} // namespace ferrovox
