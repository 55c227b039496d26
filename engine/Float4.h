/*
 * Selects at compile time one of three bodies for Float4: SSE2 registers on x86 (MSVC x64
 * included), NEON registers on AArch64, or a plain four-float array elsewhere. Each body offers
 * the same members, so callers compile unchanged. Arithmetic maps one-to-one onto the lane-wise
 * IEEE instruction or scalar operator. Comparisons produce all-ones or all-zero lane masks, which
 * select, bitOr and laneBits consume. clamp is written once on top of these and works with every
 * body.
 */
#pragma once

#if defined(__SSE2__) || defined(_M_X64)
 #include <emmintrin.h>
 // Other headers test this macro (ExactTanh.h does) to choose their own SSE paths.
 #define FERROVOX_FLOAT4_SSE 1
#elif defined(__ARM_NEON) && defined(__aarch64__)
 #include <arm_neon.h>
 // Limited to AArch64 because vdivq_f32, used below, has no 32-bit ARM form.
 #define FERROVOX_FLOAT4_NEON 1
#endif

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#if defined(__GNUC__) || defined(__clang__)
 #define FERROVOX_ALWAYS_INLINE __attribute__ ((always_inline)) inline
#elif defined(_MSC_VER)
 #define FERROVOX_ALWAYS_INLINE __forceinline
#else
 // Other compilers only get the hint; the functions stay correct if they are not inlined.
 #define FERROVOX_ALWAYS_INLINE inline
#endif

namespace ferrovox
{

/** Four floats processed lane by lane. Every lane performs exactly the IEEE single-precision
    operation its scalar counterpart would (no fused multiply-add, no approximations), so code
    written with Float4 gives the same bits as the scalar code it replaces; it only lets
    independent chains (left and right, mid and side, the two paths of an allpass pair) run
    side by side.

    Comparisons return masks (all bits set in the lanes where they hold) for `select`.
*/
struct Float4
{
#if FERROVOX_FLOAT4_SSE
    __m128 v;

    // Unaligned load and store, so callers may point anywhere in a float buffer, such as samples +
    // i.
    static Float4 load (const float* p) noexcept { return { _mm_loadu_ps (p) }; }
    void store (float* p) const noexcept { _mm_storeu_ps (p, v); }
    static Float4 broadcast (float x) noexcept { return { _mm_set1_ps (x) }; }
    // _mm_setr_ps takes the lanes in order, with a in lane 0.
    static Float4 set (float a, float b, float c, float d) noexcept { return { _mm_setr_ps (a, b, c, d) }; }
    float lane0() const noexcept { return _mm_cvtss_f32 (v); }

    friend Float4 operator+ (Float4 a, Float4 b) noexcept { return { _mm_add_ps (a.v, b.v) }; }
    friend Float4 operator- (Float4 a, Float4 b) noexcept { return { _mm_sub_ps (a.v, b.v) }; }
    friend Float4 operator* (Float4 a, Float4 b) noexcept { return { _mm_mul_ps (a.v, b.v) }; }
    friend Float4 operator/ (Float4 a, Float4 b) noexcept { return { _mm_div_ps (a.v, b.v) }; }

    static Float4 lessThan (Float4 a, Float4 b) noexcept { return { _mm_cmplt_ps (a.v, b.v) }; }
    static Float4 greaterOrEqual (Float4 a, Float4 b) noexcept { return { _mm_cmpge_ps (a.v, b.v) }; }

    /** |a|: the sign bit cleared, as std::abs. */
    static Float4 abs (Float4 a) noexcept { return { _mm_and_ps (a.v, _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff))) }; }

    /** mask ? a : b, bit for bit. */
    static Float4 select (Float4 mask, Float4 a, Float4 b) noexcept
    {
        // _mm_andnot_ps (m, b) is ~m & b, so each bit comes from a where the mask is set and from
        // b elsewhere; a mask of all ones or all zeros per lane therefore picks whole lanes.
        return { _mm_or_ps (_mm_and_ps (mask.v, a.v), _mm_andnot_ps (mask.v, b.v)) };
    }

    /** One bit per lane (lane 0 lowest) where the mask is set. */
    static int laneBits (Float4 mask) noexcept { return _mm_movemask_ps (mask.v); }

    static Float4 bitOr (Float4 a, Float4 b) noexcept { return { _mm_or_ps (a.v, b.v) }; }

    /** a > b ? a : b and a < b ? a : b, lane by lane (b when either is not a number). */
    static Float4 maxOf (Float4 a, Float4 b) noexcept { return { _mm_max_ps (a.v, b.v) }; }
    static Float4 minOf (Float4 a, Float4 b) noexcept { return { _mm_min_ps (a.v, b.v) }; }

    /** (a[i], a[j], b[k], b[l]). */
    template <int i, int j, int k, int l>
    static Float4 shuffle (Float4 a, Float4 b) noexcept
    {
        // _MM_SHUFFLE lists lanes from highest to lowest, hence the reversed order. The low two
        // picks come from a and the high two from b; shuffle<1, 0, 3, 2> (a, b) gives (a[1], a[0],
        // b[3], b[2]).
        return { _mm_shuffle_ps (a.v, b.v, _MM_SHUFFLE (l, k, j, i)) };
    }
