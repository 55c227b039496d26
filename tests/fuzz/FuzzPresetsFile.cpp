// Any presets.json the user's folder may hold: nothing crashes, reads out of bounds or hangs, and
// the list read follows the loading rules.

#include "presets/PresetFiles.h"
#include "presets/UserPresetStore.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto presets = ferrovox::UserPresetStore::fromJson (ferrovox::parseJsonBytes (data, size));

    if (presets.size() > ferrovox::kMaxCustomPresets)
        std::abort();

    for (const auto& preset : presets)
    {
        const auto& v = preset.values;
        if (preset.name.isEmpty()
            || ! (std::isfinite (v.drive) && std::isfinite (v.warmth) && std::isfinite (v.bias) && std::isfinite (v.output)
                  && std::isfinite (v.flutter) && std::isfinite (v.hiss) && std::isfinite (v.input)))
            std::abort();
    }

    // What was read saves as a file that reads back the same.
    const auto text = ferrovox::UserPresetStore::toJson (presets);
    const auto again = ferrovox::UserPresetStore::fromJson (ferrovox::parseJsonText (text));
    if (again.size() != presets.size())
        std::abort();
    for (int i = 0; i < presets.size(); ++i)
        if (again[i].name != presets[i].name)
            std::abort();

    return 0;
}
