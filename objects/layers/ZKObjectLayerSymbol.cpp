#include "objects/layers/ZKObjectLayerSymbol.h"

#include <algorithm>

#include "graphics/drawing/ZGBrush.h"
#include "graphics/drawing/ZGContext.h"
#include "graphics/geometry/ZGRectRotated.h"
#include "kernel/files/ZKFile.h"
#include "kernel/files/ZKFileChunk.h"
#include "objects/draw/ZKDrawEvent.h"
#include "objects/draw/ZKFindParam.h"
#include "objects/layers/ZKSymbolHitIndex.h"
#include "objects/plugin/ZKClassEntry.h"
#include "objects/shapes/ZKMagneticGrid.h"
#include "objects/shapes/ZKObjectSymbol.h"
#include "tree/nodes/ZKNode.h"

namespace {

constexpr unsigned int kReservedBytes = 16;

ZKClass* sClass = nullptr;

void DeclareSlots(ZKClass* cls) {
    ZKDeclareSlot<kZKSlotInitWithArgs>(cls, &ZKObjectLayerSymbol::zkmInitWithArgs);
    ZKDeclareSlot<kZKSlotInitFromFile>(cls, &ZKObjectLayerSymbol::zkmInitFromFile);
    ZKDeclareSlot<kZKSlotWriteToFile>(cls, &ZKObjectLayerSymbol::zkmWriteToFile);
    ZKDeclareSlot<kZKSlotDelete>(cls, &ZKObjectLayerSymbol::zkmDelete);
    ZKDeclareSlot<kZKSlotGetAuthoChildClasses>(cls, &ZKObjectLayerSymbol::zkmGetAuthoChildClasses);
}

// The passes of a find mode, each looking at the selected symbols only or at all, and whether
// only a hit on a handle counts.
struct FindPasses {
    bool selectedOnly[2] = {false, false};
    unsigned int count = 1;
    bool handlesOnly = false;
};

FindPasses PassesOf(int32_t mode) {
    FindPasses passes;
    passes.handlesOnly =
        mode == kZKFindModeSelectedHandles || mode == kZKFindModeSelectedHandlesFirst;
    if (mode == kZKFindModeSelected || mode == kZKFindModeSelectedHandles) {
        passes.selectedOnly[0] = true;
    } else if (mode == kZKFindModeSelectedFirst || mode == kZKFindModeSelectedHandlesFirst) {
        passes.selectedOnly[0] = true;
        passes.count = 2;
    }
    return passes;
}

// Whether the pass takes the symbol under the point; if so its node and zone go into the
// parameters.
bool TakesSymbol(ZKFindParam& params, const ZGAffineTransform& mapToView, const FindPasses& passes,
                 unsigned int pass, ZKNode* node, const ZKObjectSymbol* symbol) {
    const bool selected = node->NState().IsSelected(params.client);
    if (passes.selectedOnly[pass] && !selected) return false;
    ZKFindZone zone = kZKFindZoneBody;
    if (!symbol->HitTest(params.point, mapToView, params.tolerance, selected, &zone)) return false;
    if (passes.handlesOnly && zone == kZKFindZoneBody) return false;
    params.node = node;
    params.zone = zone;
    return true;
}

// The rectangle grown on each side by the fraction of its own width and height.
ZGRect Widened(const ZGRect& r, double fraction) {
    const double dx = (r.x1 - r.x0) * fraction;
    const double dy = (r.y1 - r.y0) * fraction;
    return ZGRect{r.x0 - dx, r.y0 - dy, r.x1 + dx, r.y1 + dy};
}

// Whether the two rectangles overlap with some width and height.
bool OverlapStrictly(const ZGRect& a, const ZGRect& b) {
    return std::min(a.x1, b.x1) > std::max(a.x0, b.x0) &&
           std::min(a.y1, b.y1) > std::max(a.y0, b.y0);
}

}  // namespace

int pluginMain_ZKObjectLayerSymbol(void* record) {
    return ZKClassEntry<ZKObjectLayerSymbol, ZKObjectLayerFore>(
        record, &sClass, {"ZKObjectLayerSymbol", "Application", "Symbols Layer"}, &DeclareSlots);
}

int ZKObjectLayerSymbol::DrawShapes(const ZGContext& ctx, const ZKDrawEvent& event) const {
    if (Node() == nullptr || Node()->Sub() == nullptr) return 0;
    const ZGRect area = Widened(event.rect, kDrawMargin);
    ZGContext faded(ctx);
    for (const ZKNode* node = Node()->Sub(); node != nullptr; node = node->Next()) {
        const ZKObjectSymbol* symbol = ZKSymbolHitIndex::SymbolOf(node);
        if (symbol == nullptr) continue;
        // The cheap box test first; only the symbols that pass get the turned-rectangle test.
        if (!OverlapStrictly(Widened(symbol->GetMapBoundsBox(), kDrawMargin), area)) continue;
        if (!ZGRectRotatedIsSect(Widened(symbol->GetMapBounds(), kDrawMargin),
                                 symbol->GetRotation(), area, 0.0)) {
            continue;
        }
        ZKDrawEvent symbolEvent;
        symbolEvent.rect = symbol->GetMapBounds();
        symbolEvent.angle = symbol->GetRotation();
        symbolEvent.flags = event.flags;
        symbolEvent.client = event.client;
        // A symbol may change the context's alpha while it draws.
        faded.alpha = DrawingAlpha(ctx);
        symbol->DrawShape(faded, symbolEvent);
    }
    return 0;
}

