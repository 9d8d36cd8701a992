#pragma once
// The install step's handling of each progress value of the extraction.
#include <cstdint>

// Event 1 of ZIP压缩1, on the UI thread, once per value in the order the extraction raises them: moves the
// progress bar to the value.
void OnArchiveProgress(int32_t value);
