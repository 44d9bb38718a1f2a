#pragma once

#include "kernel/text/ZKString.h"
#include "views/base/CBRendItem.h"

class CLRenderer;
class ZGFont;

// A top-level folder of a library view: a full-width row with its fold icon and its name.
class CLRendItemFolder : public CBRendItem {
public:
    CLRendItemFolder(CLRenderer* renderer, ZKNode* node, ZKNSClientID client);

    void UpdateBounds(const ZGRect& bounds) override;
    void DrawItem(const ZGContext& context, ZKString* label, ZGPoint* labelPos) const override;
    ZGRect HiliteItem(const ZGContext& context, ZKLinkMode linkMode) const override;
    // A left press on the icon starts the fold toggle.
    CBRendTracker* AttemptTrack(const CBMouseEvent& event) override;

    bool IsOpenedWithChildren() const;
    const ZGRect& GetLabelRect() const { return fLabel; }
    const ZGRect& GetNameRect() const { return fName; }
    const ZGRect& GetIconRect() const { return fIcon; }

private:
    CLRenderer* fRenderer;
    ZGRect fLabel;
    ZGRect fName;
    ZGRect fIcon;
};

// One child of an opened folder: a cell with the symbol or marker drawn in a square at its top
// and its name below (from the third thumbnail step on). Other objects get a cell that draws
// nothing.
class CLRendItemShape : public CBRendItem {
public:
    CLRendItemShape(CLRenderer* renderer, ZKNode* node, ZKNSClientID client);

    void UpdateBounds(const ZGRect& bounds) override;
    void DrawItem(const ZGContext& context, ZKString* label, ZGPoint* labelPos) const override;
    ZGRect HiliteItem(const ZGContext& context, ZKLinkMode linkMode) const override;

    const ZGRect& GetThumbnailRect() const { return fThumbnail; }
    const ZGRect& GetLabelRect() const { return fLabel; }

private:
    CLRenderer* fRenderer;
    ZGRect fThumbnail;
    ZGRect fLabel;
    // The label as last truncated and placed, and the name, label rectangle and font it was
    // truncated and placed for.
    mutable ZKString fLabelText;
    mutable ZGPoint fLabelPos;
    mutable ZKString fLabelFrom;
    mutable ZGRect fLabelFromRect = kZGNullRect;
    mutable const ZGFont* fLabelFromFont = nullptr;
};
