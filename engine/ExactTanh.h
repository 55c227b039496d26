#pragma once

#include "Float4.h"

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

namespace detail
{
    inline __m128i intConstant (int value) noexcept { return _mm_set1_epi32 (value); }
    inline __m128 maskOf (__m128i m) noexcept { return _mm_castsi128_ps (m); }
    inline __m128 selectPs (__m128 mask, __m128 a, __m128 b) noexcept
    {
        return _mm_or_ps (_mm_and_ps (mask, a), _mm_andnot_ps (mask, b));
    }
    inline __m128i selectEpi (__m128 mask, __m128i a, __m128i b) noexcept
    {
        const auto m = _mm_castps_si128 (mask);
        return _mm_or_si128 (_mm_and_si128 (m, a), _mm_andnot_si128 (m, b));
    }
    /** Adds k to the binary exponent, as the library does through the bit pattern. */
    inline __m128 addToExponent (__m128 y, __m128i kShifted) noexcept
    {
        return _mm_castsi128_ps (_mm_add_epi32 (_mm_castps_si128 (y), kShifted));
    }

    /** e^x - 1 for the arguments the tangent produces: -2 < x <= -2^-54 and 2 <= x < 44 (other
        lanes give unused values). */
    FERROVOX_ALWAYS_INLINE __m128 expm1 (__m128 x) noexcept
    {
        const auto ps = [] (float f) { return _mm_set1_ps (f); };
        const __m128 one = ps (1.0f);

        const __m128i bits = _mm_castps_si128 (x);
        const __m128i hx = _mm_and_si128 (bits, intConstant (0x7fffffff));
        const __m128 negative = maskOf (_mm_cmplt_epi32 (bits, intConstant (0)));

        // Argument reduction: x = k ln2 + r, r in [-ln2/2, ln2/2], with a correction term c.
        const __m128 ln2Hi = ps (6.9313812256e-01f), ln2Lo = ps (9.0580006145e-06f);
        const __m128i kGeneral = _mm_cvttps_epi32 (
            _mm_add_ps (_mm_mul_ps (ps (1.4426950216e+00f), x), selectPs (negative, ps (-0.5f), ps (0.5f))));
        const __m128 tGeneral = _mm_cvtepi32_ps (kGeneral);
        const __m128 hiGeneral = _mm_sub_ps (x, _mm_mul_ps (tGeneral, ln2Hi));
        const __m128 loGeneral = _mm_mul_ps (tGeneral, ln2Lo);

        const __m128 hiOne = selectPs (negative, _mm_add_ps (x, ln2Hi), _mm_sub_ps (x, ln2Hi));
        const __m128 loOne = selectPs (negative, ps (-9.0580006145e-06f), ln2Lo);
        const __m128i kOne = selectEpi (negative, intConstant (-1), intConstant (1));

        const __m128 nearOne = maskOf (_mm_cmplt_epi32 (hx, intConstant (0x3F851592)));
        const __m128 reduced = maskOf (_mm_cmpgt_epi32 (hx, intConstant (0x3eb17218)));
        const __m128 tiny = maskOf (_mm_cmplt_epi32 (hx, intConstant (0x33000000)));

        const __m128 hi = selectPs (nearOne, hiOne, hiGeneral);
        const __m128 lo = selectPs (nearOne, loOne, loGeneral);
        const __m128 r = _mm_sub_ps (hi, lo);
        const __m128 c = selectPs (reduced, _mm_sub_ps (_mm_sub_ps (hi, r), lo), _mm_setzero_ps());
        const __m128 xr = selectPs (reduced, r, x);
        const __m128i k = selectEpi (reduced, selectEpi (nearOne, kOne, kGeneral), intConstant (0));

        // The rational approximation on the reduced argument.
        const __m128 hfx = _mm_mul_ps (ps (0.5f), xr);
        const __m128 hxs = _mm_mul_ps (xr, hfx);
        __m128 poly = _mm_add_ps (ps (4.0082177293e-06f), _mm_mul_ps (hxs, ps (-2.0109921195e-07f)));
        poly = _mm_add_ps (ps (-7.9365076090e-05f), _mm_mul_ps (hxs, poly));
        poly = _mm_add_ps (ps (1.5873016091e-03f), _mm_mul_ps (hxs, poly));
        poly = _mm_add_ps (ps (-3.3333335072e-02f), _mm_mul_ps (hxs, poly));
        const __m128 r1 = _mm_add_ps (one, _mm_mul_ps (hxs, poly));
        const __m128 t = _mm_sub_ps (ps (3.0f), _mm_mul_ps (r1, hfx));
        const __m128 e = _mm_mul_ps (hxs, _mm_div_ps (_mm_sub_ps (r1, t), _mm_sub_ps (ps (6.0f), _mm_mul_ps (xr, t))));

        // Each lane takes one of the library's final branches on k; only the branches some lane
        // needs are computed (k = 1 never occurs for the tangent's arguments).
        const __m128 isK0 = maskOf (_mm_cmpeq_epi32 (k, intConstant (0)));
        const __m128 isMinus1 = maskOf (_mm_cmpeq_epi32 (k, intConstant (-1)));
        const __m128 wide = _mm_or_ps (maskOf (_mm_cmplt_epi32 (k, intConstant (-1))),
                                       maskOf (_mm_cmpgt_epi32 (k, intConstant (56))));
        const __m128 largeK = _mm_andnot_ps (wide, maskOf (_mm_cmpgt_epi32 (k, intConstant (22))));
        const int needK0 = _mm_movemask_ps (isK0);
        const int needOther = _mm_movemask_ps (_mm_or_ps (_mm_or_ps (isMinus1, wide), largeK)) | (~needK0 & 0xf);

        __m128 result = _mm_setzero_ps();
        if (needK0 != 0)
            result = _mm_sub_ps (xr, _mm_sub_ps (_mm_mul_ps (xr, e), hxs));

        if (needOther != 0)
        {
            const __m128 ec = _mm_sub_ps (_mm_sub_ps (_mm_mul_ps (xr, _mm_sub_ps (e, c)), c), hxs);
            const __m128i kShifted = _mm_slli_epi32 (k, 23);
            const __m128 twoToMinusK = _mm_castsi128_ps (_mm_slli_epi32 (_mm_sub_epi32 (intConstant (0x7f), k), 23));

            __m128 other = addToExponent (_mm_sub_ps (_mm_sub_ps (one, twoToMinusK), _mm_sub_ps (ec, xr)), kShifted);

            if (_mm_movemask_ps (largeK) != 0)
                other = selectPs (largeK, addToExponent (_mm_add_ps (_mm_sub_ps (xr, _mm_add_ps (ec, twoToMinusK)), one), kShifted),
                                  other);
            if (_mm_movemask_ps (wide) != 0)
                other = selectPs (wide, _mm_sub_ps (addToExponent (_mm_sub_ps (one, _mm_sub_ps (ec, xr)), kShifted), one), other);
            if (_mm_movemask_ps (isMinus1) != 0)
                other = selectPs (isMinus1, _mm_sub_ps (_mm_mul_ps (ps (0.5f), _mm_sub_ps (xr, ec)), ps (0.5f)), other);

            result = selectPs (isK0, result, other);
        }

        return selectPs (tiny, x, result);
    }
} // namespace detail

