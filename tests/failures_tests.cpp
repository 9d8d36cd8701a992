// Installations that fail, from outside with real input, the installer started from the sandbox (tests/sandbox.h):
// a full disk, a folder that cannot be written, a file in the way, the staged archive missing, and a damaged
// built-in archive (a refused name, a CRC-32 that does not match, an encrypted entry, the archive cut short).
// Each says so in a box over the window and goes back to the directory step; a retry can then succeed.
#include <doctest.h>

#include <windows.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "tests/sandbox.h"

using namespace sandboxed;
using testsupport::FilesBelow;
using testsupport::Utf8;

namespace {

const wchar_t kTitle[] = L"QuellorinII - 安装程序(Vc1.291正式版)";

// The system's own words for an error code, as the installer quotes them.
std::wstring SystemWords(DWORD code)
{
    wchar_t words[512] = {};
    FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, words, 512, nullptr);
    std::wstring text = words;
    while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' ')) text.pop_back();
    return text + L"（错误代码：" + std::to_wstring(code) + L"）";
}

const testsupport::CentralDirectory& BuiltinDirectory()
{
    static const testsupport::CentralDirectory directory = testsupport::ReadCentralDirectory(ArchiveFileBytes());
    return directory;
}

std::wstring EntryPath(const std::wstring& target, const testsupport::CentralRecord& r)
{
    std::wstring name = FromCodePage936(r.name);
    std::replace(name.begin(), name.end(), L'/', L'\\');
    return target + L"\\" + name;
}

bool EntryComplete(const std::wstring& target, const testsupport::CentralRecord& r)
{
    const std::wstring path = EntryPath(target, r);
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (r.IsFolder()) return FolderExists(path);
    return GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data) &&
           !(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && data.nFileSizeLow == r.size;
}

// How many of the archive's entries are on disk below the target, as archived, before the first that is not;
// no entry after that one is there at all.
size_t CompleteEntriesUpToTheFailure(const std::wstring& target)
{
    const std::vector<testsupport::CentralRecord>& records = BuiltinDirectory().records;
    size_t complete = 0;
    while (complete < records.size() && EntryComplete(target, records[complete])) ++complete;
    for (size_t k = complete + 1; k < records.size(); ++k) {
        CAPTURE(records[k].name);
        CHECK(GetFileAttributesW(EntryPath(target, records[k]).c_str()) == INVALID_FILE_ATTRIBUTES);
    }
    return complete;
}

// The first file entry from the 60th on: the log already holds the lines of 20 and 40 when it is reached.
size_t EntryToSpoil()
{
    const std::vector<testsupport::CentralRecord>& records = BuiltinDirectory().records;
    for (size_t k = 60; k < records.size(); ++k)
        if (!records[k].IsFolder() && records[k].size > 0) return k;
    FAIL("the archive has no file entry after its 60th");
    return 0;
}

// The files lying in the sandbox, apart from those below the target.
std::set<std::wstring> FilesOutside(const Sandbox& sandbox, const std::wstring& target)
{
    std::set<std::wstring> files;
    std::wstring folder = sandbox.Path(L"");
    folder.pop_back();  // no trailing "\\"
    for (const testsupport::FileBelow& file : FilesBelow(folder))
        if (file.path.compare(0, target.size() + 1, target + L"\\") != 0) files.insert(file.path);
    return files;
}

