/*
 * Supplies the default behaviour of list-view items and the searches over an array of them. An
 * item that overrides nothing starts no tracker and no popup. The geometry questions by node all
 * go through one linear search, and a node without an item ends as the null rectangle or a point
 * taken from it. The array follows its pointers unchecked, so they must be non-null and alive
 * during a call.
 */
#include "views/base/CBRendItem.h"

#include <algorithm>

#include "objects/plugin/ZKObject.h"
#include "tree/nodes/ZKNode.h"

CBRendItem::CBRendItem(unsigned int depth, ZKNode* node, ZKNSClientID client)
    : fDepth(depth), fNode(node), fClient(client) {}

CBRendItem::~CBRendItem() = default;

CBRendTracker* CBRendItem::AttemptTrack(const CBMouseEvent&) {
    return nullptr;
}

bool CBRendItem::AttemptPopup(const CBMouseEvent&) {
    return false;
}

ZKString CBRendItem::GetObjectName() const {
    if (fNode == nullptr || fNode->Object() == nullptr) return ZKString();
    return fNode->Object()->kallGetName();
}

CBRendItem* CBRendItemArray::FindItemByNode(const ZKNode* node) const {
    if (node == nullptr) return nullptr;
    for (CBRendItem* item : *this)
        if (item->GetNode() == node) return item;
    return nullptr;
}

CBRendItem* CBRendItemArray::FindItemAtMapPos(const ZGPoint& point) const {
    // Later items are drawn over earlier ones, so the search runs backwards and the first hit is
    // the one seen.
    for (auto it = rbegin(); it != rend(); ++it) {
        const ZGRect& r = (*it)->GetBounds();
        if (point.x >= r.x0 && point.x <= r.x1 && point.y >= r.y0 && point.y <= r.y1) return *it;
    }
    return nullptr;
}

ZGRect CBRendItemArray::GetItemBoundsByNode(const ZKNode* node) const {
    const CBRendItem* item = FindItemByNode(node);
    return item != nullptr ? item->GetBounds() : kZGNullRect;
}

ZGPoint CBRendItemArray::GetItemOriginByNode(const ZKNode* node) const {
    const ZGRect r = GetItemBoundsByNode(node);
    return {r.x0, r.y0};
}

ZGPoint CBRendItemArray::GetItemCenterByNode(const ZKNode* node) const {
    const ZGRect r = GetItemBoundsByNode(node);
    return {(r.x0 + r.x1) / 2.0, (r.y0 + r.y1) / 2.0};
}

bool CBRendItemArray::GetCurrentItemsDirtyMapRect(ZGRect* out, const ZGRect& clip) const {
    bool found = false;
    ZGRect united = kZGNullRect;
    for (const CBRendItem* item : *this) {
        const ZKNode* node = item->GetNode();
        if (node == nullptr || !node->NState().IsDirty(item->GetNSClient())) continue;
        const ZGRect& r = item->GetBounds();
        if (!clip.IsEmpty()) {
            const double w = std::min(r.x1, clip.x1) - std::max(r.x0, clip.x0);
            const double h = std::min(r.y1, clip.y1) - std::max(r.y0, clip.y0);
            // Touching edges give a zero width or height and do not count as overlap.
            if (!(w > 0.0 && h > 0.0)) continue;
        }
        // The first dirty item's bounds are taken as they are; uniting them with the null
        // rectangle's corners could stretch the result.
        united = found ? ZGRect{std::min(united.x0, r.x0), std::min(united.y0, r.y0),
                                std::max(united.x1, r.x1), std::max(united.y1, r.y1)}
                       : r;
        found = true;
    }
    if (out != nullptr) *out = found ? united : kZGNullRect;
    return found;
}