FERROVOX_ALWAYS_INLINE Float4 exactTanh (Float4 input) noexcept
{
    const __m128 x = input.v;
    const __m128 one = _mm_set1_ps (1.0f), two = _mm_set1_ps (2.0f);
    const __m128i bits = _mm_castps_si128 (x);
    const __m128i ix = _mm_and_si128 (bits, detail::intConstant (0x7fffffff));
    const __m128 ax = _mm_castsi128_ps (ix);
    const __m128 negative = detail::maskOf (_mm_cmplt_epi32 (bits, detail::intConstant (0)));

    const __m128 large = detail::maskOf (_mm_cmpgt_epi32 (ix, detail::intConstant (0x3f7fffff)));
    const __m128 twiceAbs = _mm_mul_ps (two, ax);
    const __m128 signBit = _mm_set1_ps (-0.0f);
    const __m128 t = detail::expm1 (detail::selectPs (large, twiceAbs, _mm_xor_ps (twiceAbs, signBit)));
    const __m128 sum = _mm_add_ps (t, two);
    __m128 z = detail::selectPs (large, _mm_sub_ps (one, _mm_div_ps (two, sum)), _mm_div_ps (_mm_xor_ps (t, signBit), sum));

    // |x| >= 22: 1 - tiny, which is 1.
    z = detail::selectPs (detail::maskOf (_mm_cmpgt_epi32 (ix, detail::intConstant (0x41afffff))), one, z);
    __m128 result = detail::selectPs (negative, _mm_xor_ps (z, signBit), z);

    // |x| < 2^-55 (and zero): x (1 + x); infinities and NaN: 1 / x +- 1.
    const __m128 small = detail::maskOf (_mm_cmplt_epi32 (ix, detail::intConstant (0x24000000)));
    result = detail::selectPs (small, _mm_mul_ps (x, _mm_add_ps (one, x)), result);
    const __m128 zero = detail::maskOf (_mm_cmpeq_epi32 (ix, _mm_setzero_si128()));
    result = detail::selectPs (zero, x, result);
    const __m128 special = detail::maskOf (_mm_cmpgt_epi32 (ix, detail::intConstant (0x7f7fffff)));
    const __m128 reciprocal = _mm_div_ps (one, x);
    result = detail::selectPs (special, detail::selectPs (negative, _mm_sub_ps (reciprocal, one), _mm_add_ps (reciprocal, one)),
                               result);
    return { result };
}

#else

inline Float4 exactTanh (Float4 input) noexcept
{
    float lanes[4];
    input.store (lanes);
    for (auto& lane : lanes)
        lane = std::tanh (lane);
    return Float4::load (lanes);
}

#endif

} // namespace ferrovox
