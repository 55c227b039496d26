#pragma once

#include "SnapshotSubjects.h"

namespace ferrovox::snapshot
{

/** The static deck and its instruments: the faceplate, a VU meter over its cut-out of the
    faceplate, and the scope after a processor has been fed a signal. */
std::vector<Subject> deckSubjects();

} // namespace ferrovox::snapshot
