#pragma once
// The finish step's "完成": the finishing actions the user left chosen, then the end of the installer.
#include "platform/text.h"

// The maker's web page (scheme and host only), a setting of the build: QUELLORIN_MAKER_PAGE_ADDRESS.
Text MakerPageAddress();

// "完成" (按钮_下一步1, click). Each check box is read just before its action, in this order: the program's
// desktop shortcut (选择框EX2), the maker's page (选择框EX4), the installed program started (选择框EX5), the
// packet-capture tool written beside it with its own desktop shortcut (选择框EX21). No result is examined, so
// a failed action never holds up the next; then the process ends with 0. Never returns.
[[noreturn]] void OnFinishClicked();