// A drive F: of a few megabytes: a small file system of the machine's own (only where this machine lets the tests
// mount one), linked into the prefix. Not Ok, with the reason, where it cannot be had.
class SmallDrive {
public:
    explicit SmallDrive(std::string& reason)
    {
        RunUnixCommand("mkdir -p '" + folder_ + "' && mount -t tmpfs -o size=16m tmpfs '" + folder_ + "'");
        link_.reset(new DriveLink('f', folder_));
        ok_ = link_->Ok() && WaitUntil(5000, [] {
                  ULARGE_INTEGER free, total;
                  return GetDiskFreeSpaceExW(L"F:\\", &free, &total, nullptr) && total.QuadPart <= 32u << 20;
              });
        if (!ok_) reason = "this machine does not let the tests mount a small file system (root and mount needed)";
    }
    ~SmallDrive()
    {
        link_.reset();
        RunUnixCommand("umount '" + folder_ + "'");
    }
    SmallDrive(const SmallDrive&) = delete;
    SmallDrive& operator=(const SmallDrive&) = delete;
    bool Ok() const { return ok_; }

private:
    std::string folder_ = QUELLORIN_BUILD_DIR "/small-drive";
    std::unique_ptr<DriveLink> link_;
    bool ok_ = false;
};

// A folder of the sandbox that nobody may write to, root included (the machine's immutable flag).
class LockedFolder {
public:
    LockedFolder(const Sandbox& sandbox, std::string& reason)
        : folder_(sandbox.UnixPath("locked")), path_(sandbox.Path(L"locked"))
    {
        CreateDirectoryW(path_.c_str(), nullptr);
        RunUnixCommand("chattr +i '" + folder_ + "'");
        ok_ = WaitUntil(5000, [&] { return !Writable(); });  // the command may end after the wait for it
        if (!ok_) reason = "this machine's file system does not let the tests lock a folder (chattr +i)";
    }
    // Unlocked again, or the build tree could not be deleted.
    ~LockedFolder()
    {
        RunUnixCommand("chattr -i '" + folder_ + "'");
        CHECK(WaitUntil(5000, [&] { return Writable(); }));
    }
    LockedFolder(const LockedFolder&) = delete;
    LockedFolder& operator=(const LockedFolder&) = delete;
    bool Ok() const { return ok_; }

private:
    bool Writable() const
    {
        const bool written = WriteFileBytes(path_ + L"\\probe", "x", 1);
        DeleteFileW((path_ + L"\\probe").c_str());
        return written;
    }
    std::string folder_;
    std::wstring path_;
    bool ok_ = false;
};

// What a failure looks like from outside, for one row of the table.
struct Expected {
    std::wstring typed;          // the install directory typed
    std::wstring temp;           // the installer's temporary folder; empty: the sandbox's
    const wchar_t* whatFailed = nullptr;  // the line of the box that says what failed
    std::wstring path;           // the full path the box names; empty: a file below the target, whichever it is
    DWORD error = 0;             // the system's code the box quotes, or
    const wchar_t* sentence = nullptr;  // the words it uses instead
    size_t entriesBefore = 0;   // the archive's entries complete on disk before the one that failed
    bool somethingInTheWay = false;  // what stands at the failed entry's place is not the installer's
    bool namesTheArchive = false;    // the box names the staged archive, which stays as it was
    bool retry = false;         // the fault lies outside the archive: another folder (or the fixed one) installs
    std::function<void()> fixBeforeRetry;
};

}  // namespace

