#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "graphics/geometry/ZGRect.h"
#include "graphics/images/ZGImage.h"
#include "objects/plugin/ZKNSClientID.h"

class CBMouseEvent;
class CBRenderer;
class ZGContext;
class ZKNode;

// The tracker's options.
inline constexpr unsigned int kCBTrackerEditsTree = 0x1;
inline constexpr unsigned int kCBTrackerModal = 0x2;

// One mouse gesture in a renderer: attached by the view, started with the event that follows,
// fed every event until it finishes, drawn over the view meanwhile, then deleted by the view.
// A modal tracker runs the view's modal loop from its start and ends it when it finishes.
class CBRendTracker {
public:
    CBRendTracker(CBRenderer* renderer, unsigned int message, unsigned int options);
    virtual ~CBRendTracker();
    CBRendTracker(const CBRendTracker&) = delete;
    CBRendTracker& operator=(const CBRendTracker&) = delete;

    // first is true on the call that starts the gesture.
    virtual void OnTrackerMouse(const CBMouseEvent& event, bool first) = 0;
    virtual void OnTrackerMouseMoved(const CBMouseEvent& event);
    virtual bool OnTrackerKeyPressed(const juce::KeyPress& key);
    // The context maps map units to pixels.
    virtual void OnTrackerDraw(const ZGContext& context) const;

    void SetStarted() { fStarted = true; }
    void SetFinished();
    void SendTrackerMessage(ZKNode* node) const;

    CBRenderer* GetRenderer() const { return fRenderer; }
    ZKNSClientID GetNSClient() const { return fClient; }
    bool IsStarted() const { return fStarted; }
    bool IsFinished() const { return fFinished; }
    bool IsRunning() const { return fStarted && !fFinished; }
    unsigned int GetOptions() const { return fOptions; }
    bool IsModal() const { return (fOptions & kCBTrackerModal) != 0; }
    bool EditsTree() const { return (fOptions & kCBTrackerEditsTree) != 0; }
    unsigned int GetMessage() const { return fMessage; }

private:
    CBRenderer* fRenderer;
    ZKNSClientID fClient;
    bool fStarted = false;
    bool fFinished = false;
    unsigned int fOptions;
    unsigned int fMessage;
};

// A push button drawn in a view: it shows its pressed picture while the pointer is pressed on
// its rectangle and sends its message only when released there.
class CBRendTrackerToggle : public CBRendTracker {
public:
    CBRendTrackerToggle(CBRenderer* renderer, unsigned int message, ZKNode* node,
                        const ZGRect& rect, const ZGImage& current, const ZGImage& pressed,
                        const ZGImage& next, const ZGImage& opening);

    void OnTrackerMouse(const CBMouseEvent& event, bool first) override;
    void OnTrackerDraw(const ZGContext& context) const override;

    bool IsInside() const { return fInside; }
    const ZGRect& GetRect() const { return fRect; }

private:
    ZKNode* fNode;
    bool fInside = false;
    ZGRect fRect;
    ZGImage fCurrent;
    ZGImage fPressed;
    ZGImage fNext;
    ZGImage fOpening;
};

// Selects (or deselects, when the anchor was selected) the siblings the pointer passes over,
// from the anchor on.
class CBRendTrackerSelector : public CBRendTracker {
public:
    CBRendTrackerSelector(CBRenderer* renderer, unsigned int message, ZKNode* anchor);

    void OnTrackerMouse(const CBMouseEvent& event, bool first) override;

    bool Selects() const { return fSelect; }

private:
    ZKNode* fLastNode = nullptr;
    ZKNode* fAnchor;
    ZKNode* fAnchorParent;
    bool fSelect;
};
