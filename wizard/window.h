#pragma once
// The installer window's own handler.

// Event 0 of 窗口, raised once after the window and its controls exist and before it is shown: gives the
// skin 窗口EX1 the built-in picture.
void OnWindowCreated();
