// Extraction of ZIP archives into an install directory: real archives (the built-in one and small ones made
// here) unpacked into real folders under the build tree.
#include <doctest.h>
#include <windows.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "install/extract.h"
#include "tests/doctest_strings.h"
#include "tests/support.h"
#include "tests/zip_layout.h"

using testsupport::FileExists;
using testsupport::FolderExists;
using testsupport::NewScratchFolder;
using testsupport::ReadFileBytes;
using testsupport::WinPath;
using testsupport::WriteFileBytes;

namespace {

// ---- a small ZIP writer for fixtures ----------------------------------------------------------------------

enum class Fault {
    // The entry is written as described: both headers agree with each other and with the data.
    None,
    LocalSignature,   // local header signature spoilt
    LocalMethod,      // local header names another method than the central one
    LocalNameLength,  // local header's name length differs
    LocalCrc,         // local header's CRC-32 differs
    LocalSize,        // local header's unpacked size differs
    LocalPackedMarker,  // local header gives 0xFFFFFFFF as the packed size (a large-archive marker)
    LocalSizeMarker,    // local header gives 0xFFFFFFFF as the unpacked size
    BothCrc,          // both headers carry a CRC-32 that does not match the data
    BothSize,         // both headers give an unpacked size one more than the data hold (CRC-32 of the data)
    BadData,          // deflated data that cannot be inflated
};

// MS-DOS date packing: years since 1980 in bits 9 to 15, month in bits 5 to 8, day in bits 0 to 4,
// so (34 << 9) | (8 << 5) | 9 = 17408 + 256 + 9 = 17673.
const uint16_t kDosDate = ((2014 - 1980) << 9) | (8 << 5) | 9;  // 2014-08-09
// MS-DOS time packing: hour in bits 11 to 15, minute in bits 5 to 10 and seconds halved in bits 0
// to 4, so only even seconds can be stored; here 20480 + 640 + 15 = 21135.
const uint16_t kDosTime = (10 << 11) | (20 << 5) | (30 / 2);    // 10:20:30

// One archive member, described once; MakeZip writes it into both its local header and its central
// record, and a Fault changes only the field that Fault names.
struct Entry {
    std::string name;  // stored bytes (this file's narrow literals are code page 936)
    std::string data;
    // 8 is deflate and 0 is stored; MakeZip deflates only for 8, so any other number labels bytes
    // that are in fact stored unchanged.
    uint16_t method = 8;
    // External attributes go only into the central record; the tests treat the 0x10 bit as the
    // folder mark and 0x20 as an ordinary file.
    uint32_t external = 0x20;
    // General-purpose flags, written unchanged into both headers; the tests use 0x0001 (encrypted)
    // and 0x0008 (sizes and CRC-32 after the data).
    uint16_t flags = 0;
    uint16_t date = kDosDate;
    uint16_t time = kDosTime;
    Fault fault = Fault::None;
};

// A folder entry: stored, no data, and the 0x10 attribute bit; the name's trailing "/" is left to
// the caller.
Entry Folder(const std::string& name)
{
    Entry e;
    e.name = name;
    e.method = 0;
    e.external = 0x10;
    return e;
}

// A file entry with a short CRLF text by default; method 0 keeps the data as they are.
Entry File(const std::string& name, const std::string& data = "some text\r\n", uint16_t method = 8)
{
    Entry e;
    e.name = name;
    e.data = data;
    e.method = method;
    return e;
}

// Takes the entry by value and returns the changed copy; `flags` replaces the entry's flags rather
// than adding to them.
Entry Faulty(Entry e, Fault fault, uint16_t flags = 0)
{
    e.fault = fault;
    e.flags = flags;
    return e;
}

// Raw deflate: negative window bits leave out the zlib header and Adler-32 trailer, which ZIP
// method 8 does not carry.
std::string Deflate(const std::string& data)
{
    z_stream z{};
    deflateInit2(&z, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // deflateBound must follow deflateInit2; the 16 spare bytes leave room so the single Z_FINISH
    // call can finish the stream in one pass.
    std::string out(deflateBound(&z, static_cast<uLong>(data.size())) + 16, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(&out[0]);
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    // Cuts the buffer to the bytes the stream actually produced.
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// Little-endian, low byte first: 0x0814 appends 0x14 then 0x08; only the low 16 bits of `v` are
// written.
void Put16(std::string& s, uint32_t v)
{
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
}

// Two little-endian halves, low half first: 0x12345678 becomes 78 56 34 12.
void Put32(std::string& s, uint32_t v)
{
    Put16(s, v & 0xFFFF);
    Put16(s, v >> 16);
}

// A ZIP archive of the entries; `declaredCount` overrides the entry count of the end record.
std::string MakeZip(const std::vector<Entry>& entries, int declaredCount = -1)
{
    // `locals` collects every local header with its name and data, `central` every central record;
    // the archive is locals, then central, then the 22-byte end record.
    std::string locals, central;
    for (const Entry& e : entries) {
        // The CRC-32 is taken over the unpacked data, before any fault alters it.
        uint32_t crc = crc32(0, reinterpret_cast<const Bytef*>(e.data.data()), static_cast<uInt>(e.data.size()));
        std::string packed = e.method == 8 ? Deflate(e.data) : e.data;
        // BothCrc changes the value that both headers use, so the headers agree with each other
        // but not with the data.
        if (e.fault == Fault::BothCrc) crc ^= 0x5A5A;
        // BadData replaces the packed bytes with at least 8 bytes of 0xFF; the packed size written
        // below follows this new length.
        if (e.fault == Fault::BadData) packed.assign(std::max<size_t>(packed.size(), 8), '\xFF');
        // The local header's offset from the start of the file, later stored in the central
        // record.
        uint32_t offset = static_cast<uint32_t>(locals.size());
        locals += e.fault == Fault::LocalSignature ? std::string("PK\x03\x05", 4) : std::string("PK\x03\x04", 4);
        // Version needed to extract: 20 for deflate, 10 for everything else.
        Put16(locals, e.method == 8 ? 20 : 10);
        Put16(locals, e.flags);
        // LocalMethod changes only the local header: 8 becomes 0, and any other method becomes 8.
        Put16(locals, e.fault == Fault::LocalMethod ? (e.method == 8 ? 0 : 8) : e.method);
        Put16(locals, e.time);
        Put16(locals, e.date);
        // LocalCrc spoils only the local CRC-32; the central record keeps the right value.
        Put32(locals, e.fault == Fault::LocalCrc ? crc ^ 1 : crc);
        Put32(locals, e.fault == Fault::LocalPackedMarker ? 0xFFFFFFFFu : static_cast<uint32_t>(packed.size()));
        // The unpacked size both headers share; BothSize makes it one more than the data hold.
        const uint32_t size = static_cast<uint32_t>(e.data.size()) + (e.fault == Fault::BothSize ? 1 : 0);
        // LocalSize adds a further one to the local header only, so the two headers then disagree.
        Put32(locals, e.fault == Fault::LocalSizeMarker ? 0xFFFFFFFFu
                                                         : size + (e.fault == Fault::LocalSize ? 1 : 0));
        // LocalNameLength declares one byte more than the name, so the local header no longer
        // lines up with its own name and data.
        Put16(locals, static_cast<uint32_t>(e.name.size()) + (e.fault == Fault::LocalNameLength ? 1 : 0));
        // No extra field: each local header is 30 bytes, followed by the name and then the packed
        // data.
        Put16(locals, 0);
        locals += e.name + packed;

        central += std::string("PK\x01\x02", 4);
        // Version made by, written as 63, followed by the version needed to extract, which matches
        // the local header.
        Put16(central, 63);
        Put16(central, e.method == 8 ? 20 : 10);
        Put16(central, e.flags);
        Put16(central, e.method);
        Put16(central, e.time);
        Put16(central, e.date);
        Put32(central, crc);
        Put32(central, static_cast<uint32_t>(packed.size()));
        Put32(central, size);
        // Name length, then zero lengths for the extra field and comment, disk number 0 and
        // internal attributes 0.
        Put16(central, static_cast<uint32_t>(e.name.size()));
        Put16(central, 0);
        Put16(central, 0);
        Put16(central, 0);
        Put16(central, 0);
        Put32(central, e.external);
        // Points at the local header written for this entry.
        Put32(central, offset);
        central += e.name;
    }
    // A negative `declaredCount` keeps the real count; either way both count fields of the end
    // record get the same number.
    uint32_t count = declaredCount >= 0 ? static_cast<uint32_t>(declaredCount) : static_cast<uint32_t>(entries.size());
    // End record layout: signature at +0, disk number at +4, central-directory disk at +6, entries
    // on this disk at +8, total entries at +10, central size at +12, central offset at +16,
    // comment length at +20.
    std::string end("PK\x05\x06", 4);
    Put16(end, 0);
    Put16(end, 0);
    Put16(end, count);
    Put16(end, count);
    Put32(end, static_cast<uint32_t>(central.size()));
    // The central directory directly follows the local headers, so its offset is the size of
    // `locals`.
    Put32(end, static_cast<uint32_t>(locals.size()));
    // No comment, so the end record is exactly the last 22 bytes of the archive.
    Put16(end, 0);
    return locals + central + end;
}

// ---- running an extraction ---------------------------------------------------------------------------------

struct Outcome {
    // Starts outside the results -1, 0 and 1 that the tests expect.
    int32_t result = 99;
    // Each value the extraction hands to its callback, in the order it was raised.
    std::vector<int32_t> values;
    InstallFailure failure;
};

// Failure paths are compared against this same conversion, so both sides get the same narrow text.
Text Narrow(const std::wstring& path)
{
    return FromWide(path);
}

// Runs one extraction with a callback that only records its values.
Outcome Extract(const std::wstring& archive, const std::wstring& target)
{
    Outcome out;
    ZipObject zip{[&out](int32_t value) { out.values.push_back(value); }};
    out.result = ZipExtract(zip, Narrow(archive), Narrow(target), out.failure);
    return out;
}

// Writes the archive into `folder` and returns its path.
std::wstring PutArchive(const std::wstring& folder, const std::string& bytes)
{
    // Always the same name, so the folder listings in the tests expect "fixture.zip" next to the
    // target.
    std::wstring path = folder + L"\\fixture.zip";
    REQUIRE(WriteFileBytes(path, bytes.data(), bytes.size()));
    return path;
}

// Names directly inside `folder`, without "." and "..", sorted so they can be compared with fixed
// vectors; empty when the search finds nothing.
std::vector<std::wstring> Children(const std::wstring& folder)
{
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW((folder + L"\\*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return names;
    do {
        std::wstring name = fd.cFileName;
        if (name != L"." && name != L"..") names.push_back(name);
    } while (FindNextFileW(h, &fd));
    FindClose(h);
    std::sort(names.begin(), names.end());
    return names;
}

// Adds to both counters for everything below `folder`, recursing into subfolders; `folder` itself
// is not counted.
void CountTree(const std::wstring& folder, int& folders, int& files)
{
    for (const std::wstring& name : Children(folder)) {
        std::wstring child = folder + L"\\" + name;
        if (FolderExists(child)) {
            ++folders;
            CountTree(child, folders, files);
        } else {
            ++files;
        }
    }
}

std::string ReadText(const std::wstring& path)
{
    std::vector<unsigned char> bytes = ReadFileBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

// `ok` stays false when the file cannot be opened or its times cannot be read.
struct FileTimes {
    bool ok = false;
    FILETIME creation{}, access{}, write{};
};

FileTimes TimesOf(const std::wstring& path)
{
    FileTimes t;
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return t;
    t.ok = GetFileTime(h, &t.creation, &t.access, &t.write) != FALSE;
    CloseHandle(h);
    return t;
}

// The MS-DOS date (high word) and time (low word), read as local time, as the file time the system keeps.
uint64_t ExpectedFileTime(uint16_t date, uint16_t time)
{
    FILETIME local, utc;
    DosDateTimeToFileTime(date, time, &local);
    LocalFileTimeToFileTime(&local, &utc);
    return (static_cast<uint64_t>(utc.dwHighDateTime) << 32) | utc.dwLowDateTime;
}

uint64_t AsNumber(const FILETIME& t)
{
    return (static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
}

// All three times, creation included, must equal the entry's stamp; an unreadable file yields one
// failed check rather than three comparisons against zero.
void CheckTimes(const std::wstring& path, uint16_t date, uint16_t time)
{
    FileTimes t = TimesOf(path);
    CHECK(t.ok);
    if (!t.ok) return;
    uint64_t expected = ExpectedFileTime(date, time);
    CHECK(AsNumber(t.write) == expected);
    CHECK(AsNumber(t.access) == expected);
    CHECK(AsNumber(t.creation) == expected);
}

// Gives INVALID_FILE_ATTRIBUTES when the path does not exist, so a comparison with
// NormalAttributes also fails for a missing file.
DWORD Attributes(const std::wstring& path)
{
    return GetFileAttributesW(path.c_str());
}

// Empties `path` but keeps `path` itself; attributes are cleared first so read-only entries can be
// deleted, and each folder is removed after its contents.
void RemoveTree(const std::wstring& path)
{
    for (const std::wstring& name : Children(path)) {
        std::wstring child = path + L"\\" + name;
        SetFileAttributesW(child.c_str(), FILE_ATTRIBUTE_NORMAL);
        if (FolderExists(child)) {
            RemoveTree(child);
            RemoveDirectoryW(child.c_str());
        } else {
            DeleteFileW(child.c_str());
        }
    }
}

// Drive S: names the sandbox folder drive-s of the build tree (tools/wineenv.sh links it); emptied here.
class SandboxDrive {
public:
    // Every use starts from an empty sandbox folder and learns whether S: really shows that
    // folder.
    SandboxDrive()
    {
        // Clears whatever an earlier test or run left on the drive.
        RemoveTree(folder_);
        // The drive must show what the folder holds.
        if (WriteFileBytes(folder_ + L"\\marker", "s", 1)) mapped_ = ReadText(drive_ + L"\\marker") == "s";
        // The marker is deleted either way, so tests that list the folder find only what they
        // made.
        DeleteFileW((folder_ + L"\\marker").c_str());
    }
    // False when the marker could not be written, or when reading it back through S: did not give
    // the same byte.
    bool Mapped() const { return mapped_; }
    const std::wstring& Drive() const { return drive_; }    // "S:"
    const std::wstring& Folder() const { return folder_; }  // the same folder by its Z: path

private:
    std::wstring folder_ = WinPath(QUELLORIN_BUILD_DIR "/drive-s");
    std::wstring drive_ = L"S:";
    bool mapped_ = false;
};

// The attributes the system reports for a file whose attributes were set to normal (Wine shows "archive").
DWORD NormalAttributes()
{
    // Worked out once, on the first call, from a scratch file; the tests compare against this
    // value rather than against FILE_ATTRIBUTE_NORMAL itself.
    static DWORD normal = [] {
        std::wstring path = NewScratchFolder(L"normal") + L"\\file";
        WriteFileBytes(path, "x", 1);
        SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        return GetFileAttributesW(path.c_str());
    }();
    return normal;
}


// The values raised by a complete extraction of n entries (the value after each entry, then the closing one),
// worked out by hand from the rule: i / n in double precision, times 100.0, truncated.
const std::vector<int32_t> kValuesOf0{0};
// Two entries: 0/2 gives 0, 1/2 gives 50, and the closing value is 100.
const std::vector<int32_t> kValuesOf2{0, 50, 100};
const std::vector<int32_t> kValuesOf3{0, 33, 66, 100};
const std::vector<int32_t> kValuesOf4{0, 25, 50, 75, 100};
const std::vector<int32_t> kValuesOf6{0, 16, 33, 50, 66, 83, 100};
// For example 5 / 12 = 0.41666..., times 100 is 41.66..., truncated to 41.
const std::vector<int32_t> kValuesOf12{0, 8, 16, 25, 33, 41, 50, 58, 66, 75, 83, 91, 100};

// For 107 entries every value is the integer quotient of i x 100 by 107 (no i x 100 there is a multiple of 107
// below 10,700, where the double-precision rule could come out one less).
std::vector<int32_t> ValuesOf107()
{
    std::vector<int32_t> values;
    // i x 100 is at most 10,700, far inside uint32_t.
    for (uint32_t i = 0; i <= 107; ++i) values.push_back(static_cast<int32_t>(i * 100 / 107));
    return values;
}

// Maps an archive name to its path on disk: "/" becomes "\\", and a folder name such as "top/"
// loses its trailing separator, giving target\\top.
std::wstring OnDisk(const std::wstring& target, std::string name)
{
    std::replace(name.begin(), name.end(), '/', '\\');
    std::wstring path = target + L"\\" + ToWide(name);
    if (!path.empty() && path.back() == L'\\') path.pop_back();
    return path;
}

}  // namespace

// ---- progress values -----------------------------------------------------------------------------------------

TEST_CASE("progress values follow the double-precision rule")
{
    // One expected value of ProgressPercent(i, n).
    struct Case {
        uint32_t i, n;
        int32_t value;
    };
    // 57 / 100 is held as a double just below 0.57, so times 100 it lands just below 57 and
    // truncates to 56; 29 / 100 likewise gives 28. A zero n gives 0 for every i.
    const Case cases[] = {
        {0, 1, 0},    {1, 1, 100},  {0, 3, 0},     {1, 3, 33},    {2, 3, 66},    {3, 3, 100},
        {57, 100, 56}, {58, 100, 57}, {29, 100, 28}, {20, 100, 20}, {29, 50, 57},  {22, 107, 20},
        {21, 107, 19}, {43, 107, 40}, {65, 107, 60}, {86, 107, 80}, {106, 107, 99}, {107, 107, 100},
        {0, 0, 0},    {5, 0, 0},    {4294967295u, 4294967295u, 100}, {1, 4294967295u, 0},
        // Around 20, 40, 60 and 80 for the built-in archive's 107 entries.
        {23, 107, 21}, {42, 107, 39}, {44, 107, 41}, {64, 107, 59}, {66, 107, 61}, {85, 107, 79}, {87, 107, 81},
        // Exact multiples that come out exactly, and 7 / 10, whose product rounds up to 70.
        {14, 100, 14}, {28, 100, 28}, {56, 100, 56}, {7, 10, 70}, {1, 4, 25}, {3, 4, 75}, {5, 6, 83}, {11, 12, 91},
    };
    for (const Case& c : cases) {
        CAPTURE(c.i);
        CAPTURE(c.n);
        CHECK(ProgressPercent(c.i, c.n) == c.value);
    }
    // 250 entries: 20 after entries 50, 51 and 52 only.
    std::vector<uint32_t> twenties;
    // 49/250 gives 19.6 and 53/250 gives 21.2, so only 50, 51 and 52 give 20.
    for (uint32_t i = 0; i < 250; ++i)
        if (ProgressPercent(i, 250) == 20) twenties.push_back(i);
    CHECK(twenties == std::vector<uint32_t>{50, 51, 52});
    // 107 entries: every value is the integer quotient, each of 20, 40, 60, 80 exactly once.
    for (uint32_t i = 0; i <= 107; ++i) CHECK(ProgressPercent(i, 107) == static_cast<int32_t>(i * 100 / 107));
}

TEST_CASE("an archive raises one value after each entry and one closing value")
{
    // One folder plus n - 1 files make n entries; n = 1 is an archive holding only the folder.
    for (int n : {1, 3, 100}) {
        CAPTURE(n);
        std::wstring dir = NewScratchFolder(L"values");
        std::vector<Entry> entries{Folder("top/")};
        for (int k = 1; k < n; ++k) entries.push_back(File("top/f" + std::to_string(k) + ".txt", std::to_string(k)));
        Outcome run = Extract(PutArchive(dir, MakeZip(entries)), dir + L"\\target");
        CHECK(run.result == 1);
        // n entries give n + 1 values: one after each entry and the closing 100.
        CHECK(run.values.size() == static_cast<size_t>(n) + 1);
        // Skips the indexed checks below when the count is wrong.
        if (run.values.size() != static_cast<size_t>(n) + 1) continue;
        if (n == 1) CHECK(run.values == std::vector<int32_t>{0, 100});
        if (n == 3) CHECK(run.values == kValuesOf3);
        if (n == 100) {
            // After 57 of 100 entries the double rule gives 56, one less than the integer
            // quotient.
            CHECK(run.values[57] == 56);
            CHECK(run.values[58] == 57);
            CHECK(run.values[20] == 20);
            CHECK(run.values.back() == 100);
            // The last file, numbered 99, holds its own number as text.
            CHECK(ReadText(dir + L"\\target\\top\\f99.txt") == "99");
        }
    }
}

// ---- the built-in archive -------------------------------------------------------------------------------------

TEST_CASE("the built-in archive unpacks into a new install directory")
{
    const std::wstring archive = WinPath(QUELLORIN_ARCHIVE_FILE);
    // The entries are read from the archive's central directory independently, to know what the
    // extraction should produce.
    const testsupport::CentralDirectory directory = testsupport::ReadCentralDirectory(ReadFileBytes(archive));
    REQUIRE(directory.readable);
    const std::vector<testsupport::CentralRecord>& records = directory.records;
    REQUIRE(records.size() == 107);

    // A folder name whose second byte in code page 936 is "\\" stands in the middle of the new path.
    const std::wstring scratch = NewScratchFolder(L"builtin");
    const std::wstring parent = scratch + L"\\Program Files\\安装";
    const std::wstring target = parent + L"\\乗x\\Setup";
    REQUIRE_FALSE(FolderExists(parent));

    Outcome out;
    bool archiveShared = true;
    // The value raised at index i follows entry i, so the callback can check that this entry is
    // already on disk.
    ZipObject zip{[&](int32_t value) {
        size_t index = out.values.size();
        out.values.push_back(value);
        // The closing value, at index 107, has no entry of its own.
        if (index >= records.size()) return;
        // The value for an entry comes only when the entry is complete on disk.
        const testsupport::CentralRecord& r = records[index];
        std::wstring path = OnDisk(target, r.name);
        // The 0x10 attribute bit marks a folder entry.
        if (r.external & 0x10) {
            CHECK(FolderExists(path));
        } else {
            CHECK(FileExists(path));
            CHECK(Attributes(path) == NormalAttributes());
        }
        // Probed only once, while the first entry is done, since the archive is then certainly
        // still open.
        if (index == 0) {
            // While it is read, others may read the archive but not write it.
            HANDLE reader = CreateFileW(archive.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                                        nullptr);
            HANDLE writer = CreateFileW(archive.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                        OPEN_EXISTING, 0, nullptr);
            // A reader sharing reads must get in, and a writer must be refused.
            archiveShared = reader != INVALID_HANDLE_VALUE && writer == INVALID_HANDLE_VALUE;
            if (reader != INVALID_HANDLE_VALUE) CloseHandle(reader);
            if (writer != INVALID_HANDLE_VALUE) CloseHandle(writer);
        }
    }};
    // The same call as Extract, but with the checking callback above.
    out.result = ZipExtract(zip, Narrow(archive), Narrow(target), out.failure);

    CHECK(out.result == 1);
    CHECK(archiveShared);
    CHECK(out.values == ValuesOf107());
    // Each of the marks 20, 40, 60 and 80 appears exactly once among the 108 values.
    for (int32_t mark : {20, 40, 60, 80}) CHECK(std::count(out.values.begin(), out.values.end(), mark) == 1);
    REQUIRE(out.values.size() == 108);
    // 22 x 100 / 107 = 20.56, truncated to 20, while 21 entries give only 19.
    CHECK(out.values[22] == 20);
    CHECK(out.values[43] == 40);
    CHECK(out.values[65] == 60);
    CHECK(out.values[86] == 80);
    CHECK(out.values.back() == 100);

    // The archive is closed again: it can be opened for writing.
    HANDLE h = CreateFileW(archive.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    CHECK(h != INVALID_HANDLE_VALUE);
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);

    // The folders named in the target path were created, and nothing else beside them.
    CHECK(Children(parent) == std::vector<std::wstring>{L"乗x"});
    CHECK(Children(target) == std::vector<std::wstring>{L"QuellorinII"});
    int folders = 0, files = 0;
    CountTree(target + L"\\QuellorinII", folders, files);
    CHECK(folders == 7);
    CHECK(files == 99);
    for (const testsupport::CentralRecord& r : records) {
        CAPTURE(r.name);
        std::wstring path = OnDisk(target, r.name);
        if (r.external & 0x10) {
            CHECK(FolderExists(path));
            continue;
        }
        // Attributes and times are checked before the data are read, because reading may move the
        // last-access time.
        CHECK(Attributes(path) == NormalAttributes());
        CheckTimes(path, r.date, r.time);
        std::vector<unsigned char> bytes = ReadFileBytes(path);
        // Size and CRC-32 are compared with the values from the central directory.
        CHECK(bytes.size() == r.size);
        CHECK(crc32(0, bytes.data(), static_cast<uInt>(bytes.size())) == r.crc);
    }
    // Leaves the scratch folder itself but empties it.
    RemoveTree(scratch);  // 70 MB that no later test needs
}

// ---- what lands on disk -----------------------------------------------------------------------------------------

TEST_CASE("entries of every kind land in the right place with their data, times and normal attributes")
{
    std::string big;
    // Over 100,000 bytes of varying lines, so the deflated data are longer than a single short
    // block.
    for (int k = 0; big.size() < 100000; ++k) big += "line " + std::to_string(k * 7919 % 1000) + "\r\n";
    std::string binary;
    // The unsigned multiply wraps, and the cast keeps the low byte of the shifted product, giving
    // bytes that vary widely and compress poorly.
    for (int k = 0; k < 40000; ++k) binary += static_cast<char>((k * 2654435761u) >> 13);

    Entry unixFolder = Folder("top/unix");  // no "/" at the end: the Unix directory mode alone marks it
    // The Unix mode sits in the high 16 bits; the low byte has no 0x10 bit, so only the mode marks
    // it as a folder.
    unixFolder.external = 0x41ED0000;
    Entry lastDay = File("top/stored.bin", binary, 0);
    // 23:59:58 is the last even second of the day, which a DOS time can hold.
    lastDay.date = ((2015 - 1980) << 9) | (3 << 5) | 12;
    lastDay.time = (23 << 11) | (59 << 5) | (58 / 2);
    const std::vector<Entry> entries{
        Folder("top/"),
        File("top/empty.txt", "", 8),
        File("top/empty-stored.txt", "", 0),
        lastDay,
        File("top/big.txt", big, 8),
        File("top/pieces.bin", std::string(2 * 16384, 'p'), 8),  // exactly two pieces of the buffer
        Faulty(File("top/described.txt", "sizes follow the data"), Fault::LocalCrc, 0x0008),
        unixFolder,
        File("top/unix/u.txt", "u"),
        Folder("top/乗x/"),       // a second byte 0x5C in code page 936 is no separator
        File("top/乗x/表.txt", "gbk"),
        File("top/乗..", "not a parent"),  // read byte by byte, the name would end in a ".." component
    };
    std::wstring dir = NewScratchFolder(L"kinds");
    std::wstring target = dir + L"\\乗";  // its last byte is 0x5C, yet it does not end in a separator
    Outcome run = Extract(PutArchive(dir, MakeZip(entries)), target);
    CHECK(run.result == 1);
    // Twelve entries, so the values are those of kValuesOf12.
    REQUIRE(entries.size() == 12);
    CHECK(run.values == kValuesOf12);

    std::wstring top = target + L"\\top";
    // Times first: reading a file may move its last-access time.
    for (const wchar_t* name : {L"empty.txt", L"empty-stored.txt", L"big.txt", L"pieces.bin", L"unix\\u.txt"}) {
        CAPTURE(testsupport::Utf8(name));
        CHECK(Attributes(top + L"\\" + name) == NormalAttributes());
        CheckTimes(top + L"\\" + name, kDosDate, kDosTime);
    }
    CheckTimes(top + L"\\stored.bin", lastDay.date, lastDay.time);
    CHECK(ReadFileBytes(top + L"\\empty.txt").empty());
    CHECK(FileExists(top + L"\\empty.txt"));
    CHECK(FileExists(top + L"\\empty-stored.txt"));
    CHECK(ReadText(top + L"\\stored.bin") == binary);
    CHECK(ReadText(top + L"\\big.txt") == big);
    CHECK(ReadText(top + L"\\pieces.bin") == std::string(2 * 16384, 'p'));
    CHECK(ReadText(top + L"\\described.txt") == "sizes follow the data");
    CHECK(FolderExists(top + L"\\unix"));
    CHECK(ReadText(top + L"\\unix\\u.txt") == "u");
    CHECK(ReadText(top + L"\\乗x\\表.txt") == "gbk");
    CHECK(ReadText(top + L"\\乗..") == "not a parent");  // Windows drops the trailing dots
    CHECK(Children(target) == std::vector<std::wstring>{L"top"});
    // Nothing is written next to the target.
    CHECK(Children(dir) == (std::vector<std::wstring>{L"fixture.zip", L"乗"}));
}

TEST_CASE("files already present are replaced whatever their attributes; other files and folders stay")
{
    std::wstring dir = NewScratchFolder(L"present");
    std::wstring top = dir + L"\\target\\top";
    REQUIRE(CreateDirectoryW((dir + L"\\target").c_str(), nullptr));
    REQUIRE(CreateDirectoryW(top.c_str(), nullptr));
    REQUIRE(CreateDirectoryW((top + L"\\extra").c_str(), nullptr));
    const struct {
        const wchar_t* name;
        DWORD attributes;
    } present[] = {{L"ro.txt", FILE_ATTRIBUTE_READONLY},
                   {L"hidden.txt", FILE_ATTRIBUTE_HIDDEN},
                   {L"system.txt", FILE_ATTRIBUTE_SYSTEM},
                   {L"all.txt", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM},
                   {L"keep.txt", FILE_ATTRIBUTE_READONLY}};
    for (const auto& p : present) {
        std::wstring path = top + L"\\" + p.name;
        REQUIRE(WriteFileBytes(path, "an older and longer content", 27));
        // Hidden and system first: Wine keeps them in an extended attribute of the Unix file, which a user other
        // than root can no longer write once the file is read-only.
        REQUIRE(SetFileAttributesW(path.c_str(), p.attributes & ~FILE_ATTRIBUTE_READONLY));
        REQUIRE(SetFileAttributesW(path.c_str(), p.attributes));
        // Confirms the attributes took hold before the extraction runs.
        REQUIRE((Attributes(path) & p.attributes) == p.attributes);
    }
    // Six entries; keep.txt is not in the archive and must stay untouched.
    Outcome run = Extract(PutArchive(dir, MakeZip({Folder("top/"), File("top/ro.txt", "new ro"),
                                                   File("top/hidden.txt", "new hidden"),
                                                   File("top/system.txt", "new system"),
                                                   File("top/all.txt", "new all"), Folder("top/extra/")})),
                          dir + L"\\target");
    CHECK(run.result == 1);
    CHECK(run.values == kValuesOf6);
    for (const wchar_t* name : {L"ro.txt", L"hidden.txt", L"system.txt", L"all.txt"}) {
        CAPTURE(testsupport::Utf8(name));
        // The expected content is "new " plus the name without ".txt": "ro.txt" expects "new ro".
        CHECK(ReadText(top + L"\\" + name) == "new " + FromWide(name).substr(0, FromWide(name).size() - 4));
        CHECK(Attributes(top + L"\\" + name) == NormalAttributes());
    }
    CHECK(ReadText(top + L"\\keep.txt") == "an older and longer content");
    // Files not in the archive keep their attributes as well as their content.
    CHECK((Attributes(top + L"\\keep.txt") & FILE_ATTRIBUTE_READONLY) != 0);
    CHECK(FolderExists(top + L"\\extra"));
}

// ---- failures before counting ---------------------------------------------------------------------------------

TEST_CASE("a missing archive writes nothing, raises nothing and says why")
{
    std::wstring dir = NewScratchFolder(L"missing");
    for (const std::wstring& archive : {dir + L"\\absent.zip", std::wstring()}) {
        Outcome run = Extract(archive, dir + L"\\target\\deeper");
        // A missing archive gives -1, unlike the later failures, which give 0.
        CHECK(run.result == -1);
        CHECK(run.values.empty());
        CHECK(run.failure.item == InstallFailure::Item::Archive);
        CHECK(run.failure.path == Narrow(archive));
        CHECK(run.failure.cause == InstallFailure::Cause::SystemError);
        // An empty archive path is reported as a missing path, a missing file as a missing file.
        CHECK(run.failure.systemError == (archive.empty() ? ERROR_PATH_NOT_FOUND : ERROR_FILE_NOT_FOUND));
        // Not even the target folder is created.
        CHECK(Children(dir).empty());
    }
}

TEST_CASE("a target folder that cannot be created fails at the first part that cannot be had")
{
    std::wstring dir = NewScratchFolder(L"notarget");
    std::wstring archive = PutArchive(dir, MakeZip({Folder("top/"), File("top/a.txt")}));
    REQUIRE(WriteFileBytes(dir + L"\\plain", "x", 1));
    wchar_t absent = 0;
    // Searches from Y down to D for a letter with no drive; bit (letter - 'A') of GetLogicalDrives
    // is set for each drive present, bit 24 for Y.
    for (wchar_t letter = L'Y'; letter >= L'D' && !absent; --letter)
        if (!(GetLogicalDrives() & (1u << (letter - L'A')))) absent = letter;
    REQUIRE(absent != 0);
    struct Case {
        std::wstring target, failsAt;
        DWORD error;  // 0: whatever the system says
    };
    // Folder failures name the part that failed with its trailing separator: the drive root
    // itself, or the plain file standing where a folder should go.
    const Case cases[] = {
        {std::wstring(1, absent) + L":\\Program Files", std::wstring(1, absent) + L":\\", 0},
        {dir + L"\\plain\\sub\\deeper", dir + L"\\plain\\", ERROR_ALREADY_EXISTS},  // a file in the way
    };
    for (const Case& c : cases) {
        CAPTURE(testsupport::Utf8(c.target));
        Outcome run = Extract(archive, c.target);
        // Failing at a folder gives 0, not -1.
        CHECK(run.result == 0);
        CHECK(run.values.empty());
        CHECK(run.failure.item == InstallFailure::Item::Folder);
        CHECK(testsupport::Utf8(ToWide(run.failure.path)) == testsupport::Utf8(c.failsAt));
        CHECK(run.failure.cause == InstallFailure::Cause::SystemError);
        CHECK(run.failure.systemError != 0u);
        if (c.error) CHECK(run.failure.systemError == c.error);
    }
    // No part of either target was left behind.
    CHECK(Children(dir) == std::vector<std::wstring>{L"fixture.zip", L"plain"});
}

TEST_CASE("an archive that fails the check or cannot be opened writes nothing")
{
    const std::vector<Entry> entries{Folder("top/"), File("top/a.txt", "aaa")};
    const std::string good = MakeZip(entries);
    // The end record starts 22 bytes before the end of the good archive.
    const size_t end = good.size() - 22;
    struct Case {
        const char* what;
        std::string bytes;
    };
    std::vector<Case> cases{
        {"a text file", "This is no ZIP archive, only a few words of plain text."},
        {"fewer than 32 bytes", good.substr(0, 31)},
        {"no local header first", good.substr(good.size() - 22)},
        {"first local header spoilt", MakeZip({Faulty(Folder("top/"), Fault::LocalSignature), File("top/a.txt")})},
        {"first entry without a name", MakeZip({File("", "x")})},
        {"no end record", good.substr(0, end)},
    };
    std::string beyond = good;
    // Overwrites the low byte of the central directory offset, so it no longer points where the
    // central records are.
    beyond[end + 16] = '\x7F';  // central directory said to start far after the end record
    cases.push_back({"central directory out of place", beyond});
    std::string counts = good;
    // Sets the low byte of "entries on this disk" to 1 while the total stays 2.
    counts[end + 8] = 1;  // entries on this disk differ from the total
    cases.push_back({"entry counts disagree", counts});
    std::string disk = good;
    // Sets the disk number of the end record to 1.
    disk[end + 4] = 1;  // another disk
    cases.push_back({"more than one disk", disk});

    for (const Case& c : cases) {
        CAPTURE(std::string(c.what));
        std::wstring dir = NewScratchFolder(L"notzip");
        const std::wstring archive = PutArchive(dir, c.bytes);
        Outcome run = Extract(archive, dir + L"\\target");
        CHECK(run.result == 0);
        CHECK(run.values.empty());
        CHECK(run.failure.item == InstallFailure::Item::Archive);
        CHECK(run.failure.path == Narrow(archive));
        CHECK(run.failure.cause == InstallFailure::Cause::DamagedArchive);
        // The archive is refused before any folder is made.
        CHECK(Children(dir) == std::vector<std::wstring>{L"fixture.zip"});
    }
}

// ---- counting ----------------------------------------------------------------------------------------------

TEST_CASE("an archive whose listed entries cannot all be read, or not by stored or deflated, writes nothing")
{
    // Four entries; only the third varies between cases.
    auto archive = [](Entry third) {
        return std::vector<Entry>{Folder("top/"), File("top/a.txt", "aaa"), third, File("top/z.txt", "zzz")};
    };
    struct Case {
        const char* what;
        std::vector<Entry> entries;
        int declared;
        bool whole;  // every listed entry can be read: the archive unpacks in full
    };
    const Case cases[] = {
        {"bzip2 at 2", archive(File("top/b.txt", "bbb", 12)), -1, false},
        {"LZMA at 2", archive(File("top/b.txt", "bbb", 14)), -1, false},
        {"bzip2 at 0", {File("top.txt", "bbb", 12), Folder("top/"), File("top/a.txt")}, -1, false},
        {"local signature", archive(Faulty(File("top/b.txt"), Fault::LocalSignature)), -1, false},
        {"local method", archive(Faulty(File("top/b.txt"), Fault::LocalMethod)), -1, false},
        {"local name length", archive(Faulty(File("top/b.txt"), Fault::LocalNameLength)), -1, false},
        {"local CRC-32", archive(Faulty(File("top/b.txt"), Fault::LocalCrc)), -1, false},
        {"local size", archive(Faulty(File("top/b.txt"), Fault::LocalSize)), -1, false},
        {"local size after data", archive(Faulty(File("top/b.txt"), Fault::LocalSize, 0x0008)), -1, true},
        {"local packed size 0xFFFFFFFF", archive(Faulty(File("top/b.txt"), Fault::LocalPackedMarker)), -1, false},
        {"local unpacked size 0xFFFFFFFF", archive(Faulty(File("top/b.txt"), Fault::LocalSizeMarker)), -1, false},
        {"local packed size 0xFFFFFFFF after data",
         archive(Faulty(File("top/b.txt"), Fault::LocalPackedMarker, 0x0008)), -1, true},
        {"end record lists more entries than there are", archive(File("top/b.txt")), 6, false},
    };
    for (const Case& c : cases) {
        CAPTURE(std::string(c.what));
        std::wstring dir = NewScratchFolder(L"count");
        std::wstring target = dir + L"\\target";
        const std::wstring path = PutArchive(dir, MakeZip(c.entries, c.declared));
        Outcome run = Extract(path, target);
        if (c.whole) {
            CHECK(run.result == 1);
            // Four entries: 0, 25, 50, 75 and the closing 100.
            CHECK(run.values == kValuesOf4);
            for (const char* name : {"top\\a.txt", "top\\b.txt", "top\\z.txt"}) CHECK(FileExists(target + L"\\" + ToWide(name)));
            continue;
        }
        // Every listed entry is checked before anything is written: no value, no target folder.
        CHECK(run.result == 0);
        CHECK(run.values.empty());
        CHECK(run.failure.item == InstallFailure::Item::Archive);
        CHECK(run.failure.path == Narrow(path));
        CHECK(run.failure.cause == InstallFailure::Cause::DamagedArchive);
        CHECK(Children(dir) == std::vector<std::wstring>{L"fixture.zip"});
    }
}

// ---- failures at an entry ---------------------------------------------------------------------------------

TEST_CASE("an entry that cannot be written ends the extraction there: said, removed, what came before kept")
{
    SandboxDrive sandbox;
    REQUIRE(sandbox.Mapped());
    testsupport::CurrentDirectory here(sandbox.Drive() + L"\\");  // a faulty absolute write would land in the sandbox
    REQUIRE(here.Ok());
    // Checked at the end: no case may reach drive C.
    const wchar_t* const outside[] = {L"C:\\evil-drive.txt", L"C:\\evil-relative.txt"};
    using Cause = InstallFailure::Cause;
    using Item = InstallFailure::Item;
    struct Case {
        const char* what;
        Entry third;
        Item item;
        Cause cause;
    };
    // 70,000 bytes span more than one 16,384-byte piece.
    const std::string big(70000, 'b');
    const std::vector<Case> cases{
        {"absolute name", File("/evil-root.txt"), Item::File, Cause::RefusedName},
        {"backslash first", File("\\evil-root.txt"), Item::File, Cause::RefusedName},
        {"drive and path", File("C:/evil-drive.txt"), Item::File, Cause::RefusedName},
        {"drive-relative", File("c:evil-relative.txt"), Item::File, Cause::RefusedName},
        {"parent first", File("../evil-parent.txt"), Item::File, Cause::RefusedName},
        {"parent below the top", File("top/../../evil-parent.txt"), Item::File, Cause::RefusedName},
        {"parent inside", File("top/sub/../evil.txt"), Item::File, Cause::RefusedName},
        {"parent as folder", Folder("top/../"), Item::Folder, Cause::RefusedName},
        {"colon after a double-byte character", File("乗:evil.txt"), Item::File, Cause::RefusedName},
        {"encrypted", Faulty(File("top/b.txt", big), Fault::None, 0x0001), Item::File, Cause::EncryptedEntry},
        {"data cannot be inflated", Faulty(File("top/b.txt", big), Fault::BadData), Item::File, Cause::DamagedData},
        {"CRC-32 does not match, deflated", Faulty(File("top/b.txt", big), Fault::BothCrc), Item::File,
         Cause::DamagedData},
        {"CRC-32 does not match, stored", Faulty(File("top/b.txt", big, 0), Fault::BothCrc), Item::File,
         Cause::DamagedData},
        {"data end short of the size, deflated", Faulty(File("top/b.txt", big), Fault::BothSize), Item::File,
         Cause::DamagedData},
    };
    int k = 0;
    for (const Case& c : cases) {
        CAPTURE(std::string(c.what));
        // Each case gets its own folder c0, c1, ... on the sandbox drive.
        std::wstring dir = sandbox.Drive() + L"\\c" + std::to_wstring(k++);
        CHECK(CreateDirectoryW(dir.c_str(), nullptr));
        std::wstring target = dir + L"\\target";
        std::vector<Entry> entries{Folder("top/"), File("top/a.txt", "aaa"), c.third, File("top/z.txt", "zzz")};
        Outcome run = Extract(PutArchive(dir, MakeZip(entries)), target);
        CHECK(run.result == 0);
        // Entries 0 and 1 were complete when the third stopped the run, so only their two values
        // came.
        CHECK(run.values == std::vector<int32_t>{0, 25});
        std::string name = c.third.name;
        std::replace(name.begin(), name.end(), '/', '\\');
        CHECK(run.failure.item == c.item);
        CHECK(run.failure.path == Narrow(target) + "\\" + name);
        CHECK(run.failure.cause == c.cause);
        // The failed file is gone; what came before it stays whole.
        CHECK(Children(dir) == (std::vector<std::wstring>{L"fixture.zip", L"target"}));
        CHECK(Children(target) == std::vector<std::wstring>{L"top"});
        CHECK(Children(target + L"\\top") == std::vector<std::wstring>{L"a.txt"});
        CHECK(ReadText(target + L"\\top\\a.txt") == "aaa");
    }
    std::vector<std::wstring> expected;
    // The names are sorted as text (c0, c1, c10, ...), just as Children sorts them.
    for (int n = 0; n < k; ++n) expected.push_back(L"c" + std::to_wstring(n));
    std::sort(expected.begin(), expected.end());
    CHECK(Children(sandbox.Folder()) == expected);
    // Nothing reached drive C, by whichever name.
    for (const wchar_t* path : outside) CHECK_FALSE(FileExists(path));
}

TEST_CASE("a file before its own folder cannot be created below a target with a drive")
{
    std::wstring dir = NewScratchFolder(L"order");
    // The file comes first, before the folders that hold it.
    std::wstring archive =
        PutArchive(dir, MakeZip({File("top/sub/a.txt", "early"), Folder("top/"), Folder("top/sub/")}));
    Outcome run = Extract(archive, dir + L"\\target");
    // Fails at the first entry, so not even the first value is raised.
    CHECK(run.result == 0);
    CHECK(run.values.empty());
    CHECK(run.failure.item == InstallFailure::Item::File);
    CHECK(run.failure.path == Narrow(dir + L"\\target\\top\\sub\\a.txt"));
    CHECK(run.failure.systemError == ERROR_PATH_NOT_FOUND);
    // The target folder itself exists, but nothing was put inside it.
    CHECK(Children(dir + L"\\target").empty());

    // A target relative to the current folder: the file makes its own folders.
    testsupport::CurrentDirectory here(dir);
    // The current folder is restored when `here` goes out of scope.
    REQUIRE(here.Ok());
    run = Extract(archive, L"relative\\target");
    // The same archive succeeds here, with one value per entry and the closing one.
    CHECK(run.result == 1);
    CHECK(run.values == kValuesOf3);
    CHECK(ReadText(dir + L"\\relative\\target\\top\\sub\\a.txt") == "early");
}

TEST_CASE("a file in use, a file where a folder goes and a folder where a file goes stop the extraction there")
{
    struct Case {
        const char* what;
        const wchar_t* inTheWay;  // below the top folder, made before the extraction
        bool folder;              // what stands there is a folder (else a file)
        bool heldOpen;            // the file is held open by another program meanwhile
        InstallFailure::Item item;
        const char* failsAt;      // below the target
        DWORD error;
    };
    // Each case blocks the extraction at a different entry, with the item and system error
    // expected there.
    const Case cases[] = {
        {"a file held open", L"in\\running.exe", false, true, InstallFailure::Item::File, "\\top\\in\\running.exe",
         ERROR_SHARING_VIOLATION},
        {"a file where the folder goes", L"in", false, false, InstallFailure::Item::Folder, "\\top\\in\\",
         ERROR_ALREADY_EXISTS},
        {"a folder where the file goes", L"a.txt", true, false, InstallFailure::Item::File, "\\top\\a.txt",
         ERROR_ACCESS_DENIED},
    };
    const std::vector<Entry> tree{Folder("top/"), File("top/a.txt", "aaa"), Folder("top/in/"),
                                  File("top/in/running.exe", "new program"), File("top/z.txt")};
    for (const Case& c : cases) {
        CAPTURE(std::string(c.what));
        std::wstring dir = NewScratchFolder(L"inway");
        std::wstring top = dir + L"\\target\\top";
        const std::wstring blocker = top + L"\\" + c.inTheWay;
        REQUIRE(CreateDirectoryW((dir + L"\\target").c_str(), nullptr));
        REQUIRE(CreateDirectoryW(top.c_str(), nullptr));
        // Creates the blocker's parent when it lies below top, e.g. top\\in for in\\running.exe.
        const size_t parent = blocker.rfind(L'\\');
        if (parent > top.size()) REQUIRE(CreateDirectoryW(blocker.substr(0, parent).c_str(), nullptr));
        if (c.folder)
            REQUIRE(CreateDirectoryW(blocker.c_str(), nullptr));
        else
            REQUIRE(WriteFileBytes(blocker, "mine", 4));
        // FILE_SHARE_READ alone: the extraction's attempt to open the file for writing meets a
        // sharing violation.
        HANDLE held = c.heldOpen ? CreateFileW(blocker.c_str(), GENERIC_READ | GENERIC_EXECUTE, FILE_SHARE_READ,
                                               nullptr, OPEN_EXISTING, 0, nullptr)
                                 : INVALID_HANDLE_VALUE;
        // Makes sure the file is held exactly when the case asks for it.
        REQUIRE((held != INVALID_HANDLE_VALUE) == c.heldOpen);
        Outcome run = Extract(PutArchive(dir, MakeZip(tree)), dir + L"\\target");
        // Released right after the run, so the checks and the next case find the file free.
        if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
        CHECK(run.result == 0);
        CHECK(run.failure.item == c.item);
        CHECK(run.failure.path == Narrow(dir + L"\\target") + c.failsAt);
        CHECK(run.failure.cause == InstallFailure::Cause::SystemError);
        CHECK(run.failure.systemError == c.error);
        // What stood in the way is as it was; nothing after it was written.
        if (c.folder)
            CHECK(FolderExists(blocker));
        else
            CHECK(ReadText(blocker) == "mine");
        // top\\z.txt comes after every blocker, so it must never be written.
        CHECK_FALSE(FileExists(top + L"\\z.txt"));
    }
}

// Only as a user without root's rights (extract_unprivileged runs it): the system refuses a folder without write
// access, and says so.
TEST_CASE("a target without write access fails at its first folder, with the system's reason" * doctest::skip())
{
    std::wstring dir = NewScratchFolder(L"readonly");
    std::wstring target = dir + L"\\target";
    REQUIRE(CreateDirectoryW(target.c_str(), nullptr));
    // chmod runs on the host, so the Unix folder really loses its write bits.
    REQUIRE(testsupport::RunHostCommand("chmod 555 '" + testsupport::UnixPathOf(target) + "'"));
    // The command may end after this program has stopped waiting for it; as root this case means nothing.
    const std::wstring probe = target + L"\\probe";
    bool refused = false;
    // Polls up to 100 times, 50 ms apart, until a write into the target is refused.
    for (int k = 0; k < 100 && !refused; ++k) {
        refused = !WriteFileBytes(probe, "x", 1);
        if (!refused) DeleteFileW(probe.c_str());
        Sleep(50);
    }
    REQUIRE(refused);
    Outcome run = Extract(PutArchive(dir, MakeZip({Folder("top/"), File("top/a.txt")})), target);
    // Gives the write bits back so later runs can clean the scratch folder.
    testsupport::RunHostCommand("chmod 755 '" + testsupport::UnixPathOf(target) + "'");
    CHECK(run.result == 0);
    CHECK(run.values.empty());
    CHECK(run.failure.item == InstallFailure::Item::Folder);
    // The failure names the first folder below the target, with its trailing separator.
    CHECK(run.failure.path == Narrow(target) + "\\top\\");
    CHECK(run.failure.systemError == ERROR_ACCESS_DENIED);
    // The target stays empty.
    CHECK(Children(target).empty());
}

// ---- the empty install directory ---------------------------------------------------------------------------

TEST_CASE("the empty target puts the tree at the root of the current drive")
{
    SandboxDrive sandbox;
    REQUIRE(sandbox.Mapped());
    // The current folder sits two levels below the drive root, so a tree found at the root cannot
    // come from the current folder.
    std::wstring work = sandbox.Drive() + L"\\work\\deeper";
    REQUIRE(CreateDirectoryW((sandbox.Drive() + L"\\work").c_str(), nullptr));
    REQUIRE(CreateDirectoryW(work.c_str(), nullptr));
    std::wstring archive = PutArchive(sandbox.Drive() + L"\\work",
                                      MakeZip({Folder("QuellorinII/"), File("QuellorinII/Vantrel2.exe", "program"),
                                               Folder("QuellorinII/Data/"), File("QuellorinII/Data/a.txt", "a")}));
    testsupport::CurrentDirectory here(work);
    REQUIRE(here.Ok());
    // An empty target: the tree goes to the root of the current drive, S:.
    Outcome run = Extract(archive, L"");
    CHECK(run.result == 1);
    CHECK(run.values == kValuesOf4);
    // Seen through the sandbox folder itself, not through the drive letter.
    CHECK(Children(sandbox.Folder()) == (std::vector<std::wstring>{L"QuellorinII", L"work"}));
    CHECK(ReadText(sandbox.Folder() + L"\\QuellorinII\\Vantrel2.exe") == "program");
    CHECK(ReadText(sandbox.Folder() + L"\\QuellorinII\\Data\\a.txt") == "a");
    // Nothing lands in the current folder itself.
    CHECK(Children(sandbox.Folder() + L"\\work\\deeper").empty());
}
