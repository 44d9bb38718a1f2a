/*
 * Passes the context's text drawing on to ZGGraphicsLow and keeps no state of its own. The 8-bit
 * and the UTF-16 form of a text end in the same low-level call, with an empty object in place of
 * the form not used. The rectangle forms ask the font for a start point and then go through the
 * point forms.
 */
#include "graphics/drawing/ZGContext.h"
#include "graphics/low/ZGGraphicsLow.h"
#include "graphics/text/ZGFont.h"

namespace {

// The alignment that places a text at the start point that GetTextPosInBounds gives for h.
ZGTextAlignment AlignmentInBounds(int h) {
    if (h < 0) return kZGTextAlignmentLeft;
    return h == 0 ? kZGTextAlignmentCenter : kZGTextAlignmentRight;
}

}  // namespace

bool ZGContext::DrawText(const ZKString& s, const ZGFont& f, const ZGPoint& at,
                         const ZGAffineTransform& t, ZGTextAlignment a) const {
    return ZGGraphicsLow::ZGContextDrawUText(*this, f, s, ZKUniStringArray(), at, t, a);
}

bool ZGContext::DrawUText(const ZKUniStringArray& text, const ZGFont& f, const ZGPoint& at,
                          const ZGAffineTransform& t, ZGTextAlignment a) const {
    return ZGGraphicsLow::ZGContextDrawUText(*this, f, ZKString(), text, at, t, a);
}

bool ZGContext::DrawText(const ZKString& s, const ZGFont& f, const ZGRect& r, int h, int v) const {
    // The same h must go to both the font and the alignment: the point found for h = 0 is meant as
    // the middle of the text, so another alignment would shift it.
    return DrawText(s, f, f.GetTextPosInBounds(r, h, v), kZGAffineTransformIdentity,
                    AlignmentInBounds(h));
}

bool ZGContext::DrawUText(const ZKUniStringArray& text, const ZGFont& f, const ZGRect& r, int h,
                          int v) const {
    return DrawUText(text, f, f.GetTextPosInBounds(r, h, v), kZGAffineTransformIdentity,
                     AlignmentInBounds(h));
}

bool ZGContext::DrawStrings(const ZKStringArray& strings, const ZGFont& f,
                            const ZGPointArray& points, const ZGAffineTransform& t,
                            ZGTextAlignment a) const {
    return ZGGraphicsLow::ZGContextDrawStrings(*this, f, strings, points, t, a);
}
