#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "graphics/geometry/ZGColor.h"
#include "graphics/geometry/ZGPoint.h"
#include "graphics/geometry/ZGRect.h"
#include "graphics/images/ZGImage.h"
#include "kernel/text/ZKStringArray.h"
#include "views/base/CBRendItem.h"
#include "views/base/CBRenderer.h"
#include "widgets/controls/JCPopupMenu.h"

class ZGFont;
struct ZKSearchObjectsParam;

// The thumbnail size steps a library view offers, and the one it starts with.
inline constexpr int kCLContentDimMin = 1;
inline constexpr int kCLContentDimMax = 12;
inline constexpr int kCLContentDimDefault = 3;

// The pixel sizes of one thumbnail step: the thumbnail's side, the gap between cells, the height
// of the name under a thumbnail (0: names hidden) and how far a drop mark stands off a cell.
struct CLContentSizes {
    int thumbnail;
    int gap;
    int label;
    int dropMarkOffset;
};

// Clamps the step into 1…12 first, so no step reads past the tables.
CLContentSizes CLGetContentSizes(int contentDimension);

// The view of a Library document: its top-level folders as full-width rows, and under each
// opened folder a grid of thumbnails of the symbols and markers it holds. Map units are pixels,
// y growing upward from the list's top at 0; the thumbnail step stands in for zooming. Folders
// open and close per view, and the step, the scroll and the open folders travel with the
// window's settings. Every edit goes through the command engine. Main thread only.
class CLRenderer : public CBRenderer {
public:
    static const ZGFont& kItemFontFolder();
    static const ZGFont& kItemFontShape();
    static const ZGFont& kItemFontShapeL();
    static constexpr ZGColor kColorBackground{211, 211, 211, 255};
    static constexpr ZGColor kColorFolderSelected{205, 205, 255, 255};
    static constexpr ZGColor kColorFolderBorder{255, 255, 255, 255};
    static constexpr ZGColor kColorShapeNormal{238, 238, 238, 255};
    static constexpr ZGColor kColorShapeSelected{205, 205, 255, 255};
    static constexpr ZGColor kColorShapeBorder{255, 255, 255, 255};
    static constexpr ZGColor kColorShapeEdges{0, 0, 200, 255};
    static constexpr ZGColor kColorItemText{0, 0, 0, 255};
    static constexpr ZGColor kColorItemHilited{0, 0, 0, 180};
    static constexpr ZGRect kDefaultMapBounds{0.0, 0.0, 1.0, 1.0};

    // The window may be null (the libraries rubric shows a view alone).
    CLRenderer(WKDocument* document, CBWindow* window);
    ~CLRenderer() override;

    // "Scroll" (a finite pair: applied once the view is laid out), "Zoom" (an integer, clamped;
    // 3 otherwise) and "NStates" (the opened top-level folders; closed without an entry).
    void ApplyUserSettingsToRenderer(const ZKDictionary& settings) override;
    void GrabUserSettingsFromRenderer(ZKDictionary* settings) const override;
    bool OnMenuUpdate(int commandID, juce::ApplicationCommandInfo& info) const override;
    bool OnMenuCommand(const juce::ApplicationCommandTarget::InvocationInfo& info) override;
    bool GetCurrentSelMapPos(ZGPoint* position) const override;
    ZKNode* FindNodeAtMapPos(const ZGPoint& position) const override;
    CBRendItem* FindItemAtMapPos(const ZGPoint& position) const override;
    void OnMouseEvent(const CBMouseEvent& event, bool activating) override;
    void ListenToTracker(unsigned int message, ZKNode* node) override;
    bool DoDraggingFindNodeAtPoint(const ZKTreeSel& selection, const ZGPoint& point, ZKNode** node,
                                   ZKLinkMode* linkMode) override;
    ZGRect DoDraggingHiliteNode(const ZGContext& context, ZKNode* node,
                                ZKLinkMode linkMode) override;
    void OnRendStateUpdateItems() override;
    void OnRendStateUpdateBounds(bool boundsOnly) override;
    void OnRendStateRedrawItems(const ZGContext& context, const ZGRect& dirty, unsigned int buffer,
                                unsigned int drawMode) override;
    ZGRect GetCurrentItemsDirtyCtxRect(const ZGRect& rect) const override;
    int ApplyTreeActionPostTreatment(int commandID, const ZKTreeSel& selection) const override;

    // Clamped to 1…12; a change relays the view out and marks the document weakly modified.
    void SetContentDimension(int dimension);
    int GetContentDimension() const { return fContentDimension; }
    CLContentSizes GetContentSizes() const { return CLGetContentSizes(fContentDimension); }
    bool AreCellsShown() const { return fCellsShown; }
    int GetColumnCount() const { return fColumnCount; }
    const CBRendItemArray& GetItems() const { return fItems; }

    // Opens or closes the folder; with alt (and perhaps command) held, every top-level folder
    // takes the opposite of this one's state.
    void DoToggleOpenFolder(ZKNode* node);
    // The "Library" menu of the current selection; empty when it would hold only its header.
    JCPopupMenu BuildContextualMenu() const;

