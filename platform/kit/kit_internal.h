#pragma once
// Inside the control kit: the live window and its controls, shared by the kit's own files. Only
// platform/kit/*.cpp include this; tests reach the kit through kit.h and kit_test_hooks.h.
#include <windows.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/kit/kit.h"
#include "platform/kit/kit_test_hooks.h"
#include "platform/kit/window_definition.h"

namespace Gdiplus {
class Bitmap;
class Font;
class FontFamily;
}  // namespace Gdiplus

namespace kit {

struct BitmapDeleter {
    void operator()(Gdiplus::Bitmap* bitmap) const;
};
using CachedPicture = std::unique_ptr<Gdiplus::Bitmap, BitmapDeleter>;

struct Control {
    const ControlRecord* record = nullptr;  // the definition's record (name, class, events)
    ControlClass kind = ControlClass::Zip;
    Control* parent = nullptr;  // nullptr: lies directly on the window
    std::vector<Control*> children;

    int32_t left = 0, top = 0, width = 0, height = 0;  // relative to the parent
    Text tag;
    bool disabled = false;
    int32_t mousePointer = 0;
    std::vector<SettingValue> settings;  // own settings, at OwnSettingIndex(number)

    // Native edit box (EditboxEx only).
    HWND edit = nullptr;
    HBRUSH editBrush = nullptr;  // the pre-rendered background under the edit
    bool editBrushStale = true;
    HFONT editFont = nullptr;
    int editLineHeight = 16;
    bool scrollDragging = false;
    int scrollDragOffset = 0;

    // A label's text with its halo, made once for its size.
    CachedPicture cache;
    int cacheWidth = 0, cacheHeight = 0;
    // The skin picture scaled to the face (WindowEx): opaque 32-bit pixels, top row first.
    std::vector<uint32_t> face;
    int faceWidth = 0, faceHeight = 0;

    const Text& Name() const { return record->name; }
    SettingValue* Setting(int number);
    const SettingValue* Setting(int number) const;
    int32_t Number(int number) const;
    bool OwnVisible() const;
};

struct WindowInstance {
    HWND hwnd = nullptr;
    const ControlRecord* record = nullptr;  // the window's record
    std::vector<SettingValue> settings;     // the window's own settings (WindowProperty)
    std::vector<std::unique_ptr<Control>> controls;  // definition order
    std::vector<Control*> roots;                     // controls lying directly on the window

    // Back buffer: a top-down 32-bit DIB that always holds the whole face, except for the dirty rectangle,
    // which the next paint renders before it copies anything to the screen.
    HDC bufferDc = nullptr;
    HBITMAP bufferBitmap = nullptr;
    HGDIOBJ bufferOld = nullptr;
    void* bufferBits = nullptr;
    int bufferWidth = 0, bufferHeight = 0;
    RECT dirty = {0, 0, 0, 0};
    // Frame pacing: what changed within a frame interval of the last paint waits here for the paint timer.
    DWORD lastPaintTick = 0;
    bool paintTimerSet = false;
    RECT deferred = {0, 0, 0, 0};

    Control* hover = nullptr;
    Control* pressed = nullptr;
    bool tracking = false;  // TrackMouseEvent is on
    bool forwardingWheel = false;  // a wheel message is on its way to an edit box, which may hand it back
    bool coversScreen = false;  // placement 3 applied by moving and sizing
    RECT normalRect = {0, 0, 0, 0};

