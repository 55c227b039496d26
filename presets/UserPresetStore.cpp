/*
 * Keeps the user's custom presets in one JSON file whose root object holds a "presets" array of
 * named entries. load reads the file and passes it to fromJson, which filters the entries; save
 * turns the list into text with toJson and writes it atomically. Before a save replaces a file
 * that exists but is not an object or has no such array, needsBackup causes a copy to be made
 * beside it and recorded in lastBackup. PresetLocations::standard gives the default paths plus a
 * last-exchange folder, which exchangeFolder checks before the documents and home folders.
 */
#include "UserPresetStore.h"

#include "AtomicFile.h"
#include "PresetFiles.h"

namespace ferrovox
{

PresetLocations PresetLocations::standard()
{
    // The pointer is made once per process, so every PresetLocations from standard() shares one
    // last-used folder, and a folder set through one is seen by all.
    static const auto lastUsed = std::make_shared<juce::File>();
    return { juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                 .getChildFile ("Orvendel/Ferrovox/presets.json"),
             juce::File::getSpecialLocation (juce::File::userDocumentsDirectory),
             juce::File::getSpecialLocation (juce::File::userHomeDirectory), lastUsed };
}

juce::File PresetLocations::exchangeFolder() const
{
    // An unset (empty) folder and one that is no longer a directory are both skipped, so a deleted
    // last folder falls back to the documents folder.
    for (const auto& folder : { lastExchangeFolder != nullptr ? *lastExchangeFolder : juce::File(), documentsFolder })
        if (folder != juce::File() && folder.isDirectory())
            return folder;

    return homeFolder;
}

UserPresetStore::UserPresetStore (juce::File presetsFile) : file (std::move (presetsFile)) {}

CustomPresetList UserPresetStore::fromJson (const juce::var& root)
{
    CustomPresetList presets;

    // getArray gives nullptr for anything but an array, so a root that is not an object, or has no
    // array, yields an empty list.
    if (const auto* entries = root.getProperty ("presets", {}).getArray();
        root.getDynamicObject() != nullptr && entries != nullptr)
    {
        for (const auto& entry : *entries)
        {
            const auto name = jsonToName (entry.getProperty ("name", {}));
            if (name.isEmpty())
                continue;

            // The limit is checked after unnamed entries are skipped, so only named entries count
            // toward kMaxCustomPresets, and the loop stops as soon as it is reached.
            if (presets.size() >= kMaxCustomPresets)
                break;

            presets.add ({ name, presetValuesFromJson (entry) });
        }
    }

    return presets;
}

CustomPresetList UserPresetStore::load() const
{
    return fromJson (readJsonFile (file));
}

juce::String UserPresetStore::toJson (const CustomPresetList& presets)
{
    juce::Array<juce::var> entries;

    for (const auto& preset : presets)
    {
        auto* entry = new juce::DynamicObject();
        entry->setProperty ("name", preset.name);
        addPresetValuesToJson (*entry, preset.values, kPresetFieldOrder);
        entries.add (juce::var (entry));
    }

    auto* root = new juce::DynamicObject();
    root->setProperty ("presets", entries);
    return juce::JSON::toString (juce::var (root), false, 15);
}

bool UserPresetStore::needsBackup() const
{
    if (! file.existsAsFile())
        return false;

    const auto root = readJsonFile (file);
    return root.getDynamicObject() == nullptr || ! root.getProperty ("presets", {}).isArray();
}

bool UserPresetStore::save (const CustomPresetList& presets) const
{
    file.getParentDirectory().createDirectory();

    if (needsBackup())
    {
        // getNonexistentSibling picks a name that is not yet taken, so an earlier backup is never
        // replaced.
        const auto backup = file.getSiblingFile (file.getFileName() + ".bak").getNonexistentSibling (true);
        // A failed copy returns before anything is written, leaving the old file as it was.
        if (! file.copyFileTo (backup))
            return false;
        // The field is mutable because save is const.
        lastBackup = backup;
    }

    return writeTextFileAtomically (file, toJson (presets));
}

} // namespace ferrovox
