// The directory step: the path box, its folder dialog, and "下一步" into the install step.
#include "install/worker.h"
#include "platform/kit/kit.h"
#include "platform/shell.h"
#include "platform/threads.h"
#include "wizard/steps.h"

void OnBrowseClicked()
{
    WriteControlProperty("编辑框EX1", EditboxExProperty::Text, BrowseForFolder("安装目录"));
}

void OnNextClicked()
{
    WriteControlProperty("滑块条EX2", SliderbarExProperty::Position, 666);
    WriteControlProperty("外形框EX1", ShapeframeExProperty::Visible, 0);
    WriteControlProperty("外形框EX2", ShapeframeExProperty::Visible, 1);
    StartThread(ExtractThreadEntry);
}
