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

// Where the kit's part of the start-up goes, in milliseconds, from the kit's start to the end of the window's
// first paint; benchmarks print them. Fonts made during the first paint count in both fonts and firstPaint.
struct KitStartFigures {
    double graphics = 0;       // starting GDI+
    double skinDecode = 0;     // the skin picture's bytes to pixels
    double skinScale = 0;      // those pixels to the face's size
    double fonts = 0;          // choosing the faces and making the fonts
    double firstPaint = 0;     // the first WM_PAINT
    double firstPaintEnd = 0;  // when it returned, in seconds of the performance counter; 0 until then
};
const KitStartFigures& KitStartTimes();
