/*
 * Helpers the host tests share: makeStateBlock writes identifier-to-value pairs as a "Parameters"
 * XML tree of PARAM elements in JUCE's binary state form, and ScratchFolder owns a temporary
 * directory for its lifetime and deletes everything in it on destruction.
 */
#include "HostTestSupport.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace ferrovox::hosttest
{

juce::MemoryBlock makeStateBlock (const std::map<juce::String, float>& values)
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

ScratchFolder::ScratchFolder()
{
    folder = juce::File::createTempFile ("ferrovox-host");
    folder.createDirectory();
}

ScratchFolder::~ScratchFolder()
{
    folder.deleteRecursively();
}

} // namespace ferrovox::hosttest
