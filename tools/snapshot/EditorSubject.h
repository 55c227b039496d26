#pragma once

#include "SnapshotSubjects.h"

namespace ferrovox::snapshot
{

/** The whole editor window at a window size and render scale, optionally after its processor
    was fed a signal for some seconds while the editor ticked. */
Subject editorSubject();

} // namespace ferrovox::snapshot