    bool CanSelectAll() const;
    bool CanSelectNone() const;
    bool CanSelectInvert() const;
    bool CanSelectSearch() const;
    bool CanZoomDefault() const;
    bool CanZoomOut() const;
    bool CanZoomIn() const;
    bool CanGotoSel(int how) const;
    void DoSelectAll();
    void DoSelectNone();
    void DoSelectInvert();
    // Asks for the criteria in the find dialog and, when confirmed, searches with them.
    void DoSelectSearch();
    // Selects the matching children of every top-level folder (opening the folders that hold a
    // match) and shows the first; beeps when nothing matched. False when nothing matched.
    bool DoSelectSearchWith(const ZKSearchObjectsParam& search);
    void DoZoomDefault();
    void DoZoomOut();
    void DoZoomIn();
    void DoGotoSel(int how);

    // The root's children, in order.
    ZKNode* GetRoot() const;

    // Draws a shape cell's rounded face over its white border in r (map units), with its label
    // when a font is given: the text centred at labelPos in that font. Where the cell falls on
    // whole pixels, face and label (kept to the cell) come from an opaque picture made once per
    // size, selection, label and transform over the view's background, which the cell is drawn
    // on, and copied in one blit: every refresh draws every cell, and two antialiased rounded
    // fills and a line of text cost many times that copy. Elsewhere the fills are drawn, and the
    // label is left to the caller, as it is when the pictures with labels of the current drawing
    // would take more than their budget (pictures the drawing did not use go first). True when
    // the label was drawn.
    bool DrawShapeCellFace(const ZGContext& context, const ZGRect& r, bool selected,
                           const ZKString& label = ZKString(), const ZGPoint& labelPos = {},
                           const ZGFont* font = nullptr);
    // Cells' labels in black, each centred at its point.
    static void DrawCellLabels(const ZGContext& context, const ZKStringArray& labels,
                               const ZGPointArray& points, const ZGFont& font);
    // The bytes the cell pictures with labels may take together.
    static constexpr size_t kCellPictureBudget = 16u << 20;
    // The two fills of a cell's face, as the pictures hold them.
    static void DrawShapeCellFills(const ZGContext& context, const ZGRect& r, bool selected);
    // How many face pictures were made.
    int GetCellFacePictureCount() const { return fCellFacePictures; }
    // How many faces were copied straight into the memory of the port.
    int GetCellFaceDirectCopyCount() const { return fCellFaceDirectCopies; }

private:
    void DeleteItems();
    bool RootHasChildren() const;
    bool HasSelection() const;
    // How many pixels the pointer moved from the kept press point.
    bool MovedEnoughToDrag(const ZGPoint& ctxPoint) const;

    int fContentDimension = kCLContentDimDefault;
    bool fCellsShown = false;
    CBRendItemArray fItems;
    int fColumnCount = 0;
    bool fKeepOrigin = false;
    ZGPoint fPressPoint;
    // The stored origin while it waits in the scale for the first layout.
    ZGPoint fPendingScroll;
    // The cell pictures by selection, label, font and the label's place in the cell, and what
    // they were all made for: the cell's size in map units, the linear part of the transform,
    // the port's pixels per unit and the context's flags.
    struct CellFaceGeometry {
        double width = 0.0;
        double height = 0.0;
        double a = 0.0;
        double d = 0.0;
        double pixelScale = 0.0;
        uint32_t flags = 0;
        bool operator==(const CellFaceGeometry&) const = default;
    };
    CellFaceGeometry fCellFaceGeometry;
    struct CellPicture {
        // The picture's rows, top row first, 4 bytes a pixel in the ports' order, packed.
        std::vector<uint8_t> rows;
        uint32_t width = 0;
        uint32_t height = 0;
        // Made from the rows the first time a port without memory of its own (or a clip) needs
        // the picture drawn.
        ZGImage picture;
        size_t bytes = 0;
        // The drawing of the view that last used it.
        uint64_t usedIn = 0;
    };
    // What tells two faces of one geometry apart. Looked up through a key whose label is only
    // viewed: most cells find their picture, and a key owning its text would cost them an
    // allocation each.
    template <class Text>
    struct CellFaceKeyOf {
        bool selected = false;
        const ZGFont* font = nullptr;
        // The font's size and the label's place in the cell.
        std::array<double, 3> place{};
        Text label;
        template <class Other>
        bool operator==(const CellFaceKeyOf<Other>& o) const {
            // The places as bits, as the hash reads them: a place that is not a number still
            // finds its own picture.
            return selected == o.selected && font == o.font &&
                   std::memcmp(place.data(), o.place.data(), sizeof place) == 0 &&
                   std::string_view(label) == std::string_view(o.label);
        }
    };
    using CellFaceKey = CellFaceKeyOf<std::string>;
    using CellFaceLookup = CellFaceKeyOf<std::string_view>;
    struct CellFaceHash {
        using is_transparent = void;
        template <class Text>
        size_t operator()(const CellFaceKeyOf<Text>& k) const;
    };
    struct CellFaceEqual {
        using is_transparent = void;
        template <class A, class B>
        bool operator()(const CellFaceKeyOf<A>& a, const CellFaceKeyOf<B>& b) const {
            return a == b;
        }
    };
    std::unordered_map<CellFaceKey, CellPicture, CellFaceHash, CellFaceEqual> fCellFaces;
    size_t fCellFaceBytes = 0;
    // Counts the view's drawings: pictures not used in the current one may go for new ones.
    uint64_t fDrawingCount = 0;
    int fCellFacePictures = 0;
    int fCellFaceDirectCopies = 0;
};
