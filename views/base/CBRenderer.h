#pragma once

#include <memory>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "graphics/geometry/ZGAffineTransform.h"
#include "graphics/geometry/ZGColor.h"
#include "graphics/geometry/ZGRect.h"
#include "objects/plugin/ZKNSClientID.h"
#include "tree/actions/ZKTreeActionParam.h"
#include "tree/nodes/ZKNodeID.h"
#include "tree/selections/ZKTreeSel.h"
#include "views/base/CBMouseEvent.h"
#include "views/base/CBRendScale.h"
#include "widgets/native/JCNativeComponent.h"
#include "widgets/rulebar/JCRulebar.h"

class CBRendItem;
class CBRendTracker;
class CBWindow;
class WKGandlerParam;
class WKDocument;
class ZGImage;
class ZGOffScreen;
class ZKNode;
class ZKTree;
struct ZKGUIEvent;

// The pending work of a renderer, raised with max and reset by each paint: 1 overlays only, 2
// redraw in place, 3 scrolled, 4 the last buffer, 5 every buffer, 6 and 7 the item bounds first,
// 8 the items too, 9 the initial state.
using CBRendState = int;
inline constexpr CBRendState kCBRendStateNone = 0;
inline constexpr CBRendState kCBRendStateHilite = 1;
inline constexpr CBRendState kCBRendStateInPlace = 2;
inline constexpr CBRendState kCBRendStateScrolled = 3;
inline constexpr CBRendState kCBRendStateLastBuffer = 4;
inline constexpr CBRendState kCBRendStateAllBuffers = 5;
inline constexpr CBRendState kCBRendStateBoundsOnly = 6;
inline constexpr CBRendState kCBRendStateBounds = 7;
inline constexpr CBRendState kCBRendStateItems = 8;
inline constexpr CBRendState kCBRendStateInitial = 9;

// The renderer's own option bits (the low four are the scale's).
inline constexpr unsigned int kCBRendClearBeforeDrawing = 0x10;
inline constexpr unsigned int kCBRendRecordMapTransform = 0x20;
inline constexpr unsigned int kCBRendDirtyTracking = 0x40;

// Pixels scrolled per wheel unit.
inline constexpr double kMouseWheelCoeff = 180.0;

// Pixels kept around the visible area by a buffer, at most, per side.
inline constexpr unsigned int kCBRendMaxExsetMargin = 128;

// Drawing shared by the renderers: the frame of the current one among several, and a message box
// in the view's upper right corner.
class CBRendHelpers {
public:
    static constexpr ZGColor kColorHilited{106, 106, 255, 255};
    static constexpr ZGColor kColorHilitedHigh{20, 20, 255, 255};
    static constexpr ZGColor kColorBackNormal{0, 0, 255, 160};
    static constexpr ZGColor kColorBackWarning{255, 0, 0, 160};
    static constexpr ZGColor kColorText{255, 255, 255, 255};

