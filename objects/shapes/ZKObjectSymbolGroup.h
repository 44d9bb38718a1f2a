#pragma once

#include <cstdint>

#include "graphics/geometry/ZGPoint.h"
#include "graphics/geometry/ZGRect.h"
#include "objects/shapes/ZKObjectSymbol.h"

class ZKArgs;
class ZKDictionary;
class ZKFile;
class ZKGUIDesc;
class ZKNodeArray;
struct ZKGUIEvent;

// A group of symbols ("_syGrup"): the symbols are the children of the group's node and keep
// their bounds relative to the group's rectangle (fractions of its width and height) and their
// rotation relative to the group's, so that moving, resizing or turning the group carries them
// along. A scaled group stretches its children with its rectangle; a proportional one draws them
// in the largest rectangle of the aspect it had when it was made, centred in its own.
//
// Grouping: make a group, InitSelfBoundsWithSubSymbols with the symbols' nodes, move the nodes
// under the group's node, then ComputeSubSymbolsBoundsAfterGroup. Ungrouping:
// RestoreSubSymbolsBoundsBeforeUngroup, then move the children out.
class ZKObjectSymbolGroup : public ZKObjectSymbol {
    ZK_DECLARE_CONCRETE_CLASS(ZKObjectSymbolGroup, "_syGrup")

public:
    // The group's inspector panel.
    static constexpr unsigned int kInspectorAspect = 1;
    // Group records of this document version carry no group data.
    static constexpr unsigned int kDocumentVersionWithoutGroupData = 0x20000;

    bool IsKeepingProportions() const { return fKeepProportions != 0; }
    void SetKeepProportions(bool keep) { fKeepProportions = keep ? 1 : 0; }
    // Height / width of the group's rectangle when it was made; 0 when none is recorded.
    double GetAspectRatio() const { return fAspectRatio; }
    // Values below 0, infinite or not a number become 0.
    void SetAspectRatio(double ratio);

    // The group's map bounds and rotation from the symbols of the nodes (other nodes are passed
    // over): the enclosing rectangle of their turned corners, unrotated when the symbols point in
    // different directions, else turned with them; its rotation is then chosen among steps of
    // π/360 from 0 to π/2 as the one of the smallest area. No symbol: the smallest square at the
    // origin, unrotated.
    void InitSelfBoundsWithSubSymbols(const ZKNodeArray& nodes);
    // Once the symbols are the group's children: records the group's aspect and makes each child
    // symbol's bounds and rotation relative to the group.
    void ComputeSubSymbolsBoundsAfterGroup();
    // Before the children leave the group: gives each child symbol its map bounds and rotation
    // back, from the group's rectangle (fitted to the aspect when proportional) and rotation.
    void RestoreSubSymbolsBoundsBeforeUngroup();

    // 0; reads no argument.
    int zkmInitWithArgs(const ZKArgs& args);
    // The level: options (bit 2: proportional), the aspect ratio (32-bit float), 8 reserved
    // bytes. A record of document version 0x20000 holds no group data: its 16 bytes are skipped.
    // A stored aspect that is negative, infinite or not a number counts as unrecorded; a new
    // object without recorded aspect takes that of its bounds. The first failing status.
    int zkmInitFromFile(const ZKFile& file, unsigned int mode);
    int zkmWriteToFile(ZKFile& file) const;
    void zkmDelete();
    // Symbols of any class.
    const ZKClass* const* zkmGetAuthoChildClasses() const;
    // "Proportional" (bool) and "AspectRatio" (as SetAspectRatio takes it); absent keys change
    // nothing. 0.
    int zkmSetObjectProperties(const ZKDictionary& dictionary);
    // Writes "Proportional" and "AspectRatio": the first failing status, or 0.
    int zkmGetObjectProperties(ZKDictionary* dictionary) const;
    // Draws each child symbol's content (no frame, handles or error cross of its own) into its
    // place in the event's rectangle, turned with the event. 0.
    int zkmDraw(const ZGContext& ctx, const ZKDrawEvent& event) const;

    // The "Aspect" panel: a menu "Scaled, Proportional". The caller owns it.
    static ZKGUIDesc* BuildInspectorGUIDesc();
    // Open fills the menu; a change of it sets the proportions and names the change. 0.
    int zkmInspector(ZKGUIDesc& desc, ZKGUIEvent& event);

private:
    // The child's relative bounds placed in the group's rectangle, turned with the group about
    // its centre, as a rectangle turned about its own centre.
    static ZGRect _LowComputeSubSymbolBoundsFromGroupToMap(const ZGRect& child, const ZGRect& group,
                                                           double angle);
    // The box of the points turned by −angle about the centre.
    static ZGRect _LowComputeRotatedPointsBoundingBox(const ZGPointArray& points,
                                                      const ZGPoint& centre, double angle);
    // The group's rectangle as its children see it: fitted to the aspect when proportional.
    ZGRect LowChildrenFrame() const;

    uint32_t fKeepProportions = 0;
    double fAspectRatio = 0.0;
};

// The entry procedure of "_syGrup".
int pluginMain_ZKObjectSymbolGroup(void* record);
