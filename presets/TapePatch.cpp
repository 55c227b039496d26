#include "TapePatch.h"

#include "PresetFiles.h"

namespace ferrovox::TapePatch
{

juce::String toText (const CustomPresetData& preset)
{
    auto* root = new juce::DynamicObject();
    root->setProperty ("name", preset.name);
    root->setProperty ("version", formatVersion);
    root->setProperty ("author", juce::String());
    // Exchange files have always listed the input level before flutter and hiss.
    addPresetValuesToJson (*root, preset.values, { 0, 1, 2, 3, 6, 4, 5, 7 });
    return juce::JSON::toString (juce::var (root), false, 15);
}

ReadResult parse (const juce::var& root)
{
    ReadResult result;
    if (root.getDynamicObject() == nullptr) // arrays count as objects to juce::var
        return result;

    result.preset.name = jsonToName (root.getProperty ("name", {}));
    if (result.preset.name.isEmpty())
    {
        result.status = ReadResult::Status::noName;
        return result;
    }

    result.preset.values = presetValuesFromJson (root);
    result.status = ReadResult::Status::ok;
    return result;
}

ReadResult read (const juce::File& file)
{
    JsonFileProblem problem;
    auto result = parse (readJsonFile (file, &problem));
    if (result.status == ReadResult::Status::invalid)
    {
        result.problem = problem.text.isNotEmpty() ? problem.text : "is not a JSON object";
        if (problem.unreadable)
            result.status = ReadResult::Status::unreadable;
    }
    return result;
}

juce::String fileNameFor (const juce::String& presetName)
{
    juce::String base;
    for (auto p = presetName.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;
        const bool control = c < 0x20 || (c >= 0x7f && c < 0xa0);
        base += (control || c == ' ' || juce::String ("/\\:*?\"<>|").containsChar (c)) ? juce::juce_wchar ('_') : c;
    }

    // Leave room for the extension within the usual 255-byte limit on a file name.
    while (base.getNumBytesAsUTF8() > 200)
        base = base.dropLastCharacters (1);

    // No "." or ".." components and no hidden files: a dot stays only between two other characters
    // and never next to another dot (the extension adds one more).
    const auto undotted = base;
    for (int i = 0; i < undotted.length(); ++i)
        if (undotted[i] == '.'
            && (i == 0 || i == undotted.length() - 1 || undotted[i + 1] == '.' || undotted[i - 1] == '.'))
            base = base.replaceSection (i, 1, "_");

    // A leading tilde would read as the home folder.
    if (base.startsWithChar ('~'))
        base = "_" + base.substring (1);

    if (base.isEmpty())
        base = "Preset";

    return base + extension;
}

juce::File suggestedFile (const juce::File& folder, const juce::String& presetName)
{
    const auto file = folder.getChildFile (fileNameFor (presetName));
    return file.getParentDirectory() == folder ? file : folder.getChildFile (juce::String ("Preset") + extension);
}

} // namespace ferrovox::TapePatch
