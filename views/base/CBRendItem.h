#pragma once

#include <vector>

#include "graphics/geometry/ZGRect.h"
#include "kernel/text/ZKString.h"
#include "objects/plugin/ZKNSClientID.h"
#include "tree/nodes/ZKNodeID.h"

class CBMouseEvent;
class CBRendTracker;
class ZGContext;
class ZKNode;

// One laid-out row or cell of a list-like view, standing for one node: it knows its rectangle in
// map units, draws itself and its drop mark, and may start a tracker when pressed. Items live
// from one rebuild of the view's items to the next.
class CBRendItem {
public:
    CBRendItem(unsigned int depth, ZKNode* node, ZKNSClientID client);
    virtual ~CBRendItem();
    CBRendItem(const CBRendItem&) = delete;
    CBRendItem& operator=(const CBRendItem&) = delete;

    // Stores the bounds and derives the item's inner rectangles.
    virtual void UpdateBounds(const ZGRect& bounds) = 0;
    // In a context mapping map units to pixels; with the pointers, gives the label and its
    // position instead of drawing it.
    virtual void DrawItem(const ZGContext& context, ZKString* label, ZGPoint* labelPos) const = 0;
    // Draws the drop mark for the link mode; its rectangle.
    virtual ZGRect HiliteItem(const ZGContext& context, ZKLinkMode linkMode) const = 0;
    virtual CBRendTracker* AttemptTrack(const CBMouseEvent& event);
    virtual bool AttemptPopup(const CBMouseEvent& event);

    ZKString GetObjectName() const;
    unsigned int GetDepth() const { return fDepth; }
    ZKNode* GetNode() const { return fNode; }
    ZKNSClientID GetNSClient() const { return fClient; }
    const ZGRect& GetBounds() const { return fBounds; }

protected:
    void SetBounds(const ZGRect& bounds) { fBounds = bounds; }

private:
    unsigned int fDepth;
    ZKNode* fNode;
    ZKNSClientID fClient;
    ZGRect fBounds;
};

// The items of a view in drawing order (the view owns them), answering hit tests and geometry
// questions by node, all in map units.
class CBRendItemArray : public std::vector<CBRendItem*> {
public:
    CBRendItem* FindItemByNode(const ZKNode* node) const;
    // The topmost item whose bounds contain the point, edges included.
    CBRendItem* FindItemAtMapPos(const ZGPoint& point) const;
    ZGRect GetItemBoundsByNode(const ZKNode* node) const;
    ZGPoint GetItemOriginByNode(const ZKNode* node) const;
    ZGPoint GetItemCenterByNode(const ZKNode* node) const;
    // The union of the bounds of the items dirty for their client that overlap clip (any of them
    // for an empty clip); false with the null rectangle when there is none.
    bool GetCurrentItemsDirtyMapRect(ZGRect* out, const ZGRect& clip) const;
};
