#include "install/extract.h"

#include <algorithm>

#include "platform/files.h"
#include "platform/zip_reader.h"

namespace {

// Data pass through one buffer of this size, each piece written as soon as it has been unpacked.
const uint32_t kPieceSize = 16384;
const uint32_t kDosFolderAttribute = 0x10;
const uint32_t kUnixFolderMode = 0x40000000;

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

// Creates the folder and every missing parent, testing each part of the path up to and including a "\".
bool CreateFolderWithParents(const Text& path)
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
        if (!PathExists(part) && !CreateFolder(part)) return false;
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

bool CopyEntryData(ZipReader& reader, WriteOnlyFile& file, unsigned char* buffer)
{
    for (;;) {
        int32_t got = reader.ReadEntryData(buffer, kPieceSize);
        if (got == 0) return true;
        if (got < 0 || !file.Write(buffer, static_cast<uint32_t>(got))) return false;
    }
}

bool WriteFileEntry(ZipReader& reader, const ZipEntryInfo& entry, const Text& path, unsigned char* buffer)
{
    // A read-only, hidden or system file of the same name is replaced.
    if (FileExists(path)) SetNormalAttributes(path);
    // Only a path relative to the current folder gets its missing folders; an absolute one relies on the
    // folder entries, which stand before the entries inside them.
    if (!IsRootedOrHasDrive(path)) {
        size_t last = FindLastSeparator(path);
        if (last != Text::npos && last > 0) {
            Text folder = path.substr(0, last + 1);
            if (!PathExists(folder)) CreateFolderWithParents(folder);
        }
    }
    WriteOnlyFile file;
    if (!file.Create(path)) return false;
    bool written = reader.OpenEntryData() && CopyEntryData(reader, file, buffer);
    reader.CloseEntryData();  // a CRC-32 mismatch is no failure
    if (!written) return false;
    file.SetTimesFromDos(entry.dosDateTime);
    file.Close();
    SetNormalAttributes(path);
    return true;
}

// One entry onto disk; false when it cannot be written (or read), which ends the extraction.
bool ExtractEntry(ZipReader& reader, const Text& target, ZipEntryInfo& entry, unsigned char* buffer)
{
    if (!reader.ReadEntryInfo(entry)) return false;
    Text name = entry.name;
    std::replace(name.begin(), name.end(), '/', '\\');  // "/" is never the second byte of a character
    Text path = OutputPath(target, name);
    if (IsRefusedName(name)) return false;
    if (entry.externalAttributes & (kDosFolderAttribute | kUnixFolderMode))
        return PathExists(path) || CreateFolderWithParents(path);
    return WriteFileEntry(reader, entry, path, buffer);
}

}  // namespace

__attribute__((target("sse2,fpmath=sse")))  // IEEE double arithmetic, not the x87's wider registers
int32_t ProgressPercent(uint32_t i, uint32_t n)
{
    if (n == 0) return 0;
    double quotient = static_cast<double>(i) / static_cast<double>(n);
    return static_cast<int32_t>(quotient * 100.0);
}

int32_t ZipExtract(const ZipObject& zip, const Text& archive, const Text& target)
{
    // 1. The archive must exist.
    if (!PathExists(archive)) {
        RaiseProgress(zip, 0);
        return -1;
    }
    // 2. The target folder with its missing parents (the empty target only tests the root of the drive).
    if (!PathExists(target) && !CreateFolderWithParents(target)) {
        RaiseProgress(zip, 0);
        return 0;
    }
    // 3. A quick look at the first local header.
    if (!BeginsWithLocalHeader(archive)) {
        RaiseProgress(zip, 0);
        return 0;
    }
    // 4. The archive as a ZIP archive on a single disk.
    ZipReader reader;
    if (!reader.Open(archive)) {
        RaiseProgress(zip, 0);
        return 0;
    }
    // 5. One pass over the headers counts the entries that can be extracted.
    unsigned char buffer[kPieceSize];
    uint32_t count = 0;
    if (!CountEntries(reader, buffer, count)) {
        reader.Close();
        RaiseProgress(zip, 0);
        return 0;
    }
    // 6. Back to the first entry once, then entry after entry; 7. the first that cannot be written ends it.
    ZipEntryInfo entry;
    for (uint32_t i = 0; i < count; ++i) {
        bool reached = i == 0 ? reader.GoToFirstEntry() : reader.GoToNextEntry();
        if (!reached || !ExtractEntry(reader, target, entry, buffer)) {
            reader.Close();
            RaiseProgress(zip, ProgressPercent(count, count));
            return 0;
        }
        RaiseProgress(zip, ProgressPercent(i, count));
    }
    // 8. Every counted entry is on disk.
    reader.Close();
    RaiseProgress(zip, ProgressPercent(count, count));
    return 1;
}
