#pragma once
// The install step's handling of each progress value of the extraction.
#include <cstdint>

// Event 1 of ZIP压缩1, on the UI thread, once per value in the order the extraction raises them. Moves the
// progress bar to the value. On exactly 20, 40, 60 or 80 it appends to the install log 编辑框EX2 one line per
// file lying directly in that value's log folder below the install directory; on 100 it replaces the log by
// the lines of all five log folders, waits 2500 ms while the window keeps answering, and shows the finish step.
// A line is the install directory (read from its box afresh for every line), the log folder, the file name and
// "\r\n". Every other value only moves the bar.
void OnArchiveProgress(int32_t value);
