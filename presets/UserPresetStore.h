#pragma once

#include "PresetTypes.h"

#include <memory>

namespace ferrovox
{

/** Where presets live on disk. The defaults are the user's real folders; tests point them
    elsewhere. */
struct PresetLocations
{
    /** The user preset store: "Orvendel/Ferrovox/presets.json" in the application-data folder. */
    juce::File presetsFile;
    /** Where exports and imports start before any has been made: the user's documents folder,
        or the home folder when there is none. */
    juce::File documentsFolder, homeFolder;
    /** The folder of the last export or import, shared by every editor made from the same
        locations (the standard ones: every editor of the process). */
    std::shared_ptr<juce::File> lastExchangeFolder = std::make_shared<juce::File>();

    /** The folder in which an export or import starts: the last one used while it still exists,
        else the documents folder, else the home folder. */
    juce::File exchangeFolder() const;

    static PresetLocations standard();
};

/** The user's presets in one JSON file shared by every instance.

    Loading takes the first ten named entries and never fails (an unusable file loads as an empty
    list). Saving replaces the whole file safely; a file that cannot be read as a preset list is
    first kept beside it as a backup, so what the user had is never overwritten.
*/
class UserPresetStore
{
public:
    explicit UserPresetStore (juce::File presetsFile);

    const juce::File& getFile() const noexcept { return file; }

    CustomPresetList load() const;

    /** Writes `presets`, creating the folders first. Returns false when the file could not be
        written (or the old one could not be backed up), leaving the old file in place. */
    bool save (const CustomPresetList& presets) const;

    /** The backup a save made of an unreadable file, if it made one. */
    const juce::File& getLastBackup() const noexcept { return lastBackup; }

    /** The file's JSON text for a list. */
    static juce::String toJson (const CustomPresetList& presets);

    /** The presets held by a parsed file, applying the loading rules. */
    static CustomPresetList fromJson (const juce::var& root);

private:
    bool needsBackup() const;

    juce::File file;
    mutable juce::File lastBackup;
};

} // namespace ferrovox
