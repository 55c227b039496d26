#pragma once

#include <array>
#include <cstddef>

namespace ferrovox
{

/** Parameter identifiers, in host order. */
namespace ParamId
{
    inline constexpr const char* input = "input";
    inline constexpr const char* drive = "drive";
    inline constexpr const char* bias = "bias";
    inline constexpr const char* output = "output";
    inline constexpr const char* warmth = "warmth";
    inline constexpr const char* flutter = "flutter";
    inline constexpr const char* tapeType = "tapetype";
    inline constexpr const char* hiss = "hiss";
    inline constexpr const char* autoGain = "autogain";
    inline constexpr const char* tapeSpeed = "tapespeed";
}

/** What a parameter is to a host: its identifier, name, plain range and default, and its kind
    (a continuous value, the tape type's whole-number index, the auto gain switch or the tape
    speed's choice). */
struct ParameterSpec
{
    enum class Kind
    {
        continuous,
        tapeType,
        toggle,
        speed
    };

    const char* id;
    const char* name;
    float minimum, maximum, defaultValue;
    Kind kind = Kind::continuous;
};

/** Every parameter, in host order; the processor's parameter layout is built from it. */
inline constexpr std::array<ParameterSpec, 10> kParameterSpecs { {
    { ParamId::input, "Input", -12.0f, 12.0f, 0.0f },
    { ParamId::drive, "Drive", 0.0f, 1.0f, 0.25f },
    { ParamId::bias, "Bias", -0.5f, 0.5f, 0.0f },
    { ParamId::output, "Output", -24.0f, 6.0f, 0.0f },
    { ParamId::warmth, "Warmth", 0.0f, 1.0f, 0.5f },
    { ParamId::flutter, "Flutter", 0.0f, 1.0f, 0.03f },
    { ParamId::tapeType, "Tape Type", 0.0f, 2.0f, 0.0f, ParameterSpec::Kind::tapeType },
    { ParamId::hiss, "Hiss", 0.0f, 1.0f, 0.05f },
    { ParamId::autoGain, "Auto Gain", 0.0f, 1.0f, 1.0f, ParameterSpec::Kind::toggle },
    { ParamId::tapeSpeed, "Tape Speed", 0.0f, 2.0f, 1.0f, ParameterSpec::Kind::speed },
} };

/** The identifiers alone, in host order. */
inline constexpr std::array<const char*, 10> kParameterIds = [] {
    std::array<const char*, 10> ids {};
    for (std::size_t i = 0; i < ids.size(); ++i)
        ids[i] = kParameterSpecs[i].id;
    return ids;
}();

/** One tape formulation: what the emphasis pair and the tone filters are designed from. */
struct TapeTypeParams
{
    double emphasisFreq;
    float emphasisAmount;
    bool hasHeadBump;
    double headBumpFreq;
    float headBumpDb;
    bool hasLowpass;
    double lowpassFreq;
};

/** Indexed by tape type: "456", "499", "911". */
inline constexpr std::array<TapeTypeParams, 3> kTapeParams { {
    { 3000.0, 1.0f, true, 250.0, 1.5f, false, 0.0 },
    { 5000.0, 1.0f, false, 0.0, 0.0f, false, 0.0 },
    { 2000.0, 0.75f, true, 300.0, 2.0f, true, 12000.0 },
} };

inline constexpr std::array<const char*, 3> kTapeTypeNames { "456", "499", "911" };

/** Magnetic model constants per tape type. */
inline constexpr std::array<float, 3> saturationLevel { 1.0f, 1.2f, 0.85f };
inline constexpr std::array<float, 3> hysteresisWidth { 0.25f, 0.18f, 0.32f };

inline constexpr int clampTapeType (int tapeType) noexcept
{
    return tapeType < 0 ? 0 : (tapeType > 2 ? 2 : tapeType);
}

/** The four multipliers a tape speed selects. */
struct SpeedFactors
{
    float hissSpeedFactor = 1.0f;
    float driveSpeedFactor = 1.0f;
    float shelfSpeedFactor = 1.0f;
    float flutterSpeedFactor = 1.0f;
};

/** Speed index 0 is 7.5 ips, 2 is 30 ips; 1 and anything else is the 15 ips reference. */
inline constexpr SpeedFactors speedFactorsFor (int speedIndex) noexcept
{
    if (speedIndex == 0)
        return { 1.5f, 1.25f, 0.6f, 1.4f };

    if (speedIndex == 2)
        return { 0.4f, 0.75f, 1.6f, 0.5f };

    return {};
}

inline constexpr std::array<const char*, 3> kTapeSpeedNames { "7.5 ips", "15 ips", "30 ips" };

} // namespace ferrovox