    static void HilitePanel(const ZGContext& context, bool high);
    // Nothing for an empty text.
    static void DisplayInfo(const ZGContext& context, const ZKString& text, bool warning);
    // The box DisplayInfo fills for that text in a context of that width.
    static ZGRect DisplayInfoRect(double contextWidth, const ZKString& text);
};
// The base of every view that draws one document's tree in map coordinates, inside a window box
// or alone. It holds a use of the document for its whole life and a node-state client of the
// tree until it closes, owns its scale, and collects refresh requests into one pending state that
// the next refresh works off. Subclasses supply the items, their layout and their drawing.
//
// A renderer closed by its box gives its node-state client back at once: the box lives on until
// the next idle call, and a tree has few clients, so boxes split and closed within one tick would
// otherwise leave their new renderers without one. Main thread only.
class CBRenderer : public JCNativeComponent,
                   public juce::ScrollBar::Listener,
                   public JCRulebar::Listener,
                   public juce::DragAndDropContainer,
                   public juce::DragAndDropTarget,
                   public ZKTreeActionPostTreatmentClient {
public:
    CBRenderer(WKDocument* document, CBWindow* window, unsigned int options,
               unsigned int bufferCount);
    ~CBRenderer() override;
    CBRenderer(const CBRenderer&) = delete;
    CBRenderer& operator=(const CBRenderer&) = delete;

    // 1. The renderer's view settings [nothing].
    virtual void ApplyUserSettingsToRenderer(const ZKDictionary& settings);
    virtual void GrabUserSettingsFromRenderer(ZKDictionary* settings) const;
    // 2-4. Commands and keys [none is this renderer's].
    virtual bool OnMenuUpdate(int commandID, juce::ApplicationCommandInfo& info) const;
    virtual bool OnMenuCommand(const juce::ApplicationCommandTarget::InvocationInfo& info);
    virtual bool OnKeyPressed(const juce::KeyPress& key);
    // 5-7. The current selection and what lies under a map point.
    virtual const ZKTreeSel& GetCurrentTreeSelForInspector() const;
    virtual ZKNode* GetCurrentTargetNode() const;
    virtual bool GetCurrentSelMapPos(ZGPoint* position) const;
    virtual ZKNode* FindNodeAtMapPos(const ZGPoint& position) const;
    virtual CBRendItem* FindItemAtMapPos(const ZGPoint& position) const;
    // 8. A tree action of the command engine has finished.
    virtual void ListenToGandler(const ZKTreeActionParam& param);
    // 9. [no tracker runs]; [no tracker runs and the tree may be edited].
    virtual bool CanRunRendTracker() const;
    virtual bool CanRunRendTrackerForEdit() const;
    // 10. Bars.
    void scrollBarMoved(juce::ScrollBar* bar, double newRangeStart) override;
    void rulebarChanged(JCRulebar* rulebar, const JCRulebar::MessArgs* args) override;
    // 11. Every idle tick of the window body [nothing].
    virtual void idlingCallbackSub();
    // 12. Drag and drop of tree selections [nothing is accepted].
    bool isInterestedInDragSource(const SourceDetails& details) override;
    void itemDragEnter(const SourceDetails& details) override;
    void itemDragMove(const SourceDetails& details) override;
    void itemDragExit(const SourceDetails& details) override;
    void itemDropped(const SourceDetails& details) override;
    void dragOperationEnded(const juce::DragAndDropTarget::SourceDetails& details) override;
    // 13. The mouse: routing [to OnMouseEvent], a subclass's handling [nothing].
    virtual void OnMouseEventLow(const CBMouseEvent& event);
    virtual void OnMouseEvent(const CBMouseEvent& event, bool activating);
    virtual void OnMouseMoved(const CBMouseEvent& event);
    // 14. A tracker's message [nothing].
    virtual void ListenToTracker(unsigned int message, ZKNode* node);
    // 15. Dragging [nothing; false; the empty rectangle].
    virtual bool StartDragging(const CBMouseEvent& event, const ZKTreeSel& selection,
                               const ZGImage* image);
    virtual void OnDraggingOver(const ZKTreeSel& selection, const ZGPoint& point, bool copy,
                                bool entering);
    virtual bool OnDraggingDrop(const ZKTreeSel& selection, const ZGPoint& point, bool copy);
    virtual void OnDraggingLeave();
    virtual bool DoDraggingFindNodeAtPoint(const ZKTreeSel& selection, const ZGPoint& point,
                                           ZKNode** node, ZKLinkMode* linkMode);
    virtual ZGRect DoDraggingHiliteNode(const ZGContext& context, ZKNode* node,
                                        ZKLinkMode linkMode);
    // 16. The subclass's items: rebuilt, laid out (setting the scale's global bounds), drawn.
    virtual void OnRendStateUpdateItems() = 0;
    virtual void OnRendStateUpdateBounds(bool boundsOnly) = 0;
    virtual void OnRendStateRedrawItems(const ZGContext& context, const ZGRect& dirty,
                                        unsigned int buffer, unsigned int drawMode) = 0;
    // 17. [nothing].
    virtual void OnRendStateRedrawOverAll(const ZGContext& context);
    virtual void OnRendStateScaleHasChanged();
    // 18. [the empty rectangle].
    virtual ZGRect GetCurrentItemsDirtyCtxRect(const ZGRect& rect) const;
    // 19. After a paste, a drop and the like, with the new nodes.
    int ApplyTreeActionPostTreatment(int commandID, const ZKTreeSel& selection) const override = 0;

    void nativeViewResized(const ZGSize& size) override;
    void nativeViewPaint(const ZGContext& context) override;
    void mouseEvent(const JCMouseEvent& event) override;
    void mouseMoved(const JCMouseEvent& event) override;
    void mouseWheelMove(const juce::MouseEvent& event,
                        const juce::MouseWheelDetails& wheel) override;
    void modifierKeysChanged(const juce::ModifierKeys& modifiers) override;
    bool keyPressed(const juce::KeyPress& key) override;

    // Trackers. A refused tracker is deleted here: the caller must not use it afterwards.
    bool AttachRendTracker(CBRendTracker* tracker);
    void DeleteRendTracker();
    bool IsRendTrackerRunning() const { return fTracker != nullptr; }
    bool IsRendTrackerRunningModal() const;
    CBRendTracker* GetRendTracker() const { return fTracker.get(); }
    // The component's modal loop, menus and shortcuts silent meanwhile; it returns once the
    // modal tracker finishes.
    void RunModalRenderer();
    void EndModalRendererIfRunning();
    // Around a tree command that the running tracker issues itself: the view hears it without
    // stopping the tracker.
    void SetTrackerIssuingCommand(bool issuing) { fTrackerIssuingCommand = issuing; }
    // The last press or drag, kept until the release.
    const CBMouseEvent* GetLastPress() const { return fLastPress.get(); }

    bool CanRunContextualMenu() const;
    // 0 for a menu without items, else the item chosen (0 for none).
    int RunContextualMenu(juce::PopupMenu& menu);

    // The commands that may first ask for their choices.
    int DoCmd_SymbolsPasteReplace(WKGandlerParam& param, bool withDialog);
    int DoCmd_SymbolsRandom(WKGandlerParam& param, bool withDialog);
    // A plug-in class chosen, then the new algorithm or back layer of it; 0 when none is chosen.
    int DoCmd_ScoreNewAlgorithm(WKGandlerParam& param);
    int DoCmd_ScoreNewLayerBack(WKGandlerParam& param);

    bool CanMenuCommand(int commandID) const;
    bool DoMenuCommand(int commandID);

    // Refresh requests.
    void NeedsRefresh(CBRendState state, bool invalidateSelection);
    void ImmediateRefresh(CBRendState state, bool invalidateSelection);
    void RefreshHiliteness(bool now);
    void NeedsRefreshScrolled(const ZGPoint& pixels);
    void ImmediateRefreshScrolled(const ZGPoint& pixels);
    // True when something was pending.
    bool RefreshIfNeeded();
    CBRendState GetRefreshState() const { return fRefreshState; }
    const ZGPoint& GetScrollDelta() const { return fScrollDelta; }

    // The scale moves its origin (or centre) to the point; a move is a pending scroll.
    void NeedsRefreshScrollTo(const ZGPoint& mapPoint, bool centre);
    void ImmediateRefreshScrollTo(const ZGPoint& mapPoint, bool centre);

    void SetRendDrawMode(unsigned int mode) { fDrawMode = mode; }
    unsigned int GetRendDrawMode() const { return fDrawMode; }

    // Margins of one buffer or of all; an index outside the buffers is ignored.
    void SetupOffScreenExsetMargin(unsigned int buffer, unsigned int margin);
    void SetupOffScreenExsetMargin(unsigned int buffer, unsigned int marginX, unsigned int marginY);
    void SetupAllOffScreensExsetMargin(unsigned int margin);
    void SetupAllOffScreensExsetMargin(unsigned int marginX, unsigned int marginY);
    unsigned int GetOffScreenCount() const { return fBufferCount; }
    ZGSize GetOffScreenExsetMargin(unsigned int buffer) const;
    // Null for an index outside the buffers.
    const ZGOffScreen* GetOffScreen(unsigned int buffer) const;
    void SetBackgroundColor(ZGColor colour) { fBackgroundColor = colour; }
    ZGColor GetBackgroundColor() const { return fBackgroundColor; }

    // From map units to view pixels (y up); the null transform while the map has no extent.
    ZGAffineTransform GetMapToCtxTransform() const;
    // The context over the given one that draws in map units: the map-to-pixel transform before
    // the context's own. A clip is read through the transform in force when drawing, so the
    // clip that a strip's redraw sets in view pixels is carried into map units and stays on the
    // same pixels.
    ZGContext GetMapDrawingContext(const ZGContext& context) const;

    // The map-to-pixel transform of the view that last copied or cut, kept for placing pastes.
    static ZGAffineTransform sPboardMapToCtxAFT;
    // The selection being dragged (the null one when no drag is under way), and where in the
    // target view's pixels the last drop happened.
    static ZKTreeSel sCurrDDTreeSel;
    static ZGPoint sMouseDropCtxPos;
    // What a drag of tree nodes carries: the selection itself waits in sCurrDDTreeSel.
    static const juce::var kDragDescription;

    // A drag entered (1), moved over (2), left (3) or was dropped on (4) this view.
    void mouseDragAndDrop(int state, const SourceDetails& details);
    ZKNode* GetDropNode() const { return fDropNode; }
    ZKLinkMode GetDropLinkMode() const { return fDropLinkMode; }

    void AttachScrollbars(JCScrollbar* horizontal, JCScrollbar* vertical);
    void AttachRulebars(JCRulebar* horizontal, JCRulebar* vertical);

    bool IsCurrentRendererTarget() const;
    void SetAsCurrentRendererTarget(bool hiliteNow);

    // An inspector panel changed the objects of the selection: the view shows it (the flag
    // tells whether the change is still going on).
    virtual void OnEditingTreeSelObjectsContent(const ZKGUIEvent& event,
                                                const ZKTreeSel& selection);
    bool IsChangeInProgress() const { return fChangeInProgress; }

    // The box is closing: no window any more, the bars detached, the node-state client given
    // back.
    virtual void OnClosing();

    WKDocument* GetDocument() const { return fDocument; }
    ZKTree* GetTree() const { return fTree; }
    CBWindow* GetWindow() const { return fWindow; }
    ZKNSClientID GetNSClient() const { return fNSClient; }
    CBRendScale& GetScale() { return *fScale; }
    const CBRendScale& GetScale() const { return *fScale; }
    bool IsSelectionValid() const { return fSelectionValid; }

protected:
    // The pointer in view pixels (y upward) and in map units, and so the press of a drag or a
    // release (JUCE's mouse-down position).
    CBMouseEvent MakeMouseEvent(const JCMouseEvent& event) const;
    // A position in the component (y downward) in view pixels (y upward); view pixels in map
    // units, (0, 0) while the view has no extent.
    ZGPoint CtxPointOf(juce::Point<int> position) const;
    ZGPoint MapPointOfCtx(const ZGPoint& ctx) const;
    void LowUpdateCurrentTreeSel();
    void LowInvalidateCurrentTreeSel();
    // A fresh command parameter on the document with the kept action parameter and this view
    // as post-treatment client.
    void MakeCommandParam(WKGandlerParam* param) const;
    const ZKTreeActionParam& GetCommandAction() const { return fCommandAction; }
    bool HasWindow() const { return fHasWindow; }
    // A drag of a tree selection is over this view.
    bool IsDropTargetShown() const { return fDropTargetShown; }
    void SetDropTargetShown(bool shown) { fDropTargetShown = shown; }

private:
    void LowRebuildOffScreens(const ZGRect& full, CBRendState state, const ZGPoint& delta,
                              const ZGRect& dirty);
    void LowRedrawBuffers(const ZGRect& full, unsigned int first, const ZGOffScreen* below);
    void LowRedrawStrip(unsigned int buffer, const ZGRect& strip);
    // Copies the buffer below the given one into its rectangle; true when something was copied.
    bool LowCopyBufferBelow(unsigned int buffer, const ZGOffScreen& below, const ZGRect& rect);
    // Draws the items of one buffer within rect on context, fill patterns tied to the map.
    void OnRendStateRedrawItemsLow(const ZGContext& context, const ZGRect& rect,
                                   unsigned int buffer, ZGOffScreen* target,
                                   bool somethingCopied);

    WKDocument* fDocument;
    ZKTree* fTree;
    ZKNSClientID fNSClient = kZKNullNSClientID;
    std::unique_ptr<CBRendScale> fScale;
    CBWindow* fWindow;
    bool fClearBeforeDrawing;
    bool fRecordMapTransform;
    bool fDirtyTracking;
    bool fHasWindow;
    bool fChangeInProgress = false;
    CBRendState fRefreshState = kCBRendStateInitial;
    ZGPoint fScrollDelta;
    unsigned int fDrawMode = 0;
    unsigned int fBufferCount;
    std::vector<std::unique_ptr<ZGOffScreen>> fBuffers;
    std::vector<ZGSize> fMargins;
    ZGColor fBackgroundColor{0, 0, 0, 255};
    bool fDropTargetShown = false;
    ZKNode* fDropNode = nullptr;
    ZKLinkMode fDropLinkMode = 0;
    bool fSelectionValid = false;
    ZKTreeSel fCurrentTreeSel;
    ZKNode* fCurrentTargetNode = nullptr;
    ZKTreeActionParam fCommandAction;
    std::unique_ptr<CBMouseEvent> fLastPress;
    std::unique_ptr<CBRendTracker> fTracker;
    bool fTrackerIssuingCommand = false;
};
