#pragma once
// Unpacking the staged archive into the install directory.
#include <cstdint>
#include <functional>

#include "platform/text.h"

// The ZIP object of the window: extraction raises its progress event (event 1) with each value.
struct ZipObject {
    std::function<void(int32_t)> raiseProgress;
};

// Progress after entry i of n: i / n in double precision, times 100.0, truncated; 0 when n is 0.
int32_t ProgressPercent(uint32_t i, uint32_t n);

// Extracts every entry of the archive below the target folder, raising the zip object's progress after
// each entry and exactly one closing value. Returns 1 when every counted entry was processed, 0 when the
// target, the archive or an entry failed, -1 when the archive does not exist.
int32_t ZipExtract(const ZipObject& zip, const Text& archive, const Text& target);
