// The built-in blocks: the installer carries its inputs unchanged, and the archive has the layout that the
// extraction, the progress values and the install log rely on.
#include <doctest.h>

#include "install/extract.h"
#include "payload/payload.h"
#include "tests/doctest_strings.h"
#include "tests/support.h"
#include "tests/zip_layout.h"

#include <windows.h>

#include <unzip.h>
#include <iowin32.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

using namespace testsupport;

namespace {

const int kEntryCount = 107;
const size_t kVantrelIndex = 52;

// The archive's bytes with its central directory; the end record's own fields are checked here.
struct ParsedArchive {
    Bytes bytes;
    std::vector<CentralRecord> records;
    uint32_t centralOffset = 0;
};

ParsedArchive ParseArchive(const Bytes& bytes)
{
    const CentralDirectory directory = ReadCentralDirectory(bytes);
    REQUIRE(directory.readable);
    const size_t end = directory.endRecord;
    // Together with the check below on entries, this describes an archive on a single disk, which
    // the extraction reads as one piece.
    CHECK(U16(bytes, end + 4) == 0);   // this disk
    CHECK(U16(bytes, end + 6) == 0);   // disk of the central directory
    // The number of entries on this disk must equal the total number of entries, which only holds
    // when the whole archive sits on one disk.
    CHECK(U16(bytes, end + 8) == U16(bytes, end + 10));
    CHECK(U16(bytes, end + 20) == 0);  // comment length
    // The ZIP64 end locator is 20 bytes long and sits directly before the end record. The guard
    // keeps end - 20 from wrapping below zero when the end record starts within the first 20
    // bytes.
    if (end >= 20) CHECK(U32(bytes, end - 20) != 0x07064B50u);  // no ZIP64 locator
    // The central directory must reach exactly to the end record, with no gap. The sum is taken in
    // 64 bits so that offset plus size cannot wrap.
    REQUIRE(uint64_t(directory.centralOffset) + directory.centralSize == end);
    return ParsedArchive{bytes, directory.records, directory.centralOffset};
}

// The order key: "\" as separator, no closing separator, ASCII letters upper-cased; both bytes of a
// code page 936 double-byte character are taken as they are.
std::string SortKey(const std::string& name)
{
    std::string path = name;
    // Dropping a folder's closing "/" makes a folder's key a prefix of its contents' keys, so
    // "QUELLORINII" sorts before "QUELLORINII\DATA".
    if (!path.empty() && path.back() == '/') path.pop_back();
    std::string key;
    for (size_t i = 0; i < path.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(path[i]);
        // A lead byte from 0x81 to 0xFE carries the next byte with it unchanged, so a trail byte
        // in 'a'..'z' or equal to '/' is neither upper-cased nor turned into "\". A lead byte at
        // the very end has no partner and falls through to the last branch.
        if (c >= 0x81 && c <= 0xFE && i + 1 < path.size()) {
            key += path[i];
            key += path[++i];
        } else if (c == '/') {
            // The "\" separator (0x5C) changes the order against the "/" byte (0x2F). For example,
            // "DATA1" sorts before "DATA\X", whereas "DATA/X" would sort before "DATA1".
            key += '\\';
        } else {
            // Only ASCII letters are upper-cased, so "b" and "B" compare equal. Every upper-case
            // letter (0x41 to 0x5A) still sorts below the "\" separator.
            key += (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : char(c);
        }
    }
    return key;
}

// "QuellorinII/Data/x.txt" -> "\QuellorinII\Data\", the form in which the installer names folders.
std::string FolderOf(const std::string& name)
{
    // The leading "\" makes sure rfind below always finds a separator, even for an entry that lies
    // directly in the top folder.
    std::string path = "\\" + name;
    std::replace(path.begin(), path.end(), '/', '\\');
    // Dropping the closing separator makes a folder entry yield its parent folder, so
    // "QuellorinII/Data/" gives "\QuellorinII\" and "QuellorinII/" gives "\".
    if (path.back() == '\\') path.pop_back();
    return path.substr(0, path.rfind('\\') + 1);
}

uint64_t DosToFileTime(uint32_t date, uint32_t time)
{
    FILETIME ft{};
    // DosDateTimeToFileTime applies no time-zone shift. The test stops if the API rejects the date
    // or time.
    REQUIRE(DosDateTimeToFileTime(static_cast<WORD>(date), static_cast<WORD>(time), &ft));
    return (uint64_t(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

// A FILETIME counts in units of 100 nanoseconds, so ten million of them make one second.
const uint64_t kSecond = 10000000;  // FILETIME units

// This is true only when the archive path is the Vantrel.zip under the build folder. Only then are
// entry 52's bytes compared with the separate Vantrel2 file.
bool IsStandInArchive() { return std::string(QUELLORIN_ARCHIVE_FILE) == QUELLORIN_BUILD_DIR "/payload/Vantrel.zip"; }

const ParsedArchive& Archive()
{
    // A function-local static parses the archive once and shares it across the archive tests. If a
    // REQUIRE throws during the first call, the static stays uninitialised and the next call
    // parses again.
    static const ParsedArchive archive = ParseArchive(ReadFileBytes(WinPath(QUELLORIN_ARCHIVE_FILE)));
    return archive;
}

}  // namespace

TEST_CASE("the installer carries the archive, the tool and the skin picture unchanged as counted blocks")
{
    const Bytes exe = ReadFileBytes(WinPath(QUELLORIN_INSTALLER_EXE));
    // Requiring at least three bytes makes the reads of bytes 0 and 1 valid. "MZ" is the signature
    // that starts a Windows executable.
    REQUIRE(exe.size() > 2);
    CHECK(exe[0] == 'M');
    CHECK(exe[1] == 'Z');
    struct Input {
        const char* path;
        const EmbeddedPayload& linked;
    } inputs[] = {
        {QUELLORIN_ARCHIVE_FILE, BuiltinArchive()},
        {QUELLORIN_TOOL_FILE, BuiltinCaptureTool()},
        {QUELLORIN_SKIN_FILE, SkinPicture()},
    };
    for (const Input& input : inputs) {
        const std::string path = input.path;
        CAPTURE(path);
        const Bytes file = ReadFileBytes(WinPath(input.path));
        CHECK(file.size() > 16);
        // A file of 16 bytes or fewer has already failed the check above and is skipped.
        if (file.size() <= 16) continue;
        // In the executable: dimension count 1, byte count, then the bytes.
        Bytes head(8);
        const uint32_t count = static_cast<uint32_t>(file.size());
        std::memcpy(&head[0], "\x01\x00\x00\x00", 4);
        // The count is written little-endian, one byte at a time; for example, 300 bytes gives 2C
        // 01 00 00.
        for (int k = 0; k < 4; ++k) head[4 + k] = static_cast<unsigned char>(count >> (8 * k));
        // The search pattern is the 8-byte head followed by at most the first 256 file bytes. The
        // whole file is compared afterwards at the place where the pattern was found.
        head.insert(head.end(), file.begin(), file.begin() + std::min<size_t>(file.size(), 256));
        auto found = std::search(exe.begin(), exe.end(), std::boyer_moore_horspool_searcher(head.begin(), head.end()));
        CHECK(found != exe.end());
        if (found != exe.end()) {
            // Adding 8 skips the dimension count and the byte count, so the position points at the
            // first file byte.
            const size_t at = static_cast<size_t>(found - exe.begin()) + 8;
            CHECK(at + file.size() <= exe.size());
            // The size test inside the same CHECK short-circuits, so std::equal never reads past
            // the end of the executable.
            CHECK((at + file.size() <= exe.size() && std::equal(file.begin(), file.end(), exe.begin() + at)));
        }
        // The same block as linked into a program.
        CHECK(input.linked.dimensions == 1);
        CHECK(input.linked.byteCount == static_cast<int32_t>(file.size()));
        // The memcmp runs only when the byte counts agree, so it reads no further than either
        // buffer.
        if (input.linked.byteCount == static_cast<int32_t>(file.size()))
            CHECK(std::memcmp(input.linked.Bytes(), file.data(), file.size()) == 0);
    }
}

TEST_CASE("the archive's headers: methods, versions, attributes, time stamps, names, local headers")
{
    const ParsedArchive& a = Archive();
    REQUIRE(a.records.size() == kEntryCount);
    // A DOS date packs the year counted from 1980 in bits 9 to 15, the month in bits 5 to 8 and
    // the day in bits 0 to 4.
    const uint64_t firstDay = DosToFileTime((34 << 9) | (8 << 5) | 9, 0);                         // 2014-08-09
    // A DOS time packs hours in bits 11 to 15, minutes in bits 5 to 10 and seconds divided by two
    // in bits 0 to 4. Here 29 stands for 58 seconds, the last stamp a DOS time can hold in that
    // minute.
    const uint64_t lastDay = DosToFileTime((35 << 9) | (3 << 5) | 12, (23 << 11) | (59 << 5) | 29);  // 2015-03-12
    int folders = 0, files = 0, wideNames = 0;
    uint64_t unpacked = 0;
    size_t nextLocal = 0;  // the first local header opens the archive; each follows the previous entry's data
    for (size_t i = 0; i < a.records.size(); ++i) {
        const CentralRecord& r = a.records[i];
        CAPTURE(i);
        CAPTURE(r.name);
        (r.IsFolder() ? folders : files)++;
        unpacked += r.size;
        CHECK(r.madeBy == 0x003F);
        CHECK(r.flags == 0);
        CHECK(r.internal == 0);
        CHECK(r.diskStart == 0);
        CHECK(r.commentLength == 0);
        // In the DOS convention, a folder is stored with method 0 and external attribute 0x10, the
        // directory attribute. A file uses method 8 (deflate) and attribute 0x20, the archive
        // attribute.
        if (r.IsFolder()) {
            CHECK(r.method == 0);
            CHECK(r.needed == 10);
            CHECK(r.external == 0x10);
            CHECK(r.size == 0);
            CHECK(r.packedSize == 0);
            CHECK(r.crc == 0);
        } else {
            CHECK(r.method == 8);
            CHECK(r.needed == 20);
            CHECK(r.external == 0x20);
        }
        // Names: relative, "/" separated, valid code page 936, no "\" byte outside a double-byte character.
        CHECK(r.name.size() > 0);
        CHECK(r.name[0] != '/');
        CHECK(r.name.find(':') == std::string::npos);
        // Wrapping the name in "/" lets one search find ".." as a whole component anywhere. For
        // example, "../x" becomes "/../x/", and a name that is just ".." is also caught.
        CHECK(("/" + r.name + "/").find("/../") == std::string::npos);
        for (size_t k = 0; k < r.name.size(); ++k) {
            unsigned char c = static_cast<unsigned char>(r.name[k]);
            // Any byte from 0x81 up is treated as a lead byte and its partner is skipped, so a "\"
            // trail byte, which code page 936 allows, is not flagged. Each such pair adds one to
            // wideNames.
            if (c >= 0x81) {
                ++k;
                ++wideNames;
            } else {
                CHECK(c != '\\');
            }
        }
        // With MB_ERR_INVALID_CHARS, the call returns 0 for any invalid sequence, so a positive
        // length means the whole name decodes.
        CHECK(MultiByteToWideChar(936, MB_ERR_INVALID_CHARS, r.name.data(), static_cast<int>(r.name.size()),
                                  nullptr, 0) > 0);
        // NTFS time stamps in the central directory only; the modification time is the DOS time in UTC+8.
        const uint64_t dos = DosToFileTime(r.date, r.time);
        CHECK(dos >= firstDay);
        CHECK(dos <= lastDay);
        // The 36 bytes are the 4-byte header of field 0x000A plus a 32-byte body. The body holds 4
        // reserved bytes, tag 1 with size 24, and then three 8-byte times, of which the first is
        // read here.
        CHECK(r.extra.size() == 36);
        if (r.extra.size() == 36) {
            CHECK(U16(r.extra, 0) == 0x000A);
            CHECK(U16(r.extra, 2) == 32);
            CHECK(U32(r.extra, 4) == 0);
            CHECK(U16(r.extra, 8) == 1);
            CHECK(U16(r.extra, 10) == 24);
            // The NTFS time is in UTC; adding eight hours puts it in the same zone as the DOS
            // time. DOS stamps keep only even seconds, so a local time of 10:00:03.5 is stored as
            // 10:00:02 and must lie less than 2 s before the NTFS time.
            const uint64_t localModified = U64(r.extra, 12) + 8 * 3600 * kSecond;
            CHECK(localModified >= dos);
            CHECK(localModified < dos + 2 * kSecond);
        }
        // The local header repeats the central record's fields and has no extra field.
        CHECK(r.offset == nextLocal);
        const size_t l = r.offset;
        nextLocal = l + 30 + r.name.size() + r.packedSize;
        CHECK(l + 30 + r.name.size() <= a.bytes.size());
        // Reading is skipped when the local header would run past the file. nextLocal has already
        // moved on, so the following entry is still checked against this record's stated sizes.
        if (l + 30 + r.name.size() > a.bytes.size()) continue;
        CHECK(U32(a.bytes, l) == 0x04034B50u);
        CHECK(U16(a.bytes, l + 4) == r.needed);
        CHECK(U16(a.bytes, l + 6) == r.flags);
        CHECK(U16(a.bytes, l + 8) == r.method);
        CHECK(U16(a.bytes, l + 10) == r.time);
        CHECK(U16(a.bytes, l + 12) == r.date);
        CHECK(U32(a.bytes, l + 14) == r.crc);
        CHECK(U32(a.bytes, l + 18) == r.packedSize);
        CHECK(U32(a.bytes, l + 22) == r.size);
        CHECK(U16(a.bytes, l + 26) == r.name.size());
        CHECK(U16(a.bytes, l + 28) == 0);
        CHECK(std::memcmp(&a.bytes[l + 30], r.name.data(), r.name.size()) == 0);
    }
    // The last entry's data must end exactly where the central directory starts, which leaves no
    // bytes between them.
    CHECK(nextLocal == a.centralOffset);
    CHECK(folders == 8);
    CHECK(files == 99);
    CHECK(unpacked == 72874922u);
    CHECK(wideNames > 0);
}

TEST_CASE("the archive's tree and order: sorted names, folders first, files per folder, fixed places")
{
    const ParsedArchive& a = Archive();
    REQUIRE(a.records.size() == kEntryCount);
    const auto& e = a.records;
    const std::string top = "QuellorinII/";

    // Upper-case byte order, except the renamed program at entry 52.
    CHECK(e[kVantrelIndex].name == top + "Vantrel2.exe");
    CHECK_FALSE(e[kVantrelIndex].IsFolder());
    std::vector<std::string> keys;
    for (size_t i = 0; i < e.size(); ++i)
        if (i != kVantrelIndex) keys.push_back(SortKey(e[i].name));
    for (size_t i = 1; i < keys.size(); ++i) {
        CAPTURE(keys[i]);
        // std::string compares chars as unsigned bytes, so the double-byte characters (0x81 and
        // up) sort after all ASCII.
        CHECK(keys[i - 1] < keys[i]);
    }

    // Every folder is an entry of its own and stands before everything inside it.
    std::map<std::string, size_t> folderIndex;
    std::map<std::string, int> filesIn, entriesIn;
    for (size_t i = 0; i < e.size(); ++i) {
        CAPTURE(e[i].name);
        const std::string& n = e[i].name;
        // The loop visits each "/" except the name's last byte, so every ancestor must already be
        // recorded as a folder entry at a smaller index. A folder's own closing "/" is skipped, so
        // a folder does not need itself.
        for (size_t slash = n.find('/'); slash != std::string::npos && slash + 1 < n.size(); slash = n.find('/', slash + 1)) {
            auto parent = folderIndex.find(n.substr(0, slash + 1));
            CHECK(parent != folderIndex.end());
            if (parent != folderIndex.end()) CHECK(parent->second < i);
        }
        // Searching back from size - 2 skips a folder's own closing "/". So "QuellorinII/Data/"
        // gives "QuellorinII/", and "QuellorinII/" gives "" because npos + 1 wraps to 0.
        std::string parent = n.substr(0, n.rfind('/', n.size() - 2) + 1);
        entriesIn[parent]++;
        if (e[i].IsFolder())
            folderIndex[n] = i;
        else
            filesIn[parent]++;
    }
    const std::pair<const char*, int> counts[] = {
        {"QuellorinII/", 28},
        {"QuellorinII/Data/", 4},
        {"QuellorinII/Data/Background/", 3},
        {"QuellorinII/Data/Background/Jpg/", 12},
        {"QuellorinII/Data/Background/Png/", 12},
        {"QuellorinII/Data/That/", 5},
        {"QuellorinII/Icon/", 35},
    };
    // Eight folders exist: seven listed below with their file counts, and the empty one at entry
    // 53.
    REQUIRE(folderIndex.size() == 8);
    for (const auto& [folder, n] : counts) {
        CAPTURE(folder);
        CHECK(folderIndex.count(folder) == 1);
        CHECK(filesIn[folder] == n);
    }
    // The eighth folder lies directly in the top folder and stays empty.
    CHECK(e[53].IsFolder());
    CHECK(FolderOf(e[53].name) == "\\QuellorinII\\");
    // The count is 0 when no entry had entry 53's name as its parent, which means the folder holds
    // nothing.
    CHECK(entriesIn[e[53].name] == 0);

    // Entry-order table: which folder each run of entries belongs to.
    struct Run {
        size_t first, last;
        const char* folder;  // nullptr: a folder entry
    } runs[] = {
        {0, 0, nullptr},   {1, 3, "\\QuellorinII\\"},
        {4, 5, nullptr},   {6, 8, "\\QuellorinII\\Data\\Background\\"},
        {9, 9, nullptr},   {10, 21, "\\QuellorinII\\Data\\Background\\Jpg\\"},
        {22, 22, nullptr}, {23, 34, "\\QuellorinII\\Data\\Background\\Png\\"},
        {35, 38, "\\QuellorinII\\Data\\"},
        {39, 39, nullptr}, {40, 44, "\\QuellorinII\\Data\\That\\"},
        {45, 52, "\\QuellorinII\\"},
        {53, 53, nullptr}, {54, 59, "\\QuellorinII\\"},
        {60, 60, nullptr}, {61, 61, "\\QuellorinII\\"},
        {62, 96, "\\QuellorinII\\Icon\\"},
        {97, 106, "\\QuellorinII\\"},
    };
    // The runs cover entries 0 to 106 with no gap. Files of the top folder appear in several runs,
    // because the "\" key puts names such as "DATA1" before "DATA\...", while the rest come after
    // it.
    for (const Run& run : runs)
        for (size_t i = run.first; i <= run.last; ++i) {
            CAPTURE(i);
            CAPTURE(e[i].name);
            CHECK(e[i].IsFolder() == (run.folder == nullptr));
            if (run.folder) CHECK(FolderOf(e[i].name) == run.folder);
        }
    const std::pair<size_t, const char*> folderEntries[] = {
        {0, "QuellorinII/"},
        {4, "QuellorinII/Data/"},
        {5, "QuellorinII/Data/Background/"},
        {9, "QuellorinII/Data/Background/Jpg/"},
        {22, "QuellorinII/Data/Background/Png/"},
        {39, "QuellorinII/Data/That/"},
        {60, "QuellorinII/Icon/"},
    };
    for (const auto& [index, name] : folderEntries) {
        CAPTURE(index);
        CHECK(e[index].name == name);
    }
    // A top-folder file whose name continues "Icon" with a letter.
    REQUIRE(e[61].name.size() > 17);
    CHECK(e[61].name.compare(0, 16, "QuellorinII/Icon") == 0);
    // Because an upper-case letter (at most 0x5A) sorts below "\" (0x5C), this "Icon..." file
    // falls between the folder entry at 60 and that folder's contents from 62 on.
    CHECK(std::isalpha(static_cast<unsigned char>(e[61].name[16])));
    // The pictures "1.png" to "35.png" in byte order: 1, 10..19, 2, 20..29, 3, 30..35, 4..9.
    std::vector<std::string> icons;
    for (int n = 1; n <= 35; ++n) icons.push_back("QuellorinII/Icon/" + std::to_string(n) + ".png");
    // std::sort gives byte order, and "." (0x2E) sorts below "0", so "1.png" comes before
    // "10.png".
    std::sort(icons.begin(), icons.end());
    for (size_t k = 0; k < icons.size(); ++k) {
        CAPTURE(62 + k);
        CHECK(e[62 + k].name == icons[k]);
        CHECK(e[62 + k].size == 26417u);
    }

    // Sizes the folder tree fixes.
    auto sizesIn = [&](size_t first, size_t last) {
        std::vector<uint32_t> s;
        for (size_t i = first; i <= last; ++i) s.push_back(e[i].size);
        return s;
    };
    auto sorted = [](std::vector<uint32_t> v) {
        std::sort(v.begin(), v.end());
        return v;
    };
    // The four Data files are compared as a sorted set of sizes, since their entry order is not
    // fixed here. The five That files are compared in entry order.
    CHECK(sorted(sizesIn(35, 38)) == std::vector<uint32_t>{0, 114, 13030870, 13030920});
    CHECK(sorted(sizesIn(6, 8)) == std::vector<uint32_t>{18, 305419, 3950053});
    CHECK(sizesIn(40, 44) == std::vector<uint32_t>{470, 8, 922, 8, 519});
    uint32_t largestTopFile = 0;
    int links = 0, libraries = 0;
    for (size_t i = 0; i < e.size(); ++i) {
        // Only files directly in the top folder count here.
        if (e[i].IsFolder() || FolderOf(e[i].name) != "\\QuellorinII\\") continue;
        // SortKey is reused here as the upper-case form, so ".dll" and ".DLL" both match. The
        // length test keeps the start of the compare within range.
        const std::string upper = SortKey(e[i].name);
        if (upper.size() > 4 && upper.compare(upper.size() - 4, 4, ".DLL") == 0) {
            ++libraries;
            largestTopFile = std::max(largestTopFile, e[i].size);
        }
        if (upper.size() > 4 && upper.compare(upper.size() - 4, 4, ".LNK") == 0) {
            ++links;
            CHECK(i >= 54);
            CHECK(i <= 59);
            CHECK(e[i].size == 791u);
        }
    }
    CHECK(libraries == 26);
    CHECK(links == 1);
    // The largest library in the top folder is 13030920 bytes, the same size as one of the Data
    // files checked above.
    CHECK(largestTopFile == 13030920u);
}

TEST_CASE("every entry of the archive reads back through minizip with matching CRC-32 and sizes")
{
    const ParsedArchive& a = Archive();
    zlib_filefunc64_def io;
    // These are the Win32 wide-character file functions, so that a path with non-ASCII characters
    // opens.
    fill_win32_filefunc64W(&io);
    const std::wstring path = WinPath(QUELLORIN_ARCHIVE_FILE);
    unzFile zip = unzOpen2_64(path.c_str(), &io);
    REQUIRE(zip != nullptr);
    unz_global_info64 global{};
    REQUIRE(unzGetGlobalInfo64(zip, &global) == UNZ_OK);
    CHECK(global.number_entry == a.records.size());
    CHECK(global.size_comment == 0);
    const Bytes vantrel = ReadFileBytes(WinPath(QUELLORIN_VANTREL2_FILE));
    std::vector<unsigned char> buffer(1 << 16);
    size_t i = 0;
    // This walks minizip's entries in central-directory order, in step with records. The REQUIRE
    // here and the check on i after the loop hold both lists to the same length.
    for (int status = unzGoToFirstFile(zip); status == UNZ_OK; status = unzGoToNextFile(zip), ++i) {
        REQUIRE(i < a.records.size());
        const CentralRecord& r = a.records[i];
        CAPTURE(r.name);
        unz_file_info64 info{};
        char name[512];
        const bool described = unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) == UNZ_OK;
        CHECK(described);
        if (!described) continue;
        CHECK(std::string(name) == r.name);
        CHECK(info.external_fa == r.external);
        // minizip's dosDate holds the DOS date in the high 16 bits and the time in the low 16.
        CHECK(info.dosDate == ((r.date << 16) | r.time));
        const bool opened = unzOpenCurrentFile(zip) == UNZ_OK;
        CHECK(opened);
        if (!opened) continue;
        // With a null buffer, the call returns the length of the local extra field, so 0 means
        // there is none.
        CHECK(unzGetLocalExtrafield(zip, nullptr, 0) == 0);
        Bytes data;
        // The loop reads in 64 KiB chunks. unzReadCurrentFile returns 0 at the end of the data, or
        // a negative value on an error, which also ends the loop.
        for (int n; (n = unzReadCurrentFile(zip, buffer.data(), static_cast<unsigned>(buffer.size()))) > 0;)
            data.insert(data.end(), buffer.begin(), buffer.begin() + n);
        CHECK(unzCloseCurrentFile(zip) == UNZ_OK);  // UNZ_CRCERROR when the data do not match the CRC-32
        CHECK(data.size() == r.size);
        // zlib's crc32, started from 0, recomputes the checksum independently of minizip's own
        // check at close.
        CHECK(crc32(0, data.data(), static_cast<uInt>(data.size())) == r.crc);
        if (i == kVantrelIndex && IsStandInArchive()) CHECK(data == vantrel);
    }
    CHECK(i == a.records.size());
    unzClose(zip);
}

TEST_CASE("progress values 20, 40, 60 and 80 each fall once, when the listed folders hold 3, 4, 3 and 5 files")
{
    const ParsedArchive& a = Archive();
    const uint32_t n = static_cast<uint32_t>(a.records.size());
    REQUIRE(n == kEntryCount);
    struct Listing {
        int value, entry;
        const char* folder;
        int files;
    } listings[] = {
        {20, 22, "\\QuellorinII\\", 3},
        {40, 43, "\\QuellorinII\\Data\\", 4},
        {60, 65, "\\QuellorinII\\Data\\Background\\", 3},
        {80, 86, "\\QuellorinII\\Data\\That\\", 5},
    };
    for (const Listing& l : listings) {
        CAPTURE(l.value);
        std::vector<int> after;
        for (uint32_t i = 0; i < n; ++i)
            if (ProgressPercent(i, n) == l.value) after.push_back(static_cast<int>(i));
        CHECK(after == std::vector<int>{l.entry});
        int files = 0;
        // This counts the listed folder's files up to and including that entry. For example, the
        // top folder's files at 1 to 3 give 3 by entry 22.
        for (int i = 0; i <= l.entry; ++i)
            if (!a.records[i].IsFolder() && FolderOf(a.records[i].name) == l.folder) ++files;
        CHECK(files == l.files);
    }
    int listedAtEnd = 0;
    for (const auto& r : a.records) {
        const std::string f = FolderOf(r.name);
        if (!r.IsFolder() && (f == "\\QuellorinII\\" || f == "\\QuellorinII\\Data\\" ||
                              f == "\\QuellorinII\\Data\\Background\\" || f == "\\QuellorinII\\Data\\That\\" ||
                              f == "\\QuellorinII\\Icon\\"))
            ++listedAtEnd;
    }
    // The listed folders hold 28 + 4 + 3 + 5 + 35 = 75 files. The 24 files in Jpg and Png are not
    // among them.
    CHECK(listedAtEnd == 75);
    // After the last entry, the value must reach 100.
    CHECK(ProgressPercent(n, n) == 100);
}
