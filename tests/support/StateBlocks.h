#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>
#include <optional>

namespace ferrovox::test
{

/** A state block as a host stores it, holding the given plain values. */
inline juce::MemoryBlock makeStateBlock (const std::map<juce::String, float>& values)
{
    juce::XmlElement root ("Parameters");
    for (const auto& [id, value] : values)
    {
        auto* param = root.createNewChildElement ("PARAM");
        param->setAttribute ("id", id);
        param->setAttribute ("value", value);
    }

    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (root, block);
    return block;
}

/** A state block around arbitrary XML text in the stored layout (magic number, length, text,
    terminating zero); the declared length may be given to differ from the text's. */
inline juce::MemoryBlock stateBlockWithText (const juce::String& xmlText, std::optional<int> declaredLength = {})
{
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt (declaredLength.value_or ((int) xmlText.getNumBytesAsUTF8()));
    out.write (xmlText.toRawUTF8(), xmlText.getNumBytesAsUTF8());
    out.writeByte (0);
    return out.getMemoryBlock();
}

} // namespace ferrovox::test
