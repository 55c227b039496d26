/*
 * Maps a menu identifier to its factory or user preset.
 */
#include "PresetTypes.h"

namespace ferrovox
{

std::optional<CustomPresetData> findPreset (int id, const CustomPresetList& userPresets)
{
    if (id >= 1 && id <= (int) kPresets.size())
    {
        const auto& row = kPresets[(size_t) (id - 1)];
        return CustomPresetData { row.name, row.values() };
    }

    // Identifier 105 with three user presets gives index 5, past the end, so the result is
    // nothing.
    const int index = id - kFirstUserPresetId;
    if (index >= 0 && index < userPresets.size())
        return userPresets.getReference (index);

    return std::nullopt;
}

} // namespace ferrovox
