// Any file a user may pick to import: nothing crashes, reads out of bounds or hangs, and a file
// read as a preset has a name and finite values.

#include "presets/PresetFiles.h"
#include "presets/TapePatch.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    using Status = ferrovox::TapePatch::ReadResult::Status;
    const auto result = ferrovox::TapePatch::parse (ferrovox::parseJsonBytes (data, size));
    if (result.status != Status::ok)
        return 0;

    const auto& preset = result.preset;
    const auto& v = preset.values;
    if (preset.name.isEmpty()
        || ! (std::isfinite (v.drive) && std::isfinite (v.warmth) && std::isfinite (v.bias) && std::isfinite (v.output)
              && std::isfinite (v.flutter) && std::isfinite (v.hiss) && std::isfinite (v.input)))
        std::abort();

    // Exported again, it imports with the same name.
    const auto again = ferrovox::TapePatch::parse (ferrovox::parseJsonText (ferrovox::TapePatch::toText (preset)));
    if (again.status != Status::ok || again.preset.name != preset.name)
        std::abort();

    return 0;
}
