#include "objects/draw/ZKDrawEvent.h"

#include "graphics/drawing/ZGContext.h"
#include "graphics/geometry/ZGAffineTransform.h"

void ZKDrawEvent::SetupContextWithRecommendedBrushAndPen(ZGContext* ctx) const {
    if (ctx == nullptr) return;
    // Quick and editing drawings are outlines that must stay legible over anything.
    if ((flags & (kZKDrawFlagQuick | kZKDrawFlagEditing)) != 0) ctx->alpha = 1.0;
    ctx->brush = *brush;
    ctx->pen = *pen;
}

void ZKDrawEvent::SetupContextRotation(ZGContext* ctx) const {
    if (ctx == nullptr) return;
    const double cx = (rect.x0 + rect.x1) / 2.0;
    const double cy = (rect.y0 + rect.y1) / 2.0;
    const ZGAffineTransform turn =
        ZGAffineTransformConcat(ZGAffineTransformConcat(ZGAffineTransformMakeTranslation(-cx, -cy),
                                                        ZGAffineTransformMakeRotation(angle)),
                                ZGAffineTransformMakeTranslation(cx, cy));
    ctx->transform = ZGAffineTransformConcat(turn, ctx->transform);
}

namespace {

// The rule shared by bodies and edges: "never" wins; one of the two selection bits alone picks
// the shapes of that state; both pick all; neither picks all or none as the part's default.
bool LowShows(uint32_t flags, uint32_t never, uint32_t selectedBit, uint32_t unselectedBit,
              bool byDefault, bool selected) {
    if ((flags & never) != 0) return false;
    const bool forSelected = (flags & selectedBit) != 0;
    const bool forUnselected = (flags & unselectedBit) != 0;
    if (forSelected && forUnselected) return true;
    if (forSelected) return selected;
    if (forUnselected) return !selected;
    return byDefault;
}

}  // namespace

bool ZKDrawEventShowsBody(uint32_t flags, bool selected) {
    return LowShows(flags, kZKDrawFlagNoBody, kZKDrawFlagBodySelected, kZKDrawFlagBodyUnselected,
                    true, selected);
}

bool ZKDrawEventShowsEdges(uint32_t flags, bool selected) {
    return LowShows(flags, kZKDrawFlagNoEdges, kZKDrawFlagEdgesSelected, kZKDrawFlagEdgesUnselected,
                    false, selected);
}
