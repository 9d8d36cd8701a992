#include "install/extract.h"

#include <algorithm>

#include "platform/files.h"
#include "platform/zip_reader.h"

namespace {

// Data pass through one buffer of this size, each piece written as soon as it has been unpacked.
const uint32_t kPieceSize = 16384;
const uint32_t kDosFolderAttribute = 0x10;
const uint32_t kUnixFolderMode = 0x40000000;
const uint32_t kOutOfMemory = 8;  // the system's ERROR_NOT_ENOUGH_MEMORY
const uint16_t kEncryptedFlag = 0x0001;  // general-purpose flag bit 0

void RaiseProgress(const ZipObject& zip, int32_t value)
{
    if (zip.raiseProgress) zip.raiseProgress(value);
}

bool IsLeadByteAt(const Text& text, size_t i)
{
    return CharacterLengthAt(text, i) == 2;
}

// The second character (code page 936 characters, not bytes) is ":".
bool HasColonAsSecondCharacter(const Text& text)
{
    if (text.empty()) return false;
    size_t second = IsLeadByteAt(text, 0) ? 2 : 1;
    return second < text.size() && text[second] == ':';
}

bool IsRootedOrHasDrive(const Text& path)
{
    return (!path.empty() && (path[0] == '\\' || path[0] == '/')) || HasColonAsSecondCharacter(path);
}

using Item = InstallFailure::Item;
using Cause = InstallFailure::Cause;

// Creates the folder and every missing parent, testing each part of the path up to and including a "\". A part
// that is there but is no folder (a file in the way) fails like any part that cannot be created.
bool CreateFolderWithParents(const Text& path, InstallFailure& failure)
{
    Text folder = path;
    if (!EndsWithSeparator(folder)) folder += '\\';
    for (size_t i = 0; i < folder.size(); ++i) {
        if (IsLeadByteAt(folder, i)) {
            ++i;
            continue;
        }
        if (folder[i] != '\\') continue;
        Text part = folder.substr(0, i + 1);
        if (!FolderExists(part) && !CreateFolder(part))
            return Fails(failure, Item::Folder, part, Cause::SystemError, LastSystemError());
    }
    return true;
}

// The archive begins with a local file header whose first entry has a name: signature 50 4B 03 04, and the
// little-endian value at offset 24 (upper half of the unpacked size, then the name length) at least 1.
bool BeginsWithLocalHeader(const Text& archive)
{
    unsigned char head[32];
    if (!ReadFileStart(archive, head, sizeof head)) return false;
    if (head[0] != 0x50 || head[1] != 0x4B || head[2] != 0x03 || head[3] != 0x04) return false;
    uint32_t raw = head[24] | (head[25] << 8) | (head[26] << 16) | (static_cast<uint32_t>(head[27]) << 24);
    return static_cast<int32_t>(raw) >= 1;
}

// Entries that can be read one after the other from the first, up to the first whose headers cannot be
// read or disagree, or whose method is neither stored nor deflated. False only when memory runs out.
bool CountEntries(ZipReader& reader, unsigned char* scratch, uint32_t& count)
{
    count = 0;
    ZipEntryInfo entry;
    for (bool more = reader.GoToFirstEntry(); more; more = reader.GoToNextEntry()) {
        if (!reader.ReadEntryInfo(entry) || (entry.method != 0 && entry.method != 8)) break;
        LocalHeaderCheck check = reader.CheckLocalHeader(scratch, kPieceSize);
        if (check == LocalHeaderCheck::OutOfMemory) return false;
        if (check != LocalHeaderCheck::Agrees) break;
        ++count;
    }
    return true;
}

// Absolute names, names with a drive and names with a ".." component would leave the target.
bool IsRefusedName(const Text& name)
{
    if ((!name.empty() && name[0] == '\\') || HasColonAsSecondCharacter(name)) return true;
    size_t start = 0;
    for (size_t i = 0; i <= name.size(); ++i) {
        if (i < name.size()) {
            if (IsLeadByteAt(name, i)) {
                ++i;
                continue;
            }
            if (name[i] != '\\') continue;
        }
        if (i - start == 2 && name[start] == '.' && name[start + 1] == '.') return true;
        start = i + 1;
    }
    return false;
}

Text OutputPath(const Text& target, const Text& name)
{
    Text path = target;
    if (!EndsWithSeparator(target)) path += '\\';
    path += name;
    return path;
}

// The current entry's data, unpacked into the open file piece by piece: all of them, of the entry's size and
// CRC-32. False, with the failure, when they cannot be read, unpacked or written, or do not match.
bool WriteEntryData(ZipReader& reader, const ZipEntryInfo& entry, WriteOnlyFile& file, const Text& path,
                    unsigned char* buffer, InstallFailure& failure)
{
    if (!reader.OpenEntryData()) return Fails(failure, Item::File, path, Cause::DamagedData);
    uint64_t written = 0;
    for (;;) {
        const int32_t got = reader.ReadEntryData(buffer, kPieceSize);
        if (got == 0) break;
        if (got < 0) {
            reader.CloseEntryData();
            return Fails(failure, Item::File, path, Cause::DamagedData);
        }
        if (!file.Write(buffer, static_cast<uint32_t>(got))) {
            const uint32_t error = LastSystemError();
            reader.CloseEntryData();
            return Fails(failure, Item::File, path, Cause::SystemError, error);
        }
        written += static_cast<uint32_t>(got);
    }
    const bool intact = reader.CloseEntryData() && written == entry.size;  // CRC-32 and size
    return intact || Fails(failure, Item::File, path, Cause::DamagedData);
}

// A file entry onto disk, whole and checked, or not at all: a file that fails after it was created is removed.
bool WriteFileEntry(ZipReader& reader, const ZipEntryInfo& entry, const Text& path, unsigned char* buffer,
                    InstallFailure& failure)
{
    // A read-only, hidden or system file of the same name is replaced.
    if (FileExists(path)) SetNormalAttributes(path);
    // Only a path relative to the current folder gets its missing folders; an absolute one relies on the
    // folder entries, which stand before the entries inside them.
    if (!IsRootedOrHasDrive(path)) {
        size_t last = FindLastSeparator(path);
        if (last != Text::npos && last > 0) {
            Text folder = path.substr(0, last + 1);
            InstallFailure ignored;
            if (!PathExists(folder)) CreateFolderWithParents(folder, ignored);
        }
    }
    WriteOnlyFile file;
    if (!file.Create(path)) return Fails(failure, Item::File, path, Cause::SystemError, LastSystemError());
    if (!WriteEntryData(reader, entry, file, path, buffer, failure)) {
        file.Discard();
        return false;
    }
    file.SetTimesFromDos(entry.dosDateTime);
    if (!file.Close()) {
        const uint32_t error = LastSystemError();
        file.Discard();
        return Fails(failure, Item::File, path, Cause::SystemError, error);
    }
    SetNormalAttributes(path);
    return true;
}

// One entry onto disk; false, with the failure, when it cannot be written, which ends the extraction.
bool ExtractEntry(ZipReader& reader, const Text& target, const ZipEntryInfo& entry, unsigned char* buffer,
                  InstallFailure& failure)
{
    Text name = entry.name;
    std::replace(name.begin(), name.end(), '/', '\\');  // "/" is never the second byte of a character
    Text path = OutputPath(target, name);
    const bool folder = (entry.externalAttributes & (kDosFolderAttribute | kUnixFolderMode)) != 0;
    const Item item = folder ? Item::Folder : Item::File;
    if (IsRefusedName(name)) return Fails(failure, item, path, Cause::RefusedName);
    if (folder) return FolderExists(path) || CreateFolderWithParents(path, failure);
    if (entry.flags & kEncryptedFlag) return Fails(failure, item, path, Cause::EncryptedEntry);
    return WriteFileEntry(reader, entry, path, buffer, failure);
}

}  // namespace

