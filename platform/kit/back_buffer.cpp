// The back buffer: one top-down 32-bit DIB holding the whole face, the dirty rectangle that the next paint
// renders (base, then the controls in z-order), and the pre-rendered backgrounds of the native edit boxes.
// Also GDI+'s start and stop.
#include <algorithm>

#include "platform/kit/paint_tools.h"

namespace kit {

namespace {

using namespace Gdiplus;

bool g_graphicsStarted = false;

bool Touches(const Control& control, const RECT& area)
{
    RECT r = PaintExtent(control);
    RECT overlap;
    return IntersectRect(&overlap, &r, &area) != FALSE;
}

void PaintTree(PaintContext& c, const std::vector<Control*>& list, const RECT& area)
{
    for (Control* control : list) {
        if (!control->OwnVisible()) continue;  // a hidden frame hides its children with it
        if (Touches(*control, area)) PaintControl(c, *control);
        PaintTree(c, control->children, area);
    }
}

void RenderRect(WindowInstance& instance, RECT area)
{
    RECT all = {0, 0, instance.bufferWidth, instance.bufferHeight};
    if (!IntersectRect(&area, &area, &all)) return;
    PaintBase(instance, area);
    Bitmap surface(instance.bufferWidth, instance.bufferHeight, instance.bufferWidth * 4, PixelFormat32bppPARGB,
                   static_cast<BYTE*>(instance.bufferBits));
    Graphics g(&surface);
    g.SetClip(Rect(area.left, area.top, area.right - area.left, area.bottom - area.top));
    g.SetSmoothingMode(SmoothingModeAntiAlias);
    g.SetPixelOffsetMode(PixelOffsetModeHalf);
    g.SetTextRenderingHint(TextRenderingHintAntiAliasGridFit);
    g.SetInterpolationMode(InterpolationModeHighQualityBilinear);
    PaintContext context{instance, g};
    PaintTree(context, instance.roots, area);
    g.Flush(FlushIntentionSync);
}

RECT EditChildRect(const WindowInstance& instance, const Control& control)
{
    RECT r;
    GetWindowRect(control.edit, &r);
    MapWindowPoints(nullptr, instance.hwnd, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

void FreeBackBuffer(WindowInstance& instance)
{
    if (instance.bufferDc) {
        SelectObject(instance.bufferDc, instance.bufferOld);
        DeleteDC(instance.bufferDc);
    }
    if (instance.bufferBitmap) DeleteObject(instance.bufferBitmap);
    instance.bufferDc = nullptr;
    instance.bufferBitmap = nullptr;
    instance.bufferOld = nullptr;
    instance.bufferBits = nullptr;
    instance.bufferWidth = instance.bufferHeight = 0;
}

}  // namespace

void BitmapDeleter::operator()(Gdiplus::Bitmap* bitmap) const
{
    delete bitmap;
}

bool StartGraphics()
{
    if (g_graphicsStarted) return true;
    StartClock clock(&KitStartFigures::graphics);
    GdiplusStartupInput input;
    if (GdiplusStartup(&State().gdiplusToken, &input, nullptr) != Ok) return false;
    StartTextResources();
    g_graphicsStarted = true;
    return true;
}

void StopGraphics()
{
    if (!g_graphicsStarted) return;
    ReleaseTextResources();
    ReleasePictureResources();
    g_graphicsStarted = false;
    GdiplusShutdown(State().gdiplusToken);
    State().gdiplusToken = 0;
}

void Invalidate(WindowInstance& instance, const RECT& rect)
{
    RECT all = {0, 0, instance.bufferWidth, instance.bufferHeight};
    RECT r;
    if (!IntersectRect(&r, &rect, &all)) return;
    UnionRect(&instance.dirty, &instance.dirty, &r);
    if (!instance.hwnd) return;
    // Values that follow each other quickly (the progress of an extraction) are painted together: the UI
    // thread then spends its time answering the worker rather than painting every step of the bar.
    const DWORD sinceLastPaint = GetTickCount() - instance.lastPaintTick;
    if (instance.paintTimerSet || sinceLastPaint < kFrameInterval) {
        UnionRect(&instance.deferred, &instance.deferred, &r);
        if (!instance.paintTimerSet)
            instance.paintTimerSet = SetTimer(instance.hwnd, kPaintTimer, kFrameInterval - sinceLastPaint, nullptr) != 0;
        if (instance.paintTimerSet) return;
    }
    InvalidateRect(instance.hwnd, &r, FALSE);
}

void ShowDeferred(WindowInstance& instance)
{
    KillTimer(instance.hwnd, kPaintTimer);
    instance.paintTimerSet = false;
    if (!IsRectEmpty(&instance.deferred)) InvalidateRect(instance.hwnd, &instance.deferred, FALSE);
    instance.deferred = {0, 0, 0, 0};
}

void InvalidateControl(WindowInstance& instance, Control* control)
{
    if (control->kind == ControlClass::WindowEx) {  // the skin is the whole face
        InvalidateAll(instance);
        return;
    }
    Invalidate(instance, PaintExtent(*control));
    for (Control* child : control->children) InvalidateControl(instance, child);
}

void InvalidateAll(WindowInstance& instance)
{
    RECT all = {0, 0, instance.bufferWidth, instance.bufferHeight};
    Invalidate(instance, all);
}

bool EnsureBackBuffer(WindowInstance& instance)
{
    RECT client;
    GetClientRect(instance.hwnd, &client);
    int width = std::max(1, static_cast<int>(client.right)), height = std::max(1, static_cast<int>(client.bottom));
    if (instance.bufferDc && width == instance.bufferWidth && height == instance.bufferHeight) return true;
    FreeBackBuffer(instance);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    HDC screen = GetDC(nullptr);
    instance.bufferBitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &instance.bufferBits, nullptr, 0);
    instance.bufferDc = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    if (!instance.bufferBitmap || !instance.bufferDc || !instance.bufferBits) {
        FreeBackBuffer(instance);
        return false;
    }
    instance.bufferOld = SelectObject(instance.bufferDc, instance.bufferBitmap);
    instance.bufferWidth = width;
    instance.bufferHeight = height;
    // A skin cached for another size is scaled again from its picture bytes.
    for (const std::unique_ptr<Control>& control : instance.controls) {
        if (control->kind != ControlClass::WindowEx || control->face.empty()) continue;
        if (control->faceWidth == width && control->faceHeight == height) continue;
        const Text& bytes = control->Setting(WindowExProperty::SkinImage)->text;
        SetSkinImage(instance, *control, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    }
    instance.dirty = {0, 0, 0, 0};
    InvalidateAll(instance);
    return true;
}

void RenderDirty(WindowInstance& instance)
{
    if (IsRectEmpty(&instance.dirty) || !instance.bufferBits) return;
    RECT area = instance.dirty;
    instance.dirty = {0, 0, 0, 0};
    RenderRect(instance, area);
    // Edit boxes whose background changed take a new brush and draw again.
    for (const std::unique_ptr<Control>& control : instance.controls) {
        if (!control->edit) continue;
        RECT child = EditChildRect(instance, *control), overlap;
        if (!IntersectRect(&overlap, &child, &area)) continue;
        control->editBrushStale = true;
        if (IsWindowVisible(control->edit)) InvalidateRect(control->edit, nullptr, TRUE);
    }
}

void PaintWindow(WindowInstance& instance, HDC dc, const RECT& area)
{
    if (!EnsureBackBuffer(instance)) return;
    RenderDirty(instance);
    BitBlt(dc, area.left, area.top, area.right - area.left, area.bottom - area.top, instance.bufferDc, area.left,
           area.top, SRCCOPY);
}

HBRUSH EditBackgroundBrush(WindowInstance& instance, Control& edit)
{
    if (!EnsureBackBuffer(instance)) return static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    RenderDirty(instance);
    if (edit.editBrush && !edit.editBrushStale) return edit.editBrush;
    RECT r = EditChildRect(instance, edit);
    int w = std::max(1, static_cast<int>(r.right - r.left)), h = std::max(1, static_cast<int>(r.bottom - r.top));
    HDC dc = CreateCompatibleDC(instance.bufferDc);
    HBITMAP bitmap = CreateCompatibleBitmap(instance.bufferDc, w, h);
    HGDIOBJ old = SelectObject(dc, bitmap);
    BitBlt(dc, 0, 0, w, h, instance.bufferDc, r.left, r.top, SRCCOPY);
    SelectObject(dc, old);
    DeleteDC(dc);
    if (edit.editBrush) DeleteObject(edit.editBrush);
    edit.editBrush = CreatePatternBrush(bitmap);
    DeleteObject(bitmap);
    edit.editBrushStale = false;
    return edit.editBrush ? edit.editBrush : static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
}

void DropTextCache(Control& control)
{
    if (control.kind == ControlClass::LabelEx) control.cache.reset();
}

void ReleaseInstanceResources(WindowInstance& instance)
{
    for (const std::unique_ptr<Control>& control : instance.controls) {
        if (control->editBrush) DeleteObject(control->editBrush);
        if (control->editFont) DeleteObject(control->editFont);
        control->editBrush = nullptr;
        control->editFont = nullptr;
        control->edit = nullptr;
        control->cache.reset();
        control->face = std::vector<uint32_t>();
    }
    FreeBackBuffer(instance);
}

}  // namespace kit
