#include "install/progress.h"

#include "platform/kit/kit.h"

void OnArchiveProgress(int32_t value)
{
    WriteControlProperty("进度条EX1", ProgressbarExProperty::Position, value);
}
