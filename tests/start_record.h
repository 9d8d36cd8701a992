#pragma once
// Watching what gets started: the recording program tests/programs/record_start.cpp appends a line for every
// start to a file, and the shell can be told to start it for a scheme of addresses.
#include <windows.h>

#include <string>
#include <vector>

namespace testsupport {

// One start of the recording program: its current directory and its command line split as a C program does.
struct RecordedStart {
    std::wstring folder;
    std::wstring commandLine;
    std::vector<std::wstring> arguments;  // arguments[0] is the program
};

// The record file of this scope, named to the recording program (and to every program this one starts)
// through the environment; it starts empty.
class StartRecord {
public:
    explicit StartRecord(const std::wstring& label);
    ~StartRecord();
    StartRecord(const StartRecord&) = delete;
    StartRecord& operator=(const StartRecord&) = delete;

    std::vector<RecordedStart> Starts() const;
    // Waits, within the time, until at least `count` starts are recorded.
    std::vector<RecordedStart> WaitForStarts(size_t count, DWORD milliseconds) const;

private:
    std::wstring path_;
};

// The recording program's path.
std::wstring RecordingProgram();

// For the scope, the shell's "open" of addresses of this scheme starts the recording program with the
// address as its one argument; what was registered before comes back after.
class SchemeOpensRecorder {
public:
    explicit SchemeOpensRecorder(const std::wstring& scheme);
    ~SchemeOpensRecorder();
    SchemeOpensRecorder(const SchemeOpensRecorder&) = delete;
    SchemeOpensRecorder& operator=(const SchemeOpensRecorder&) = delete;
    bool Ok() const { return ok_; }

private:
    std::wstring key_;
    std::wstring previous_;
    bool hadPrevious_ = false;
    bool ok_ = false;
};

// The scheme of an address ("https" of "https://www.example.com").
std::wstring SchemeOf(const std::wstring& address);

// The installed program's own record of its start (the stand-in Vantrel2.exe writes it when QUELLORIN_PROBE
// names a file): its current folder and its command line.
struct ProgramStart {
    bool recorded = false;
    std::wstring folder, commandLine;
};

// For the scope QUELLORIN_PROBE names the file, for the programs started from now on.
class ProgramProbe {
public:
    explicit ProgramProbe(const std::wstring& file);
    ~ProgramProbe();
    ProgramProbe(const ProgramProbe&) = delete;
    ProgramProbe& operator=(const ProgramProbe&) = delete;
    ProgramStart Start() const;

private:
    std::wstring file_;
};

// The installed program's window once it shows (the stand-in's window class), or nullptr.
HWND InstalledProgramWindow();
// Ends a started installed program through its window and waits, within a limit, until it is gone.
void CloseInstalledProgram();

}  // namespace testsupport
