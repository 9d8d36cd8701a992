// The program's handlers by the names the window definition binds: the wizard's and the program's own.
#include "app/program.h"
#include "install/finish.h"
#include "install/progress.h"
#include "wizard/steps.h"
#include "wizard/window.h"

const HandlerBinding kProgramHandlers[] = {
    {"OnWindowCreated", [](int32_t) { OnWindowCreated(); }},
    {"OnCloseClicked", [](int32_t) { OnCloseClicked(); }},
    {"OnMinimizeClicked", [](int32_t) { OnMinimizeClicked(); }},
    {"OnInstallClicked", [](int32_t) { OnInstallClicked(); }},
    {"OnBrowseClicked", [](int32_t) { OnBrowseClicked(); }},
    {"OnNextClicked", [](int32_t) { OnNextClicked(); }},
    {"OnArchiveProgress", OnArchiveProgress},
    {"OnFinishClicked", [](int32_t) { OnFinishClicked(); }},
    {nullptr, nullptr},
};
