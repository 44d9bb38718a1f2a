#pragma once

// The drawing device that the engraver draws through: lines, polygons, rectangles, symbols and
// texts in page units (y grows downward), single precision. The base keeps the state that every
// device shares (scale, origin, text alignment, pen, brush, text colours, size) and tells the
// device of each change through its Do… operations; a device adds the origin to what it draws.
#include <cstdint>

// A font made by a device; only that device knows what it holds.
struct GFontInfos;

// Text alignment flags.
inline constexpr unsigned kVGAlignBase = 1;
inline constexpr unsigned kVGAlignBottom = 2;
inline constexpr unsigned kVGAlignTop = 4;
inline constexpr unsigned kVGAlignCenter = 8;
inline constexpr unsigned kVGAlignLeft = 16;
inline constexpr unsigned kVGAlignRight = 32;

// A colour, 0 to 255 each.
struct VGColor {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    uint8_t alpha = 255;
};

// Handles of bitmaps and native contexts, which no device of this engraver supports.
using VGBitmapHandle = void*;
using VGNativeContext = void*;

class VGDevice {
public:
    VGDevice(int width, int height);
    virtual ~VGDevice() = default;
    VGDevice(const VGDevice&) = delete;
    VGDevice& operator=(const VGDevice&) = delete;

    // Fonts.
    virtual const GFontInfos* CreateLFont(const char* face, float size, int weight, bool italic,
                                          bool underline) = 0;
    virtual const GFontInfos* SelectFont(const GFontInfos* font) = 0;
    virtual void DeleteFont(const GFontInfos* font) = 0;

    // Bitmaps and memory contexts.
    virtual VGBitmapHandle LoadBitMap(const char* name) = 0;
    virtual VGBitmapHandle SelectBitMap(VGBitmapHandle bitmap) = 0;
    virtual VGDevice* CreateMemoryDC(int width, int height) = 0;
    virtual bool GetBitMapInfos(VGBitmapHandle bitmap, int* width, int* height) = 0;
    virtual bool MakePixMap(VGBitmapHandle bitmap, int width, int height) = 0;
    virtual bool DrawBitMap(VGBitmapHandle bitmap, float x, float y, float width, float height) = 0;
    virtual void DeleteBitMap(VGBitmapHandle bitmap) = 0;
    virtual void Attach(VGNativeContext context) = 0;
    virtual void Detach() = 0;
    virtual void DeleteDC() = 0;
    virtual int DoSaveDC() = 0;
    virtual void DoRestoreDC(int saved) = 0;

    // The state's notices.
    virtual void DoEndDraw() = 0;
    virtual void DoSetScale(float x, float y) = 0;
    virtual void DoSetOrigin(float x, float y) = 0;
    virtual void DoSetTextAlign(unsigned flags) = 0;

    virtual bool IsValid() const = 0;
    virtual bool AllowNonProportional() const = 0;

    // Drawing.
    virtual void MoveTo(float x, float y) = 0;
    virtual void LineTo(float x, float y) = 0;
    virtual void Polygon(const float* xs, const float* ys, int count) = 0;
    virtual void Rectangle(float left, float top, float right, float bottom) = 0;
    virtual void Arc(float left, float top, float right, float bottom, float startX, float startY,
                     float endX, float endY) = 0;
    virtual void DrawSymbol(float x, float y, unsigned int symbol) = 0;
    virtual void GetSymbolExtent(unsigned int symbol, float* width, float* height) const = 0;
    virtual void GetScreenSymbolExtent(unsigned int symbol, float* width, float* height,
                                       const GFontInfos* font) const = 0;
    virtual void PrintAt(float x, float y, const char* text, int length) = 0;
    virtual void GetTextExtent(const char* text, int length, float* width, float* height) const = 0;
    virtual void GetScreenTextExtent(const char* text, int length, float* width, float* height,
                                     const GFontInfos* font) const = 0;
    virtual bool DoBeginDraw() = 0;

    // The base's own operations.
    virtual void Line(float x1, float y1, float x2, float y2);
    virtual void Frame(float left, float top, float right, float bottom);
    virtual void NotifySize(int width, int height);
    virtual VGNativeContext NativeDC() const { return nullptr; }
    virtual void DoSelectPen(const VGColor& color, float width);
    virtual void DoSelectBrush(const VGColor& color);
    virtual void DoSetTextColor(const VGColor& color);
    virtual void DoSetTextBackgroundColor(const VGColor& color);

    // A drawing: BeginDraw answers DoBeginDraw; EndDraw calls DoEndDraw.
    bool BeginDraw() { return DoBeginDraw(); }
    void EndDraw() { DoEndDraw(); }

    void SetScale(float x, float y);
    float GetXScale() const { return fXScale; }
    float GetYScale() const { return fYScale; }
    void SetOrigin(float x, float y);
    void OffsetOrigin(float dx, float dy);
    float GetXOrigin() const { return fXOrigin; }
    float GetYOrigin() const { return fYOrigin; }
    void SetTextAlign(unsigned flags);
    unsigned GetTextAlign() const { return fTextAlign; }
    void SelectPen(const VGColor& color, float width);
    void SelectBrush(const VGColor& color);
    void SetTextColor(const VGColor& color);
    void SetTextBackgroundColor(const VGColor& color);
    const VGColor& GetPenColor() const { return fPenColor; }
    float GetPenWidth() const { return fPenWidth; }
    int GetWidth() const { return fWidth; }
    int GetHeight() const { return fHeight; }

    // A number no other device of the process has had, so that what the engraver keeps per
    // device is never taken for another device made later at the same address.
    uint64_t GetSerial() const { return fSerial; }

private:
    float fXScale = 1.0f;
    float fYScale = 1.0f;
    float fXOrigin = 0.0f;
    float fYOrigin = 0.0f;
    unsigned fTextAlign = kVGAlignBase | kVGAlignLeft;
    VGColor fPenColor;
    float fPenWidth = 1.0f;
    VGColor fBrushColor;
    VGColor fTextColor;
    VGColor fTextBackgroundColor{255, 255, 255, 0};
    int fWidth;
    int fHeight;
    uint64_t fSerial;
};
