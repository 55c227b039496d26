#pragma once

// The vector kernels of the magnetic model, written once for any lane count: the memoryless half
// of the model over a vector type with Float4's interface, and the exact hyperbolic tangent over
// a set of raw bit-level operations (`Bits`). Four-lane SSE code and the eight-lane AVX2 code
// instantiate the same templates.
//
// Templates only: the eight-lane file compiles these under its own target options, so nothing
// here may define an ordinary inline function that other files share. (That file includes
// Float4.h, the one include here, before it changes the options.)
//
// `Bits` provides, on its float vector F and integer vector I:
//   F set (float), zero (); I seti (int);
//   add, sub, mul, div, bitAnd, bitOr, bitXor, andNot (m, b) = ~m & b   on F;
//   addi, subi, andi, shiftLeft23, lessi, greateri, equali              on I (comparisons give I);
//   mask (I) -> F, toInt (F) -> I bits, toFloat (I) -> F bits;
//   truncate (F) -> I, convert (I) -> F; laneBits (F) -> int, one bit per lane set in the mask;
//   allLanes, the laneBits of a mask set in every lane.

#include "Float4.h"

namespace ferrovox::lanes
{

template <typename Bits>
FERROVOX_ALWAYS_INLINE typename Bits::F select (typename Bits::F mask, typename Bits::F a, typename Bits::F b) noexcept
{
    return Bits::bitOr (Bits::bitAnd (mask, a), Bits::andNot (mask, b));
}

template <typename Bits>
FERROVOX_ALWAYS_INLINE typename Bits::I selecti (typename Bits::F mask, typename Bits::I a, typename Bits::I b) noexcept
{
    const auto m = Bits::toInt (mask);
    return Bits::toInt (Bits::bitOr (Bits::bitAnd (Bits::toFloat (m), Bits::toFloat (a)),
                                     Bits::andNot (Bits::toFloat (m), Bits::toFloat (b))));
}

/** Adds k (already shifted to the exponent field) to the binary exponent, as the library does
    through the bit pattern. */
template <typename Bits>
FERROVOX_ALWAYS_INLINE typename Bits::F addToExponent (typename Bits::F y, typename Bits::I kShifted) noexcept
{
    return Bits::toFloat (Bits::addi (Bits::toInt (y), kShifted));
}

/** e^x - 1 for the arguments the tangent produces: -2 < x <= -2^-54 and 2 <= x < 44 (other lanes
    give unused values). The GNU C library's single-precision algorithm, operation for operation:
    argument reduction by ln 2 with a correction term, a rational approximation, then one of its
    final branches on k per lane. */
template <typename Bits>
FERROVOX_ALWAYS_INLINE typename Bits::F expm1Bits (typename Bits::F x) noexcept
{
    using B = Bits;
    const auto one = B::set (1.0f);

    const auto bits = B::toInt (x);
    const auto hx = B::andi (bits, B::seti (0x7fffffff));
    const auto negative = B::mask (B::lessi (bits, B::seti (0)));

    // Argument reduction: x = k ln2 + r, r in [-ln2/2, ln2/2], with a correction term c.
    const auto ln2Hi = B::set (6.9313812256e-01f), ln2Lo = B::set (9.0580006145e-06f);
    const auto kGeneral = B::truncate (B::add (B::mul (B::set (1.4426950216e+00f), x),
                                               select<B> (negative, B::set (-0.5f), B::set (0.5f))));
    const auto tGeneral = B::convert (kGeneral);
    const auto hiGeneral = B::sub (x, B::mul (tGeneral, ln2Hi));
    const auto loGeneral = B::mul (tGeneral, ln2Lo);

    const auto hiOne = select<B> (negative, B::add (x, ln2Hi), B::sub (x, ln2Hi));
    const auto loOne = select<B> (negative, B::set (-9.0580006145e-06f), ln2Lo);
    const auto kOne = selecti<B> (negative, B::seti (-1), B::seti (1));

    const auto nearOne = B::mask (B::lessi (hx, B::seti (0x3F851592)));
    const auto reduced = B::mask (B::greateri (hx, B::seti (0x3eb17218)));
    const auto tiny = B::mask (B::lessi (hx, B::seti (0x33000000)));

    const auto hi = select<B> (nearOne, hiOne, hiGeneral);
    const auto lo = select<B> (nearOne, loOne, loGeneral);
    const auto r = B::sub (hi, lo);
    const auto c = select<B> (reduced, B::sub (B::sub (hi, r), lo), B::zero());
    const auto xr = select<B> (reduced, r, x);
    const auto k = selecti<B> (reduced, selecti<B> (nearOne, kOne, kGeneral), B::seti (0));

    // The rational approximation on the reduced argument.
    const auto hfx = B::mul (B::set (0.5f), xr);
    const auto hxs = B::mul (xr, hfx);
    auto poly = B::add (B::set (4.0082177293e-06f), B::mul (hxs, B::set (-2.0109921195e-07f)));
    poly = B::add (B::set (-7.9365076090e-05f), B::mul (hxs, poly));
    poly = B::add (B::set (1.5873016091e-03f), B::mul (hxs, poly));
    poly = B::add (B::set (-3.3333335072e-02f), B::mul (hxs, poly));
    const auto r1 = B::add (one, B::mul (hxs, poly));
    const auto t = B::sub (B::set (3.0f), B::mul (r1, hfx));
    const auto e = B::mul (hxs, B::div (B::sub (r1, t), B::sub (B::set (6.0f), B::mul (xr, t))));

    // Each lane takes one of the library's final branches on k; only the branches some lane
    // needs are computed (k = 1 never occurs for the tangent's arguments).
    const auto isK0 = B::mask (B::equali (k, B::seti (0)));
    const auto isMinus1 = B::mask (B::equali (k, B::seti (-1)));
    const auto wide = B::bitOr (B::mask (B::lessi (k, B::seti (-1))), B::mask (B::greateri (k, B::seti (56))));
    const auto largeK = B::andNot (wide, B::mask (B::greateri (k, B::seti (22))));
    const int needK0 = B::laneBits (isK0);
    const int needOther = B::laneBits (B::bitOr (B::bitOr (isMinus1, wide), largeK)) | (~needK0 & B::allLanes);

    auto result = B::zero();
    if (needK0 != 0)
        result = B::sub (xr, B::sub (B::mul (xr, e), hxs));

    if (needOther != 0)
    {
        const auto ec = B::sub (B::sub (B::mul (xr, B::sub (e, c)), c), hxs);
        const auto kShifted = B::shiftLeft23 (k);
        const auto twoToMinusK = B::toFloat (B::shiftLeft23 (B::subi (B::seti (0x7f), k)));

        auto other = addToExponent<B> (B::sub (B::sub (one, twoToMinusK), B::sub (ec, xr)), kShifted);

        if (B::laneBits (largeK) != 0)
            other = select<B> (largeK, addToExponent<B> (B::add (B::sub (xr, B::add (ec, twoToMinusK)), one), kShifted), other);
        if (B::laneBits (wide) != 0)
            other = select<B> (wide, B::sub (addToExponent<B> (B::sub (one, B::sub (ec, xr)), kShifted), one), other);
        if (B::laneBits (isMinus1) != 0)
            other = select<B> (isMinus1, B::sub (B::mul (B::set (0.5f), B::sub (xr, ec)), B::set (0.5f)), other);

        result = select<B> (isK0, result, other);
    }

    return select<B> (tiny, x, result);
}

/** Hyperbolic tangent of every lane, bit for bit what the GNU C library's tanhf returns:
    1 - 2 / (e^2x + 1) for |x| >= 1 and -t / (t + 2) with t = e^-2|x| - 1 below, with the
    library's special cases for tiny, huge, infinite and NaN inputs. */
template <typename Bits>
FERROVOX_ALWAYS_INLINE typename Bits::F exactTanhBits (typename Bits::F x) noexcept
{
    using B = Bits;
    const auto one = B::set (1.0f), two = B::set (2.0f);
    const auto signBit = B::set (-0.0f);
    const auto bits = B::toInt (x);
    const auto ix = B::andi (bits, B::seti (0x7fffffff));
    const auto ax = B::toFloat (ix);
    const auto negative = B::mask (B::lessi (bits, B::seti (0)));

    const auto large = B::mask (B::greateri (ix, B::seti (0x3f7fffff)));
    const auto twiceAbs = B::mul (two, ax);
    const auto t = expm1Bits<B> (select<B> (large, twiceAbs, B::bitXor (twiceAbs, signBit)));
    const auto sum = B::add (t, two);

    // One division per lane: 2 / sum for the large lanes, -t / sum for the others.
    const auto quotient = B::div (select<B> (large, two, B::bitXor (t, signBit)), sum);
    auto z = select<B> (large, B::sub (one, quotient), quotient);

    // |x| >= 22: 1 - tiny, which is 1.
    z = select<B> (B::mask (B::greateri (ix, B::seti (0x41afffff))), one, z);
    auto result = select<B> (negative, B::bitXor (z, signBit), z);

    // |x| < 2^-55 (and zero): x (1 + x); zero itself stays as it is.
    const auto small = B::mask (B::lessi (ix, B::seti (0x24000000)));
    result = select<B> (small, B::mul (x, B::add (one, x)), result);
    result = select<B> (B::mask (B::equali (ix, B::seti (0))), x, result);

    // Infinities and NaN: 1 / x +- 1.
    const auto special = B::mask (B::greateri (ix, B::seti (0x7f7fffff)));
    if (B::laneBits (special) != 0)
    {
        const auto reciprocal = B::div (one, x);
        result = select<B> (special, select<B> (negative, B::sub (reciprocal, one), B::add (reciprocal, one)), result);
    }

    return result;
}

/** The Langevin function L(u) = coth u - 1/u, accurate to a few float steps over its whole
    range. Below |u| = 1 the closed form would subtract two large, nearly equal numbers (it is 10 %
    off at u = 1e-3 and 0 below about 1e-4, which gates quiet signals at high drive), so there
    the function's power series is summed, to the u^17 term: u (1/3 - u^2/45 + 2u^4/945 - ...),
    whose coefficients are 2^2n B_2n / (2n)!. From |u| = 1 on the closed form loses no more than
    the series would. */
inline constexpr float langevinSeries[] = { 1.0f / 3.0f,
                                            -1.0f / 45.0f,
                                            2.0f / 945.0f,
                                            -1.0f / 4725.0f,
                                            2.0f / 93555.0f,
                                            -1382.0f / 638512875.0f,
                                            4.0f / 18243225.0f,
                                            -3617.0f / 162820783125.0f,
                                            87734.0f / 38979295480125.0f };

/** L(u) on every lane; exactTanh (V) is found for V by argument lookup. */
template <typename V>
FERROVOX_ALWAYS_INLINE V langevin (V u) noexcept
{
    const auto v = u * u;
    auto sum = V::broadcast (langevinSeries[8]);
    for (int n = 7; n >= 0; --n)
        sum = sum * v + V::broadcast (langevinSeries[n]);

    const auto one = V::broadcast (1.0f);
    const auto inSeries = V::lessThan (V::abs (u), one);
    const int seriesLanes = V::laneBits (inSeries);
    if (seriesLanes == V::allLanes)
        return u * sum; // the closed form is computed only where some lane takes it

    const auto closed = one / exactTanh (u) - one / u; // not a number at u = 0, where the series holds
    return seriesLanes == 0 ? closed : V::select (inSeries, u * sum, closed);
}

/** Whether the bias pre-distortion leaves every input as it is: with a bias of +0 and a positive
    finite scale its correction is a signed zero for finite x (0 x |x| gives the same sum: -0
    becomes +0, everything else stays) and not a number for infinite x (as 0 x |x| is). */
template <typename Float = float>
FERROVOX_ALWAYS_INLINE bool biasIsIdentity (Float bias, Float biasScale) noexcept
{
    return bias == 0.0f && ! std::signbit (bias) && biasScale > 0.0f && biasScale <= std::numeric_limits<Float>::max();
}

/** The memoryless half of the magnetic model on every lane: the bias pre-distortion y, the field
    h = y / 2 and the Langevin anhysteretic value, with the arithmetic of the scalar model lane
    for lane. V has Float4's interface; exactTanh (V) is found for it by argument lookup. */
template <typename V>
FERROVOX_ALWAYS_INLINE void magneticDrive (V x, float bias, float biasScale, float saturation, V& y, V& field,
                                           V& anhysteretic) noexcept
{
    const float b = bias;
    const float k = saturation;

    if (biasIsIdentity (b, biasScale))
    {
        y = x + V::broadcast (0.0f) * V::abs (x);
    }
    else
    {
        const auto xb = x + V::broadcast (0.3f * b);
        const auto s = V::select (V::lessThan (V::broadcast (0.0f), xb), V::broadcast (1.0f), V::broadcast (-0.3f));
        const auto odd = V::broadcast (0.15f * b) * xb * V::abs (xb);
        const auto even = s * V::broadcast (0.4f) * V::broadcast (b) * xb * xb;
        y = x + (odd + even) / V::broadcast (biasScale);
    }

    field = V::broadcast (0.5f) * y;

    anhysteretic = V::broadcast (k) * langevin (field / V::broadcast (0.1f * k));
}

} // namespace ferrovox::lanes
