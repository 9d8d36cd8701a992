#pragma once
// Unpacking the staged archive into the install directory.
#include <cstdint>
#include <functional>

#include "install/failure.h"
#include "platform/text.h"

// The ZIP object of the window: extraction raises its progress event (event 1) with each value.
struct ZipObject {
    std::function<void(int32_t)> raiseProgress;
};

// Progress after entry i of n: i / n in double precision, times 100.0, truncated; 0 when n is 0.
int32_t ProgressPercent(uint32_t i, uint32_t n);

// Extracts every entry of the archive below the target folder, raising the zip object's progress after each
// entry once it is complete on disk, then the closing value (100; 0 for an archive of no entries), and returns 1.
// The archive is read through before anything is written: one that cannot be read as a whole writes nothing.
// The first failure ends the extraction without a closing value and returns 0 (-1 when the archive does not
// exist), with what failed in `failure`. A file whose data could not be written whole, or do not match the
// entry's size and CRC-32, is removed; everything completed before it stays.
int32_t ZipExtract(const ZipObject& zip, const Text& archive, const Text& target, InstallFailure& failure);