__attribute__((target("sse2,fpmath=sse")))  // IEEE double arithmetic, not the x87's wider registers
int32_t ProgressPercent(uint32_t i, uint32_t n)
{
    if (n == 0) return 0;
    double quotient = static_cast<double>(i) / static_cast<double>(n);
    return static_cast<int32_t>(quotient * 100.0);
}

int32_t ZipExtract(const ZipObject& zip, const Text& archive, const Text& target, InstallFailure& failure)
{
    // 1. The archive must exist.
    if (!PathExists(archive)) {
        Fails(failure, Item::Archive, archive, Cause::SystemError, LastSystemError());
        return -1;
    }
    // 2. A quick look at the first local header; 3. the archive as a ZIP archive on a single disk.
    ZipReader reader;
    if (!BeginsWithLocalHeader(archive) || !reader.Open(archive))
        return Fails(failure, Item::Archive, archive, Cause::DamagedArchive);
    // 4. One pass over the headers counts the entries that can be extracted: all that the end record lists.
    unsigned char buffer[kPieceSize];
    uint32_t count = 0;
    if (!CountEntries(reader, buffer, count))
        return Fails(failure, Item::Archive, archive, Cause::SystemError, kOutOfMemory);
    if (count != reader.DeclaredEntryCount()) return Fails(failure, Item::Archive, archive, Cause::DamagedArchive);
    // 5. The target folder with its missing parents (the empty target only tests the root of the drive).
    if (!FolderExists(target) && !CreateFolderWithParents(target, failure)) return 0;
    // 6. Back to the first entry once, then entry after entry, each complete on disk before its value; the
    // first that cannot be written ends the extraction.
    ZipEntryInfo entry;
    for (uint32_t i = 0; i < count; ++i) {
        const bool reached = i == 0 ? reader.GoToFirstEntry() : reader.GoToNextEntry();
        if (!reached || !reader.ReadEntryInfo(entry))
            return Fails(failure, Item::Archive, archive, Cause::DamagedArchive);
        if (!ExtractEntry(reader, target, entry, buffer, failure)) return 0;
        RaiseProgress(zip, ProgressPercent(i, count));
    }
    // 7. Every entry is on disk.
    reader.Close();
    RaiseProgress(zip, ProgressPercent(count, count));
    return 1;
}
