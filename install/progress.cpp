#include "install/progress.h"

#include "install/listing.h"
#include "install/paths.h"
#include "platform/kit/kit.h"
#include "platform/runtime.h"

namespace {

// The folders whose files the log shows, below the install directory, in the order the value 100 writes them.
// The value of 20, 40, 60 and 80 lists the first four one each.
const char* const kLogFolders[] = {
    "\\QuellorinII\\",
    "\\QuellorinII\\Data\\",
    "\\QuellorinII\\Data\\Background\\",
    "\\QuellorinII\\Data\\That\\",
    "\\QuellorinII\\Icon\\",
};
const int kLogFolderCount = 5;
const unsigned kPauseBeforeFinishStep = 2500;  // milliseconds
const int32_t kFinishStepIndicator = 997;

// The names of the files lying directly in the log folder below the install directory as its box holds it now.
FileNameList ListLogFolder(const Text& folder)
{
    FileNameList names;
    Text directory = InstallDirectory() + folder;
    ListFilesInto(directory, "*.*", names, false);
    return names;
}

// One line per name, each built with the install directory read afresh, added after the log's last character.
void AppendLogLines(const Text& folder, const FileNameList& names)
{
    const int32_t count = static_cast<int32_t>(names.size());
    for (int32_t i = 0; i < count; ++i)
        exui_charuwenben_EditboxEx("编辑框EX2", -1, InstallDirectory() + folder + names[i] + "\r\n");
}

void LogFolder(const Text& folder)
{
    AppendLogLines(folder, ListLogFolder(folder));
}

// The whole log afresh: every folder is listed before the first line is written.
void LogAllFoldersThenFinish()
{
    WriteControlProperty("编辑框EX2", EditboxExProperty::Text, Text());
    FileNameList names[kLogFolderCount];
    for (int i = 0; i < kLogFolderCount; ++i) names[i] = ListLogFolder(kLogFolders[i]);
    for (int i = 0; i < kLogFolderCount; ++i) AppendLogLines(kLogFolders[i], names[i]);

    DelayProcessingEvents(kPauseBeforeFinishStep);
    WriteControlProperty("滑块条EX3", SliderbarExProperty::Position, kFinishStepIndicator);
    WriteControlProperty("外形框EX2", ShapeframeExProperty::Visible, 0);
    WriteControlProperty("外形框EX3", ShapeframeExProperty::Visible, 1);
}

}  // namespace

void OnArchiveProgress(int32_t value)
{
    WriteControlProperty("进度条EX1", ProgressbarExProperty::Position, value);
    if (value == 20)
        LogFolder(kLogFolders[0]);
    else if (value == 40)
        LogFolder(kLogFolders[1]);
    else if (value == 60)
        LogFolder(kLogFolders[2]);
    else if (value == 80)
        LogFolder(kLogFolders[3]);
    else if (value == 100)
        LogAllFoldersThenFinish();
}