#elif FERROVOX_FLOAT4_NEON
    float32x4_t v;

    static Float4 load (const float* p) noexcept { return { vld1q_f32 (p) }; }
    void store (float* p) const noexcept { vst1q_f32 (p, v); }
    static Float4 broadcast (float x) noexcept { return { vdupq_n_f32 (x) }; }
    static Float4 set (float a, float b, float c, float d) noexcept
    {
        // The four values go through a stack array and a load.
        const float values[4] = { a, b, c, d };
        return load (values);
    }
    float lane0() const noexcept { return vgetq_lane_f32 (v, 0); }

    friend Float4 operator+ (Float4 a, Float4 b) noexcept { return { vaddq_f32 (a.v, b.v) }; }
    friend Float4 operator- (Float4 a, Float4 b) noexcept { return { vsubq_f32 (a.v, b.v) }; }
    friend Float4 operator* (Float4 a, Float4 b) noexcept { return { vmulq_f32 (a.v, b.v) }; }
    friend Float4 operator/ (Float4 a, Float4 b) noexcept { return { vdivq_f32 (a.v, b.v) }; }

    // NEON comparisons return unsigned masks, which are reinterpreted as floats so they fit in
    // Float4 and feed select.
    static Float4 lessThan (Float4 a, Float4 b) noexcept { return { vreinterpretq_f32_u32 (vcltq_f32 (a.v, b.v)) }; }
    static Float4 greaterOrEqual (Float4 a, Float4 b) noexcept { return { vreinterpretq_f32_u32 (vcgeq_f32 (a.v, b.v)) }; }

    // Clears the sign bit as the SSE body does: -0 becomes +0 and a NaN stays NaN.
    static Float4 abs (Float4 a) noexcept { return { vabsq_f32 (a.v) }; }

    static Float4 select (Float4 mask, Float4 a, Float4 b) noexcept
    {
        // Bitwise select: bits of a where the mask is set, bits of b elsewhere, as in the SSE
        // formula.
        return { vbslq_f32 (vreinterpretq_u32_f32 (mask.v), a.v, b.v) };
    }

    // lessThan is false when either operand is NaN, so b is returned then, matching _mm_max_ps and
    // _mm_min_ps.
    static Float4 maxOf (Float4 a, Float4 b) noexcept { return select (lessThan (b, a), a, b); }
    static Float4 minOf (Float4 a, Float4 b) noexcept { return select (lessThan (a, b), a, b); }
    static Float4 bitOr (Float4 a, Float4 b) noexcept
    {
        return { vreinterpretq_f32_u32 (vorrq_u32 (vreinterpretq_u32_f32 (a.v), vreinterpretq_u32_f32 (b.v))) };
    }

    static int laneBits (Float4 mask) noexcept
    {
        // Shifting each lane right by 31 keeps only its top bit, which is 1 in a set mask. The
        // four bits are packed with lane 0 lowest, as _mm_movemask_ps does.
        const uint32x4_t m = vshrq_n_u32 (vreinterpretq_u32_f32 (mask.v), 31);
        return (int) (vgetq_lane_u32 (m, 0) | (vgetq_lane_u32 (m, 1) << 1) | (vgetq_lane_u32 (m, 2) << 2)
                      | (vgetq_lane_u32 (m, 3) << 3));
    }

    template <int i, int j, int k, int l>
    static Float4 shuffle (Float4 a, Float4 b) noexcept
    {
        // The lanes go through memory and set, which works for any choice of indices.
        float x[4], y[4];
        a.store (x);
        b.store (y);
        return set (x[i], x[j], y[k], y[l]);
    }