bool ZKObjectLayerSymbol::FindShape(ZKFindParam& params, const ZGAffineTransform& mapToView) const {
    params.node = nullptr;
    params.zone = kZKFindZoneBody;
    if (Node() == nullptr || Node()->Sub() == nullptr) return false;
    ZKSymbolHitIndex* index = CurrentSymbolHits();
    if (index == nullptr || !index->FindCandidates(params.point, mapToView, params.tolerance))
        return FindShapeByScan(params, mapToView);
    // The candidates come topmost first and hold every symbol that could be hit: the passes
    // over them take what the passes over all children take. A symbol no longer owned by the
    // node it was indexed with is no child of the layer any more, and that node may be gone; a
    // node that left the layer is no candidate either.
    const FindPasses passes = PassesOf(params.mode);
    for (unsigned int pass = 0; pass < passes.count; ++pass) {
        for (const ZKSymbolHitIndex::Candidate& c : index->Candidates()) {
            if (c.symbol->Node() == c.node && c.node->Parent() == Node() &&
                TakesSymbol(params, mapToView, passes, pass, c.node, c.symbol)) {
                return true;
            }
        }
    }
    return false;
}

bool ZKObjectLayerSymbol::FindShapeByScan(ZKFindParam& params,
                                          const ZGAffineTransform& mapToView) const {
    params.node = nullptr;
    params.zone = kZKFindZoneBody;
    if (Node() == nullptr || Node()->Sub() == nullptr) return false;
    const FindPasses passes = PassesOf(params.mode);
    for (unsigned int pass = 0; pass < passes.count; ++pass) {
        for (ZKNode* node = Node()->LastChild(); node != nullptr; node = node->Prev()) {
            const ZKObjectSymbol* symbol = ZKSymbolHitIndex::SymbolOf(node);
            if (symbol != nullptr && TakesSymbol(params, mapToView, passes, pass, node, symbol))
                return true;
        }
    }
    return false;
}

void ZKObjectLayerSymbol::FillMagneticGrid(ZKMagneticGrid* grid, const ZGRect& area,
                                           ZKNSClientID client) const {
    if (grid == nullptr || Node() == nullptr || area.y0 >= area.y1 || area.x0 >= area.x1) return;
    for (const ZKNode* node = Node()->Sub(); node != nullptr; node = node->Next()) {
        const ZKObjectSymbol* symbol = ZKSymbolHitIndex::SymbolOf(node);
        if (symbol == nullptr || node->NState().IsSelected(client)) continue;
        const ZGRect& box = symbol->GetMapBoundsBox();
        if (!OverlapStrictly(box, area)) continue;
        const double midY = (box.y0 + box.y1) / 2.0;
        const double midX = (box.x0 + box.x1) / 2.0;
        grid->AddHorizontalLine(box, box.y0, kZKMagneticMaxY);
        grid->AddHorizontalLine(box, box.y1, kZKMagneticMinY);
        grid->AddHorizontalLine(box, midY, kZKMagneticCenterY);
        grid->AddHorizontalLine(box, box.y0, kZKMagneticMinY);
        grid->AddHorizontalLine(box, box.y1, kZKMagneticMaxY);
        grid->AddVerticalLine(box, box.x0, kZKMagneticMinX);
        grid->AddVerticalLine(box, box.x1, kZKMagneticMaxX);
        grid->AddVerticalLine(box, midX, kZKMagneticCenterX);
        grid->AddVerticalLine(box, box.x0, kZKMagneticMaxX);
        grid->AddVerticalLine(box, box.x1, kZKMagneticMinX);
    }
}

double ZKObjectLayerSymbol::GetMapExtent() const {
    const ShapeArray* shapes = GetShapes();
    if (shapes == nullptr || shapes->empty()) return 0.0;
    double extent = ZKObjectShape::GetMapBoundsBox((*shapes)[0]).x1;
    for (const ZKObjectShape* shape : *shapes)
        extent = std::max(extent, ZKObjectShape::GetMapBoundsBox(shape).x1);
    return extent;
}

int ZKObjectLayerSymbol::zkmInitWithArgs(const ZKArgs&) {
    kallSetName(ZKString(Translated("Untitled Layer")), true);
    return 0;
}

int ZKObjectLayerSymbol::zkmInitFromFile(const ZKFile& file, unsigned int) {
    return file.Skip(kReservedBytes);
}

int ZKObjectLayerSymbol::zkmWriteToFile(ZKFile& file) const {
    return ZKFileWriteZeros(file, kReservedBytes);
}

void ZKObjectLayerSymbol::zkmDelete() {}

const ZKClass* const* ZKObjectLayerSymbol::zkmGetAuthoChildClasses() const {
    return ZKClassListOf<ZKObjectSymbol>();
}