TEST_CASE("a failed installation says what failed and why, keeps what was complete, and lets the user try again")
{
    using Prepare = std::function<bool(Sandbox&, Expected&, std::string& skip)>;
    struct Row {
        const char* what;
        Prepare prepare;
    };
    const size_t spoilt = EntryToSpoil();
    const testsupport::CentralRecord& victim = BuiltinDirectory().records[spoilt];
    REQUIRE(victim.name.rfind("QuellorinII/", 0) == 0);
    // The victim's headers changed as given: the installation fails at it, with the given words, its file not left.
    auto spoilEntry = [&](const wchar_t* sentence, std::function<void(Bytes&)> change) -> Prepare {
        return [&victim, spoilt, sentence, change](Sandbox& sandbox, Expected& e, std::string&) {
            sandbox.ChangeBuiltinArchive(change);
            e.typed = sandbox.Path(L"target");
            e.whatFailed = L"无法写入文件：";
            e.path = EntryPath(e.typed, victim);
            e.sentence = sentence;
            e.entriesBefore = spoilt;
            return true;
        };
    };
    std::unique_ptr<SmallDrive> smallDrive;
    std::unique_ptr<LockedFolder> locked;

    const Row rows[] = {
        {"a full disk", [&](Sandbox&, Expected& e, std::string& skip) {
             smallDrive.reset(new SmallDrive(skip));
             if (!smallDrive->Ok()) return false;
             e.typed = L"F:\\QI";
             e.whatFailed = L"无法写入文件：";
             e.error = ERROR_DISK_FULL;
             e.retry = true;
             return true;
         }},
        {"a folder that cannot be written", [&](Sandbox& sandbox, Expected& e, std::string& skip) {
             locked.reset(new LockedFolder(sandbox, skip));
             if (!locked->Ok()) return false;
             e.typed = sandbox.Path(L"locked\\QI");
             e.whatFailed = L"无法创建文件夹：";
             e.path = e.typed + L"\\";
             e.error = ERROR_ACCESS_DENIED;
             e.retry = true;
             return true;
         }},
        {"a file where the install folder must go", [&](Sandbox& sandbox, Expected& e, std::string&) {
             e.typed = sandbox.Path(L"target");
             REQUIRE(CreateDirectoryW(e.typed.c_str(), nullptr));
             REQUIRE(WriteFileBytes(e.typed + L"\\QuellorinII", "mine", 4));
             e.whatFailed = L"无法创建文件夹：";
             e.path = e.typed + L"\\QuellorinII\\";
             e.error = ERROR_ALREADY_EXISTS;
             e.somethingInTheWay = true;
             e.retry = true;
             return true;
         }},
        {"the staged archive missing: no temporary folder", [&](Sandbox& sandbox, Expected& e, std::string&) {
             e.typed = sandbox.Path(L"target");
             e.temp = sandbox.Path(L"no-temp");
             e.whatFailed = L"无法在临时文件夹中写入安装包：";
             e.path = e.temp + L"\\/Vantrel.zip";
             e.error = ERROR_PATH_NOT_FOUND;
             e.retry = true;
             // The folder is there now: the retry stages the archive afresh, without a restart.
             e.fixBeforeRetry = [path = e.temp] { CreateDirectoryW(path.c_str(), nullptr); };
             return true;
         }},
        {"a refused name", [&](Sandbox& sandbox, Expected& e, std::string&) {
             // "QuellorinII/" becomes "../../../../": four levels up from the target is the sandbox itself.
             sandbox.ChangeBuiltinArchive([&](Bytes& archive) {
                 const std::string up = "../../../../";
                 std::copy(up.begin(), up.end(), archive.begin() + victim.at + 46);
             });
             e.typed = sandbox.Path(L"a\\b\\c\\target");
             e.whatFailed = L"无法写入文件：";
             std::wstring rest = FromCodePage936(victim.name.substr(12));
             std::replace(rest.begin(), rest.end(), L'/', L'\\');
             e.path = e.typed + L"\\..\\..\\..\\..\\" + rest;
             e.sentence = L"这个文件名会指向安装目录之外";
             e.entriesBefore = spoilt;
             return true;
         }},
        {"a CRC-32 that does not match", spoilEntry(L"这个文件的数据已损坏", [&](Bytes& archive) {
             archive[victim.offset + 14] ^= 0x01;  // in the local header and in the central one
             archive[victim.at + 16] ^= 0x01;
         })},
        {"an encrypted entry", spoilEntry(L"这个文件已加密", [&](Bytes& archive) {
             archive[victim.offset + 6] |= 0x01;
             archive[victim.at + 8] |= 0x01;
         })},
        {"an archive cut short", [&](Sandbox& sandbox, Expected& e, std::string&) {
             sandbox.ChangeBuiltinArchive([](Bytes& archive) { archive.resize(archive.size() - 4096); });
             e.typed = sandbox.Path(L"target");
             e.whatFailed = L"无法读取安装包：";
             e.path = sandbox.TempFolder() + L"\\/Vantrel.zip";
             e.sentence = L"安装包已损坏";
             e.namesTheArchive = true;
             return true;
         }},
    };

    REQUIRE(BuiltinDirectory().readable);
    bool shotTaken = false;
    for (const Row& row : rows) {
        CAPTURE(std::string(row.what));
        Sandbox sandbox(L"fail");
        Expected e;
        std::string skip;
        if (!row.prepare(sandbox, e, skip)) {
            MESSAGE("skipped \"" << row.what << "\": " << skip);
            continue;
        }
        Installer installer(sandbox, e.temp);
        installer.Stage();
        const std::set<std::wstring> outsideBefore = FilesOutside(sandbox, e.typed);
        installer.TypePath(e.typed);
        installer.Click(kNextButton);
        const MessageBoxSeen seen = installer.WaitForMessageBox();
        CHECK_FALSE(installer.ShowsFinishStep());
        REQUIRE(seen.box);

        // The box over the window says that the installation did not complete, what failed and why.
        CHECK(seen.owner == installer.Window());
        CHECK(Utf8(seen.caption) == Utf8(kTitle));
        CHECK(seen.text.rfind(L"安装未能完成。", 0) == 0);
        CHECK(seen.text.find(std::wstring(e.whatFailed) + L"\r\n") != std::wstring::npos);
        const std::wstring path = PathNamedIn(seen.text);
        if (e.path.empty())
            CHECK(Utf8(path).rfind(Utf8(e.typed + L"\\QuellorinII\\"), 0) == 0);
        else
            CHECK(Utf8(path) == Utf8(e.path));
        if (e.error) CHECK(Utf8(seen.text).find(Utf8(SystemWords(e.error))) != std::string::npos);
        if (e.sentence) CHECK(Utf8(seen.text).find(Utf8(e.sentence)) != std::string::npos);
        MESSAGE(Utf8(seen.text));
        if (!shotTaken) {  // the window with the box over it, as the user sees it
            RECT window, box, both;
            GetWindowRect(installer.Window(), &window);
            GetWindowRect(seen.box, &box);
            UnionRect(&both, &window, &box);
            Sleep(300);
            TakeScreenshot(both, WinPath(QUELLORIN_BUILD_DIR "/failure-box.png"));
            shotTaken = true;
        }

        // OK: back on the directory step with the path as typed; the install step behind it is empty again.
        installer.PressOk(seen);
        REQUIRE(WaitUntil(kWait, [&] { return installer.Shows(installer.PathBox()); }));
        CHECK(Utf8(TextOf(installer.PathBox())) == Utf8(e.typed));
        CHECK_FALSE(installer.Shows(installer.InstallLog()));
        CHECK(TextOf(installer.InstallLog()).empty());
        CHECK_FALSE(installer.ShowsFinishStep());

        // What was complete stays; the failed file is gone, and nothing came after it or outside the target.
        const size_t complete = CompleteEntriesUpToTheFailure(e.typed);
        if (e.path.empty()) {
            REQUIRE(complete < BuiltinDirectory().records.size());
            CHECK(Utf8(EntryPath(e.typed, BuiltinDirectory().records[complete])) == Utf8(path));
            MESSAGE(complete << " entries were complete when the disk was full");
        } else {
            CHECK(complete == e.entriesBefore);
        }
        if (!e.somethingInTheWay && !e.namesTheArchive)
            CHECK(GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES);
        if (complete == 0 && !e.somethingInTheWay) CHECK_FALSE(FolderExists(e.typed));
        CHECK(FilesOutside(sandbox, e.typed) == outsideBefore);

        if (e.retry) {
            if (e.fixBeforeRetry) e.fixBeforeRetry();
            const std::wstring good = sandbox.Path(L"retry");
            installer.TypePath(good);
            installer.InstallUpToFinishStep();
            CHECK(TreeComplete(good));
        }
        // "X" ends the installer with 0 whichever step it is on.
        installer.Click({547, 24});
        CHECK(installer.Process().WaitExitCode(kWait) == 0);
        smallDrive.reset();
        locked.reset();
    }
}
