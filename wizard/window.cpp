/*
 * Gives the window's skin control the built-in picture once the window is created.
 */
#include "wizard/window.h"

#include "payload/payload.h"
#include "platform/kit/kit.h"

void OnWindowCreated()
{
    WriteControlProperty("窗口EX1", WindowExProperty::SkinImage, SkinPicture());
}
