#pragma once

#include <vector>

#include "graphics/paths/ZGPath.h"
#include "graphics/text/ZGFont.h"
#include "kernel/containers/ZTArray.h"
#include "kernel/text/ZKString.h"
#include "plugins/notation/engraver/VGDevice.h"

// A font made by CGuidoDevice: the font and what it was asked for.
struct GFontInfos {
    ZGFont* font = nullptr;
    ZKString face;
    float size = 0.0f;
    int weight = 0;
    bool italic = false;
    bool underline = false;
};

// The device the engraver draws into: instead of painting, it records every line, polygon,
// rectangle, symbol and text as filled outlines in one path, in page coordinates (y downward)
// plus the device's origin; the scale is ignored, and pens, brushes and colours never reach the
// path. Lines become bars 2 units thick. Bitmaps are not supported.
class CGuidoDevice : public VGDevice {
public:
    CGuidoDevice();
    ~CGuidoDevice() override;

    // The outlines recorded since the drawing began.
    const ZGPath& GetPath() const { return fPath; }
    // Empties the path but keeps its room: every build fills a path of much the same size, and
    // growing one afresh each time, fresh pages and all, costs more than the drawing itself.
    void ClearPath();
    // The fonts made so far; they live as long as the device.
    size_t GetFontCount() const { return fFonts.size(); }

    const GFontInfos* CreateLFont(const char* face, float size, int weight, bool italic,
                                  bool underline) override;
    const GFontInfos* SelectFont(const GFontInfos* font) override;
    void DeleteFont(const GFontInfos*) override {}

    VGBitmapHandle LoadBitMap(const char*) override { return nullptr; }
    VGBitmapHandle SelectBitMap(VGBitmapHandle) override { return nullptr; }
    VGDevice* CreateMemoryDC(int, int) override { return nullptr; }
    bool GetBitMapInfos(VGBitmapHandle, int*, int*) override { return false; }
    bool MakePixMap(VGBitmapHandle, int, int) override { return false; }
    bool DrawBitMap(VGBitmapHandle, float, float, float, float) override { return false; }
    void DeleteBitMap(VGBitmapHandle) override {}
    void Attach(VGNativeContext) override {}
    void Detach() override {}
    void DeleteDC() override {}
    int DoSaveDC() override { return 0; }
    void DoRestoreDC(int) override {}

    void DoEndDraw() override {}
    void DoSetScale(float, float) override {}
    void DoSetOrigin(float, float) override {}
    void DoSetTextAlign(unsigned) override {}

    bool IsValid() const override { return true; }
    bool AllowNonProportional() const override { return false; }

    void MoveTo(float x, float y) override;
    void LineTo(float x, float y) override;
    void Polygon(const float* xs, const float* ys, int count) override;
    void Rectangle(float left, float top, float right, float bottom) override;
    void Arc(float left, float top, float right, float bottom, float startX, float startY,
             float endX, float endY) override;
    void DrawSymbol(float x, float y, unsigned int symbol) override;
    void GetSymbolExtent(unsigned int symbol, float* width, float* height) const override;
    void GetScreenSymbolExtent(unsigned int symbol, float* width, float* height,
                               const GFontInfos* font) const override;
    void PrintAt(float x, float y, const char* text, int length) override;
    void GetTextExtent(const char* text, int length, float* width, float* height) const override;
    void GetScreenTextExtent(const char* text, int length, float* width, float* height,
                             const GFontInfos* font) const override;
    bool DoBeginDraw() override;

private:
    // The outline of the text's bytes (Windows Latin-1) in the font, at (x, y) plus the origin,
    // aligned by the flags.
    void AddText(const GFontInfos* font, float x, float y, const char* text, int length,
                 unsigned flags);
    static void Extent(const GFontInfos* font, const char* text, int length, float* width,
                       float* height);

    ZGPath fPath;
    // A polygon's points on their way into the path, kept from one polygon to the next.
    std::vector<ZGNativePoint> fPoints;
    ZTArray<GFontInfos*> fFonts;
    const GFontInfos* fCurrentFont = nullptr;
    double fPenX = 0.0;
    double fPenY = 0.0;
};