#else
    float v[4];

    static Float4 load (const float* p) noexcept { return { { p[0], p[1], p[2], p[3] } }; }
    void store (float* p) const noexcept { std::memcpy (p, v, sizeof (v)); }
    static Float4 broadcast (float x) noexcept { return { { x, x, x, x } }; }
    static Float4 set (float a, float b, float c, float d) noexcept { return { { a, b, c, d } }; }
    float lane0() const noexcept { return v[0]; }

    // Applies op lane by lane; each call is the scalar float operation, so the bits match the
    // vector bodies.
    template <typename Op>
    static Float4 zip (Float4 a, Float4 b, Op op) noexcept
    {
        return { { op (a.v[0], b.v[0]), op (a.v[1], b.v[1]), op (a.v[2], b.v[2]), op (a.v[3], b.v[3]) } };
    }

    friend Float4 operator+ (Float4 a, Float4 b) noexcept { return zip (a, b, [] (float x, float y) { return x + y; }); }
    friend Float4 operator- (Float4 a, Float4 b) noexcept { return zip (a, b, [] (float x, float y) { return x - y; }); }
    friend Float4 operator* (Float4 a, Float4 b) noexcept { return zip (a, b, [] (float x, float y) { return x * y; }); }
    friend Float4 operator/ (Float4 a, Float4 b) noexcept { return zip (a, b, [] (float x, float y) { return x / y; }); }

    // Gives an all-ones or all-zero bit pattern as a float; memcpy keeps the bits exact, where a
    // cast would convert the value.
    static float maskOf (bool condition) noexcept
    {
        const std::uint32_t bits = condition ? 0xffffffffu : 0u;
        float f;
        std::memcpy (&f, &bits, sizeof (f));
        return f;
    }

    static Float4 lessThan (Float4 a, Float4 b) noexcept { return zip (a, b, [] (float x, float y) { return maskOf (x < y); }); }
    static Float4 greaterOrEqual (Float4 a, Float4 b) noexcept { return zip (a, b, [] (float x, float y) { return maskOf (x >= y); }); }

    static Float4 abs (Float4 a) noexcept
    {
        return { { std::abs (a.v[0]), std::abs (a.v[1]), std::abs (a.v[2]), std::abs (a.v[3]) } };
    }

    static Float4 select (Float4 mask, Float4 a, Float4 b) noexcept
    {
        Float4 r;
        for (int i = 0; i < 4; ++i)
        {
            std::uint32_t m, x, y;
            std::memcpy (&m, &mask.v[i], 4);
            std::memcpy (&x, &a.v[i], 4);
            std::memcpy (&y, &b.v[i], 4);
            // The same formula as the SSE body, applied to the raw bits.
            const std::uint32_t bits = (m & x) | (~m & y);
            std::memcpy (&r.v[i], &bits, 4);
        }
        return r;
    }

    static Float4 maxOf (Float4 a, Float4 b) noexcept { return select (lessThan (b, a), a, b); }
    static Float4 minOf (Float4 a, Float4 b) noexcept { return select (lessThan (a, b), a, b); }
    // select (a, a, b) is (a & a) | (~a & b), which equals a | b bit for bit.
    static Float4 bitOr (Float4 a, Float4 b) noexcept { return select (a, a, b); }

    static int laneBits (Float4 mask) noexcept
    {
        int bits = 0;
        for (int i = 0; i < 4; ++i)
        {
            std::uint32_t m;
            std::memcpy (&m, &mask.v[i], 4);
            // Bit 31 of each lane is its sign bit, which is set in an all-ones mask.
            bits |= (int) (m >> 31) << i;
        }
        return bits;
    }

    template <int i, int j, int k, int l>
    static Float4 shuffle (Float4 a, Float4 b) noexcept
    {
        return { { a.v[i], a.v[j], b.v[k], b.v[l] } };
    }
#endif

    // The laneBits result when all four lanes of a mask are set; callers compare against it to
    // detect any failing lane.
    static constexpr int allLanes = 0xf;

    /** As std::clamp (x, lo, hi): lo when x < lo, hi when hi < x, else x (NaN stays NaN). */
    static Float4 clamp (Float4 x, Float4 lo, Float4 hi) noexcept
    {
        // Example: x = 5, lo = 0, hi = 1. 5 < 0 fails and 1 < 5 holds, giving 1. A NaN x fails
        // both comparisons and comes back unchanged.
        return select (lessThan (x, lo), lo, select (lessThan (hi, x), hi, x));
    }
};

} // namespace ferrovox
