/*
 * Creates a uniquely named temporary folder and deletes it, with its contents, on destruction.
 */
#include "HostTestSupport.h"

namespace ferrovox::hosttest
{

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
