/*
 * Turns an InstallFailure into the user's message and restores the directory step after it: Fails
 * records what went wrong, InstallFailureMessage joins WhatFailed, the path and Why, and
 * OnInstallFailed shows that text before resetting the install step's controls.
 */
#include "install/failure.h"

#include <string>

#include "platform/kit/kit.h"
#include "platform/runtime.h"

namespace {

const int32_t kDirectoryStepIndicator = 333;

Text WhatFailed(InstallFailure::Item item)
{
    // Each item gives the line that stands before the path; an item outside these four yields
    // empty text.
    switch (item) {
    case InstallFailure::Item::StagedArchive: return "无法在临时文件夹中写入安装包：";
    case InstallFailure::Item::Archive: return "无法读取安装包：";
    case InstallFailure::Item::Folder: return "无法创建文件夹：";
    case InstallFailure::Item::File: return "无法写入文件：";
    }
    return Text();
}

Text Why(const InstallFailure& failure)
{
    switch (failure.cause) {
    case InstallFailure::Cause::SystemError:
        // A system error appears twice: in the system's own words, and as its decimal code in
        // brackets.
        return SystemErrorText(failure.systemError) + "（错误代码：" + std::to_string(failure.systemError) + "）";
    case InstallFailure::Cause::NotTheBuiltinArchive: return "临时文件夹中的安装包与本安装程序所带的不一致。";
    case InstallFailure::Cause::DamagedArchive: return "安装包已损坏，其中的文件无法全部读出。";
    case InstallFailure::Cause::RefusedName: return "安装包中的这个文件名会指向安装目录之外，已拒绝写入。";
    case InstallFailure::Cause::EncryptedEntry: return "安装包中的这个文件已加密，无法解压。";
    case InstallFailure::Cause::DamagedData: return "安装包中这个文件的数据已损坏，解压结果与其校验值不符。";
    }
    return Text();
}

}  // namespace

bool Fails(InstallFailure& failure, InstallFailure::Item item, const Text& path, InstallFailure::Cause cause,
           uint32_t systemError)
{
    // Every field is overwritten, so the last failure recorded wins.
    failure = InstallFailure{item, path, cause, systemError};
    return false;
}

Text InstallFailureMessage(const InstallFailure& failure)
{
    return "安装未能完成。\r\n\r\n" + WhatFailed(failure.item) + "\r\n" + failure.path + "\r\n\r\n" + Why(failure) +
           "\r\n\r\n请排除上述问题或更改安装目录，然后再点击“下一步”。";
}

void OnInstallFailed(const InstallFailure& failure)
{
    // The caption is read at the moment of failure from the label the window shows.
    const Text title = ReadControlProperty("标签EX4", LabelExProperty::Text).text;
    ShowErrorBox("窗口", InstallFailureMessage(failure), title);

    WriteControlProperty("进度条EX1", ProgressbarExProperty::Position, 0);
    WriteControlProperty("编辑框EX2", EditboxExProperty::Text, Text());
    WriteControlProperty("滑块条EX1", SliderbarExProperty::Position, kDirectoryStepIndicator);
    WriteControlProperty("外形框EX2", ShapeframeExProperty::Visible, 0);
    WriteControlProperty("外形框EX1", ShapeframeExProperty::Visible, 1);
}
