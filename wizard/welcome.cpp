// The welcome step: "安装盒子" stages the archive and brings up the directory step.
#include "install/paths.h"
#include "payload/payload.h"
#include "platform/files.h"
#include "platform/kit/kit.h"
#include "wizard/steps.h"

void OnInstallClicked()
{
    WriteBytesToFile(StagedArchivePath(), BuiltinArchive());

    WriteControlProperty("滑块条EX1", SliderbarExProperty::Position, 333);
    WriteControlProperty("外形框EX1", ShapeframeExProperty::Visible, 1);
    WriteControlProperty("标签EX5", LabelExProperty::Visible, 0);
    WriteControlProperty("按钮_安装", ButtonExProperty::Visible, 0);
}