    Control* Find(const Text& name) const;
};

struct KitState {
    bool started = false;
    ULONG_PTR gdiplusToken = 0;
    bool loaded = false;
    WindowDefinition definition;
    std::map<std::pair<Text, int>, EventHandler> handlers;  // (control name, event) -> handler
    std::unique_ptr<WindowInstance> window;
    std::vector<std::unique_ptr<WindowInstance>> retired;  // destroyed windows, freed at a safe time
};

KitState& State();

// ---- kit.cpp: the start-up figures (kit_test_hooks.h) ----------------------------------------------------------
KitStartFigures& StartFigures();
double SecondsNow();  // the performance counter, in seconds
// Adds the time of its scope to one of the start-up figures while the first paint is still to come; after it,
// the clock is not read at all.
class StartClock {
public:
    explicit StartClock(double KitStartFigures::*figure);
    ~StartClock();
    StartClock(const StartClock&) = delete;
    StartClock& operator=(const StartClock&) = delete;

private:
    double KitStartFigures::*figure_;
    double start_ = 0;  // 0: not measuring
};

// ---- kit.cpp: the live window and its controls -------------------------------------------------------------
// The window while it exists on the screen, or nullptr (none made yet, or destroyed).
WindowInstance* LiveWindow();
WindowInstance* InstanceOf(HWND hwnd);
bool IsShown(const Control* control);  // its own visibility and that of every frame above it
RECT ControlRect(const Control* control);  // in client pixels
bool TakesMouse(const Control* control);
EventHandler HandlerOf(const Text& control, int event);
bool HasPosition(const Control& control);  // a bar or a slider
void ClampPosition(Control& control);      // its position into its range

// ---- window_proc.cpp: the window, its messages and mouse input ------------------------------------------------
bool RegisterWindowClass();
void UnregisterWindowClass();
HWND CreateInstanceWindow(WindowInstance& instance, const RECT& place);
// The control under a client point that takes the mouse (topmost first), or nullptr.
Control* HitTest(WindowInstance& instance, POINT point);

// ---- placement.cpp -------------------------------------------------------------------------------------------
void ApplyPlacement(WindowInstance& instance, int32_t state);
void CentredPlace(int screenWidth, int screenHeight, int width, int height, int& left, int& top);

// ---- edit_box.cpp: native edit boxes and their scroll strips ----------------------------------------------------
bool CreateNativeEdit(WindowInstance& instance, Control& control);
void LayoutNativeEdit(WindowInstance& instance, Control& control);
void SyncNativeVisibility(WindowInstance& instance);
Control* EditControlOf(WindowInstance& instance, HWND edit);
// Redraws an edit box whose content moved: scrolling moves pixels, background included.
void EditScrolled(HWND edit);
// The scroll strip of a multi-line box with a vertical scroll bar, in client pixels: the track along the
// box's right edge and the thumb placed from the edit's first visible line. Drawing and the mouse both use
// it, so what is drawn is what can be grabbed.
struct ScrollStrip {
    RECT track = {0, 0, 0, 0};  // empty when the box has no strip
    RECT thumb = {0, 0, 0, 0};  // set when scrollable
    int lines = 0, visible = 0, first = 0;
    bool scrollable = false;  // more lines than the box shows
};
ScrollStrip ScrollStripOf(const Control* edit);
// Scrolls the box so the thumb follows the pointer's height, kept where it was grabbed.
void DragStripTo(Control* edit, int y);

// ---- drawing: back_buffer.cpp, paint_text.cpp, paint_pictures.cpp, materials.cpp ---------------------------
bool StartGraphics();
void StopGraphics();
// Marks the rectangle for the next paint. The screen is repainted at most once a frame interval: a change
// that comes sooner after the last paint is shown by the paint timer (ShowDeferred) at the interval's end.
void Invalidate(WindowInstance& instance, const RECT& rect);
constexpr UINT_PTR kPaintTimer = 1;
constexpr DWORD kFrameInterval = 30;  // milliseconds
void ShowDeferred(WindowInstance& instance);  // the paint timer's work
void InvalidateControl(WindowInstance& instance, Control* control);  // with its children
void InvalidateAll(WindowInstance& instance);
bool EnsureBackBuffer(WindowInstance& instance);
void RenderDirty(WindowInstance& instance);  // brings the back buffer up to date
void PaintWindow(WindowInstance& instance, HDC dc, const RECT& area);
HBRUSH EditBackgroundBrush(WindowInstance& instance, Control& edit);
void DropTextCache(Control& control);
void ReleaseInstanceResources(WindowInstance& instance);
bool SetSkinImage(WindowInstance& instance, Control& skin, const unsigned char* bytes, size_t size);
HFONT CreateEditFont(const FontSpec& spec);
std::wstring ResolvedFaceName(const Text& face);
bool IsKnownMaterial(ControlClass kind, const Text& material);

}  // namespace kit
