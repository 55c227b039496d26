#include "WideLanes.h"

#include <cmath> // and with it the C library's version macros

// The kernels of MagneticLanes.h on eight lanes, compiled for AVX2 in this file only and called
// only on processors that have it. Only AVX2 is switched on, not FMA, so every multiply and add
// stays a separately rounded operation, as in the four-lane and scalar code.

#if defined(__GNUC__) && ! defined(__clang__) && defined(__x86_64__) && defined(__GLIBC__) && ! FERROVOX_SSE2_ONLY
 #define FERROVOX_WIDE_LANES 1
#endif

#if FERROVOX_WIDE_LANES

 // Everything with ordinary inline functions comes before the target switch, so that no copy of
 // them compiled for AVX2 can be picked by the linker for other files.
 #include "Float4.h"

 #include <immintrin.h>

namespace ferrovox::wide
{
bool available() noexcept
{
    return __builtin_cpu_supports ("avx2");
}
} // namespace ferrovox::wide

 #pragma GCC push_options
 #pragma GCC target("avx2")

 #include "MagneticLanes.h"

namespace ferrovox::wide
{
namespace
{
    struct Avx2Bits
    {
        using F = __m256;
        using I = __m256i;
        static constexpr int allLanes = 0xff;

        static F set (float x) noexcept { return _mm256_set1_ps (x); }
        static F zero() noexcept { return _mm256_setzero_ps(); }
        static I seti (int x) noexcept { return _mm256_set1_epi32 (x); }

        static F add (F a, F b) noexcept { return _mm256_add_ps (a, b); }
        static F sub (F a, F b) noexcept { return _mm256_sub_ps (a, b); }
        static F mul (F a, F b) noexcept { return _mm256_mul_ps (a, b); }
        static F div (F a, F b) noexcept { return _mm256_div_ps (a, b); }
        static F bitAnd (F a, F b) noexcept { return _mm256_and_ps (a, b); }
        static F bitOr (F a, F b) noexcept { return _mm256_or_ps (a, b); }
        static F bitXor (F a, F b) noexcept { return _mm256_xor_ps (a, b); }
        static F andNot (F m, F b) noexcept { return _mm256_andnot_ps (m, b); }

        static I addi (I a, I b) noexcept { return _mm256_add_epi32 (a, b); }
        static I subi (I a, I b) noexcept { return _mm256_sub_epi32 (a, b); }
        static I andi (I a, I b) noexcept { return _mm256_and_si256 (a, b); }
        static I shiftLeft23 (I a) noexcept { return _mm256_slli_epi32 (a, 23); }
        static I lessi (I a, I b) noexcept { return _mm256_cmpgt_epi32 (b, a); }
        static I greateri (I a, I b) noexcept { return _mm256_cmpgt_epi32 (a, b); }
        static I equali (I a, I b) noexcept { return _mm256_cmpeq_epi32 (a, b); }

        static F mask (I m) noexcept { return _mm256_castsi256_ps (m); }
        static I toInt (F a) noexcept { return _mm256_castps_si256 (a); }
        static F toFloat (I a) noexcept { return _mm256_castsi256_ps (a); }
        static I truncate (F a) noexcept { return _mm256_cvttps_epi32 (a); }
        static F convert (I a) noexcept { return _mm256_cvtepi32_ps (a); }
        static int laneBits (F m) noexcept { return _mm256_movemask_ps (m); }
    };

    /** Float4's interface on eight lanes; the comparisons are the ones SSE's cmplt and cmpge
        encode. */
    struct Float8
    {
        __m256 v;

        static Float8 load (const float* p) noexcept { return { _mm256_loadu_ps (p) }; }
        void store (float* p) const noexcept { _mm256_storeu_ps (p, v); }
        static Float8 broadcast (float x) noexcept { return { _mm256_set1_ps (x) }; }

        static Float8 lessThan (Float8 a, Float8 b) noexcept { return { _mm256_cmp_ps (a.v, b.v, _CMP_LT_OS) }; }
        static Float8 greaterOrEqual (Float8 a, Float8 b) noexcept { return { _mm256_cmp_ps (a.v, b.v, _CMP_GE_OS) }; }
        static Float8 abs (Float8 a) noexcept { return { _mm256_and_ps (a.v, _mm256_castsi256_ps (_mm256_set1_epi32 (0x7fffffff))) }; }
        static Float8 select (Float8 mask, Float8 a, Float8 b) noexcept
        {
            return { lanes::select<Avx2Bits> (mask.v, a.v, b.v) };
        }
        static int laneBits (Float8 mask) noexcept { return _mm256_movemask_ps (mask.v); }
        static constexpr int allLanes = 0xff;
    };

    // Outside the class: GCC does not give friends defined inside it the file's target options.
    Float8 operator+ (Float8 a, Float8 b) noexcept { return { _mm256_add_ps (a.v, b.v) }; }
    Float8 operator- (Float8 a, Float8 b) noexcept { return { _mm256_sub_ps (a.v, b.v) }; }
    Float8 operator* (Float8 a, Float8 b) noexcept { return { _mm256_mul_ps (a.v, b.v) }; }
    Float8 operator/ (Float8 a, Float8 b) noexcept { return { _mm256_div_ps (a.v, b.v) }; }

    FERROVOX_ALWAYS_INLINE Float8 exactTanh (Float8 x) noexcept
    {
        return { lanes::exactTanhBits<Avx2Bits> (x.v) };
    }
} // namespace

void exactTanh8 (const float* in, float* out) noexcept
{
    exactTanh (Float8::load (in)).store (out);
}

int magneticDrive8 (const float* x, int numSamples, float bias, float biasScale, float saturation, float* y, float* field,
                    float* anhysteretic) noexcept
{
    int i = 0;
    for (; i + 8 <= numSamples; i += 8)
    {
        Float8 y8, field8, anhysteretic8;
        lanes::magneticDrive (Float8::load (x + i), bias, biasScale, saturation, y8, field8, anhysteretic8);
        y8.store (y + i);
        field8.store (field + i);
        anhysteretic8.store (anhysteretic + i);
    }
    return i;
}
} // namespace ferrovox::wide

 #pragma GCC pop_options

#else

 #include "MagneticModel.h"

namespace ferrovox::wide
{
bool available() noexcept
{
    return false;
}

void exactTanh8 (const float* in, float* out) noexcept
{
    for (int half = 0; half < 8; half += 4)
        exactTanh (Float4::load (in + half)).store (out + half);
}

int magneticDrive8 (const float*, int, float, float, float, float*, float*, float*) noexcept
{
    return 0;
}
} // namespace ferrovox::wide

#endif
