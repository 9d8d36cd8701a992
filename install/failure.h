#pragma once
// An installation that did not complete: what failed, and how the window tells its user and lets them try again.
#include <cstdint>

#include "platform/text.h"

struct InstallFailure {
    enum class Item {
        StagedArchive,  // the archive's copy in the temporary folder could not be written
        Archive,        // the archive could not be read
        Folder,         // a folder of the tree could not be created
        File,           // a file of the tree could not be written
    };
    enum class Cause {
        SystemError,           // the system refused: its code is in systemError
        NotTheBuiltinArchive,  // the staged copy holds other bytes than the archive this installer carries
        DamagedArchive,        // not a readable ZIP archive, or fewer entries readable than it lists
        RefusedName,           // an entry's name would lead out of the install directory
        EncryptedEntry,        // an entry that would need a password
        DamagedData,           // an entry's data cannot be unpacked, or do not match their size and CRC-32
    };

    Item item = Item::Archive;
    Text path;  // the full path of what failed, as built
    Cause cause = Cause::SystemError;
    uint32_t systemError = 0;
};

// Fills in the failure and returns false, for the failing path of an operation to return it directly.
bool Fails(InstallFailure& failure, InstallFailure::Item item, const Text& path, InstallFailure::Cause cause,
           uint32_t systemError = 0);

// The message that tells the user of the failure: that the installation did not complete, what failed by its full
// path, why (the system's own words for its error code, or a sentence for a damaged archive or a refused name),
// and how to go on.
Text InstallFailureMessage(const InstallFailure& failure);

// On the UI thread, once an installation has failed: a message box over the window, captioned with the title the
// user reads on it (标签EX4), says what failed. When it is closed the directory step comes back as the user left
// it (the path box as typed, the tool option as set) with an empty install step behind it: the bar at 0, the log
// empty. "下一步" then tries again.
void OnInstallFailed(const InstallFailure& failure);
