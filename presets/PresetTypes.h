#pragma once

#include "engine/TapeParameters.h"

#include <juce_core/juce_core.h>

#include <array>
#include <optional>

namespace ferrovox
{

/** The eight values a preset sets, in the parameters' plain units (decibels for input and
    output, the integer index for the tape type). Tape speed and automatic gain are never part
    of a preset. */
struct PresetValues
{
    float drive = 0.0f;
    float warmth = 0.0f;
    float bias = 0.0f;
    float output = 0.0f;
    float flutter = 0.0f;
    float hiss = 0.0f;
    float input = 0.0f;
    int tapeType = 0;

    bool operator== (const PresetValues& other) const noexcept
    {
        return drive == other.drive && warmth == other.warmth && bias == other.bias && output == other.output
            && flutter == other.flutter && hiss == other.hiss && input == other.input && tapeType == other.tapeType;
    }
    bool operator!= (const PresetValues& other) const noexcept { return ! operator== (other); }

    /** A field's value as a plain parameter value. */
    float get (const struct PresetField& field) const noexcept;

    /** Sets a field from a plain value; the tape type takes its whole-number part. */
    void set (const struct PresetField& field, float plainValue) noexcept;
};

/** One field of a preset: the parameter it sets, whose identifier is also its key in preset
    files, and where PresetValues holds it (the tape type, a whole number, has no float member). */
struct PresetField
{
    const char* id;
    float PresetValues::*number;

    bool isTapeType() const noexcept { return number == nullptr; }
};

/** Every field of a preset, in the order in which presets are applied and the user's presets
    file lists them. */
inline constexpr std::array<PresetField, 8> kPresetFields { { { ParamId::drive, &PresetValues::drive },
                                                              { ParamId::warmth, &PresetValues::warmth },
                                                              { ParamId::bias, &PresetValues::bias },
                                                              { ParamId::output, &PresetValues::output },
                                                              { ParamId::flutter, &PresetValues::flutter },
                                                              { ParamId::hiss, &PresetValues::hiss },
                                                              { ParamId::input, &PresetValues::input },
                                                              { ParamId::tapeType, nullptr } } };

inline float PresetValues::get (const PresetField& field) const noexcept
{
    return field.isTapeType() ? (float) tapeType : this->*field.number;
}

inline void PresetValues::set (const PresetField& field, float plainValue) noexcept
{
    if (field.isTapeType())
        tapeType = (int) plainValue;
    else
        this->*field.number = plainValue;
}

/** One row of the factory table. Factory presets have no input value: applying one sets the
    input gain to 0 dB. */
struct FactoryPreset
{
    const char* name;
    float drive, warmth, bias, output, flutter, hiss;
    int tapeType;

    constexpr PresetValues values() const noexcept
    {
        return { drive, warmth, bias, output, flutter, hiss, 0.0f, tapeType };
    }
};

/** The factory presets; row i is menu identifier i + 1. */
inline constexpr std::array<FactoryPreset, 9> kPresets { {
    { "80s Warm", 0.2f, 0.8f, 0.05f, 0.0f, 0.02f, 0.03f, 0 },
    { "Hot Tape", 0.4f, 0.85f, 0.08f, -2.0f, 0.03f, 0.05f, 0 },
    { "Clean Color", 0.05f, 0.3f, 0.0f, 0.0f, 0.01f, 0.01f, 1 },
    { "Heavy Sat", 0.55f, 0.9f, 0.12f, -3.5f, 0.05f, 0.07f, 0 },
    { "Vintage Lo-Fi", 0.3f, 1.0f, -0.08f, -1.5f, 0.1f, 0.12f, 0 },
    { "Vocals", 0.18f, 0.6f, 0.07f, 0.0f, 0.02f, 0.02f, 0 },
    { "Instrumentals", 0.22f, 0.8f, 0.06f, -0.5f, 0.02f, 0.02f, 0 },
    { "Synths", 0.14f, 0.45f, 0.02f, 0.0f, 0.03f, 0.01f, 1 },
    { "Bass", 0.32f, 0.95f, 0.13f, -1.5f, 0.01f, 0.01f, 2 },
} };

/** One of the user's own presets; its name is never empty in the list. */
struct CustomPresetData
{
    juce::String name;
    PresetValues values;

    bool operator== (const CustomPresetData& other) const { return name == other.name && values == other.values; }
};

using CustomPresetList = juce::Array<CustomPresetData>;

/** Menu identifiers: 0 is "nothing selected", 1 to 9 the factory rows, 100 + i user preset i. */
inline constexpr int kNoPresetId = 0;
inline constexpr int kFirstUserPresetId = 100;
inline constexpr int kMaxCustomPresets = 10;

constexpr int userPresetId (int index) noexcept { return kFirstUserPresetId + index; }

/** The name and values behind a menu identifier, or nothing for an identifier that names no
    preset (0, a gap, a user index past the end of the list). */
std::optional<CustomPresetData> findPreset (int id, const CustomPresetList& userPresets);

} // namespace ferrovox
