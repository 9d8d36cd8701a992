#pragma once
// What the kit's own tests may look at and do beyond the public interface: load a definition with their own
// handlers, find the live window and its controls' places, and the kit's pure helpers.
#include <windows.h>

#include <string>

#include "platform/kit/kit.h"
#include "platform/kit/window_definition.h"

// Reads a definition from bytes and binds its events to the given table (ended by {nullptr, nullptr}).
bool KitLoadDefinitionFrom(const unsigned char* bytes, size_t size, const HandlerBinding* handlers);
const WindowDefinition* KitDefinition();
HWND KitWindowHandle();
// Whether the control is shown now: its own visibility and that of its frames, in a live window.
bool KitControlShown(const Text& name);
// The control's rectangle in client pixels of the live window; false when there is no such control.
bool KitControlRect(const Text& name, RECT& rect);
HWND KitNativeEdit(const Text& name);
// Where placement state 1 puts a window of the given size on a screen of the given size.
void KitCentredPlace(int screenWidth, int screenHeight, int width, int height, int& left, int& top);
// The installed face that texts of the named face are drawn with.
std::wstring KitResolvedFaceName(const Text& face);
