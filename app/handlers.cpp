// The program's handlers by the names the window definition binds: the wizard's and the program's own.
#include "app/program.h"
#include "wizard/window.h"

const HandlerBinding kProgramHandlers[] = {
    {"OnWindowCreated", [](int32_t) { OnWindowCreated(); }},
    {"OnCloseClicked", [](int32_t) { OnCloseClicked(); }},
    {"OnMinimizeClicked", [](int32_t) { OnMinimizeClicked(); }},
    {nullptr, nullptr},
};
