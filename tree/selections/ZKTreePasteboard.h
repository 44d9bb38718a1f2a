#pragma once

#include "graphics/drawing/ZGBrush.h"
#include "graphics/drawing/ZGPen.h"
#include "tree/selections/ZKTreeSelCache.h"

class ZKTreeSel;

// The program's one clipboard for tree content (binary mode), apart from the system's: a
// selection cache plus, when the last selection copied to it was a single vector symbol, that
// symbol's brush and pen, which the paste-replace commands apply to other symbols. Main thread
// only.
class ZKTreePasteboard : public ZKTreeSelCache {
public:
    // The single pasteboard, empty with no style from the program's start to its end.
    static ZKTreePasteboard sShared;

    // Empty, without a symbol style (null brush and pen).
    ZKTreePasteboard();

    // The handler calls it just before it copies or cuts the selection into the pasteboard:
    // with exactly one node whose object is a vector symbol (or of a subclass), the style
    // becomes copies of its brush and pen (true); otherwise the style is dropped (false).
    bool SignalHandlerIsCopying(const ZKTreeSel& selection);

    // Whether the last copy was exactly one vector symbol; Clear leaves this as it is.
    bool HasSymbolStyle() const { return fHasSymbolStyle; }
    // That symbol's brush and pen, or the null brush and pen.
    const ZGBrush& SymbolBrush() const { return fBrush; }
    const ZGPen& SymbolPen() const { return fPen; }

private:
    bool fHasSymbolStyle = false;
    ZGBrush fBrush;
    ZGPen fPen;
};
