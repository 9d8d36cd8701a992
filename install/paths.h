#pragma once
// The two places an installation is about: where the archive is staged and where it is unpacked. Both are
// built afresh wherever they are needed; nobody keeps a copy.
#include "platform/text.h"

// The temporary folder's path (ending in "\") followed by "/Vantrel.zip": the join keeps "\/" as it is.
// "/Vantrel.zip" alone when the system yields no temporary folder.
Text StagedArchivePath();

// The current text of the path box 编辑框EX1, read on the UI thread (from any other thread the UI thread reads
// it and the caller waits for the copy).
Text InstallDirectory();
