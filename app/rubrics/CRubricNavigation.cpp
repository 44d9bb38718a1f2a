/*
 * Lists the shapes of the fore layer edited in the active score window, and keeps the table's
 * selected rows and the view's selection in step. The idle pass compares the identifiers of the
 * document, layer, shape array and selection with those stored at the last change, and refreshes
 * only on a difference or when forced. Layer and view are not held as pointers: the table
 * callbacks and commands look them up again from the stored identifiers. In the other direction, a
 * row selection made in the table is written to the shapes and its new identifier is stored, so
 * that the idle pass does not treat it as news.
 */
#include "app/rubrics/CRubricNavigation.h"

#include "app/CApplication.h"
#include "engine/documents/WKDocumentMgr.h"
#include "graphics/geometry/ZGGeometry.h"
#include "kernel/text/ZKStringForms.h"
#include "objects/layers/ZKObjectLayerFore.h"
#include "objects/plugin/WKServices.h"
#include "objects/shapes/ZKObjectShape.h"
#include "objects/shapes/ZKObjectSymbolAlias.h"
#include "objects/shapes/ZKObjectSymbolGroup.h"
#include "objects/shapes/ZTObjectShapeArray.h"
#include "tree/core/ZKTree.h"
#include "tree/nodes/ZKNode.h"
#include "tree/selections/ZKTreeSel.h"
#include "views/score/CSRendCtrl.h"
#include "views/score/CSRendLayer.h"
#include "views/score/CSWindow.h"
#include "widgets/conversions/JCConversions.h"
#include "widgets/drawing/JCDrawing.h"
#include "widgets/windows/JCWindowPlacement.h"

namespace {

// The frame in which resized() states its positions; the resizer carries them over to the real
// bounds by the binding flags below.
constexpr int kDesignWidth = 200;
constexpr int kDesignHeight = 400;
constexpr unsigned int kTopFullWidth = kJCBindLeft | kJCBindRight | kJCBindTop;
constexpr unsigned int kBottomFullWidth = kJCBindLeft | kJCBindRight | kJCBindBottom;
constexpr unsigned int kStretched = kJCBindLeft | kJCBindRight | kJCBindTop | kJCBindBottom;

constexpr int kColumnMinWidth = 20;
constexpr int kColumnNoMaxWidth = -1;
// Shown and listed in the header's column menu; never resized, dragged or sorted.
constexpr int kColumnFlags =
    juce::TableHeaderComponent::visible | juce::TableHeaderComponent::appearsOnColumnMenu;
constexpr int kTimeDecimals = 2;

juce::String Localised(const char* text) {
    WKLocaleSetDomain("Application");
    return ZK2JCString(ZKString(WKLocaleGetString(text)));
}

// Null for a missing node, a node without an object and an object of another class. The class
// check is what makes the downcast valid.
ZKObjectLayerFore* AsForeLayer(const ZKNode* node) {
    ZKObject* object = node != nullptr ? node->Object() : nullptr;
    if (object == nullptr || !object->IsKindOf(ZKObjectLayerFore::_ClassQCastFlag()))
        return nullptr;
    return static_cast<ZKObjectLayerFore*>(object);
}

// The fore layer edited in the view's column, looked up through the view's tree by identifier:
// the column's node pointer may still name a layer an undo just took away.
ZKObjectLayerFore* EditedForeLayerOf(const CSRendLayer& view, ZKNodeID* id) {
    const CSRendCtrl* column = view.GetRendCtrl();
    const ZKTree* tree = view.GetTree();
    *id = column != nullptr ? column->GetCurrentEditedLayerID() : kZKNullNodeID;
    // The identifier has been written out by now, so a caller can receive one together with a null
    // layer.
    if (tree == nullptr || *id == kZKNullNodeID) return nullptr;
    return AsForeLayer(tree->GetNode(*id));
}

}  // namespace

CRubricNavigation::CRubricNavigation(const juce::String& title, int number)
    : CRubricBase(title, number), fTable(this, kTableOptions) {
    fHeader.listeners.add(this);
    addAndMakeVisible(fHeader);
    juce::TableHeaderComponent& columns = fTable.getHeader();
    columns.addColumn(Localised("Time"), kColumnTime, 72, kColumnMinWidth, kColumnNoMaxWidth,
                      kColumnFlags);
    columns.addColumn(Localised("Name"), kColumnName, 144, kColumnMinWidth, kColumnNoMaxWidth,
                      kColumnFlags);
    columns.addColumn(juce::String(), kColumnKind, 20, kColumnMinWidth, kColumnNoMaxWidth,
                      kColumnFlags);
    // From here the table calls back into this object for its rows and cells.
    fTable.setModel(this);
    addAndMakeVisible(fTable);
    fFooter.setBackgroundColor(kJCColorStdPanelHeader);
    addAndMakeVisible(fFooter);
    fRelativeToggle.setButtonText(Localised("View Relative Time"));
    fRelativeToggle.addListener(this);
    addAndMakeVisible(fRelativeToggle);
    fTable.updateAndRepaint(true);
    NotifyCurrentTreeSelHasChanged();
}

// The table is a member and outlives this body, so its model pointer is cleared first; the
// listeners are likewise removed while both ends still exist.
CRubricNavigation::~CRubricNavigation() {
    fRelativeToggle.removeListener(this);
    fHeader.listeners.remove(this);
    fTable.setModel(nullptr);
}

CSWindow* CRubricNavigation::FindActiveScoreWindow() const {
    return CApplication::sShared != nullptr ? CApplication::sShared->GetActiveWindowScore()
                                            : nullptr;
}

// The one route by which table clicks and header buttons reach the view's menu commands.
bool CRubricNavigation::SendRendererCommand(CSRendLayer& renderer, int command) {
    return renderer.DoMenuCommand(command);
}

// Looks up the document, then the node, at each call. A closed document or a removed layer
// therefore gives null instead of a stale pointer, and callers must handle that.
ZKObjectLayerFore* CRubricNavigation::GetCurrentForeLayer() const {
    if (fDocumentID == kWKNullDocumentID || fLayerID == kZKNullNodeID) return nullptr;
    const WKDocument* document = WKDocumentMgr::sShared.GetDocumentByID(fDocumentID);
    const ZKTree* tree = document != nullptr ? document->Tree() : nullptr;
    return tree != nullptr ? AsForeLayer(tree->GetNode(fLayerID)) : nullptr;
}

// The active window's view counts only while it shows the followed document. If another document's
// window comes to the front between two idle passes, this gives null, and a click here does not
// act on the wrong score.
CSRendLayer* CRubricNavigation::GetCurrentRendLayer() const {
    if (fDocumentID == kWKNullDocumentID) return nullptr;
    const CSWindow* window = FindActiveScoreWindow();
    CSRendLayer* view = window != nullptr ? window->GetCurrentRendLayerTarget(false) : nullptr;
    if (view == nullptr || view->GetDocument() == nullptr ||
        view->GetDocument()->DocumentID() != fDocumentID)
        return nullptr;
    return view;
}

// Follows the active view by polling. While visible, it gathers the current identifiers, compares
// them with the stored ones and updates as little as the difference asks for; once hidden, it
// clears what was followed a single time and then stays idle.
void CRubricNavigation::idlingCallbackSub() {
    if (IsRubricVisible()) {
        const CSWindow* window = FindActiveScoreWindow();
        const CSRendLayer* view =
            window != nullptr ? window->GetCurrentRendLayerTarget(false) : nullptr;
        ZKNodeID layerID = kZKNullNodeID;
        const ZKObjectLayerFore* layer =
            view != nullptr ? EditedForeLayerOf(*view, &layerID) : nullptr;
        // 0 stands for no layer to list, and leads to ClearFollowed below.
        const uint32_t arrayID = layer != nullptr ? layer->GetArrayID() : 0;
        const uint32_t selectionID =
            view != nullptr ? view->GetCurrentTreeSelForInspector().TreeSelID() : 0;
        // Nothing is tracked while the rubric is hidden, so its first visible pass refreshes
        // whatever the identifiers say.
        if (!fWasVisible) fForceRefresh = true;
        fWasVisible = true;
        // Another window or another edited layer is a change of what is followed, which the
        // array identifier alone would not always tell.
        const WKDocumentID documentID = view != nullptr && view->GetDocument() != nullptr
                                            ? view->GetDocument()->DocumentID()
                                            : kWKNullDocumentID;
        const bool sameLayer =
            layer == nullptr || (documentID == fDocumentID && layerID == fLayerID);
        // Without a layer the view's selection does not matter: a rubric already cleared stays
        // as it is rather than clearing and repainting its table at every pass.
        const bool alreadyClear = arrayID == 0 && fArrayID == 0 && fDocumentID == kWKNullDocumentID;
        // A forced refresh overrides both reasons for doing nothing, even for a rubric already
        // cleared.
        const bool unchanged =
            !fForceRefresh &&
            (alreadyClear || (selectionID == fLastTreeSelID && arrayID == fArrayID && sameLayer));
        if (!unchanged) {
            if (arrayID == 0) {
                ClearFollowed();
            } else {
                // The two kinds of change cost differently. If only the selection identifier
                // moves, say from 7 to 8, the rows are selected anew but the table's content is
                // not updated; a new array or layer needs both.
                const bool listChanged = arrayID != fArrayID || !sameLayer;
                const bool selectionChanged = selectionID != fLastTreeSelID;
                // Stored before the table is touched, because getNumRows and getCellContent find
                // the layer through these fields.
                fDocumentID = documentID;
                fLayerID = layerID;
                fArrayID = arrayID;
                fLastTreeSelID = selectionID;
                if (listChanged || fForceRefresh) fTable.updateAndRepaint(true);
                if (selectionChanged || listChanged || fForceRefresh)
                    NotifyCurrentTreeSelHasChanged();
            }
        }
    } else if (fWasVisible) {
        // Reset here so that later hidden passes skip this branch.
        fWasVisible = false;
        ClearFollowed();
    }
    // Dropped at each pass, used or not. A request made while hidden is not lost in effect, since
    // becoming visible forces a refresh anyway.
    fForceRefresh = false;
}

// The identifiers go first: with them null the lookups find no layer, so the table update sees
// zero rows and the header reads "No Selection".
void CRubricNavigation::ClearFollowed() {
    fDocumentID = kWKNullDocumentID;
    fLayerID = kZKNullNodeID;
    fArrayID = 0;
    fLastTreeSelID = 0;
    fTable.updateAndRepaint(true);
    NotifyCurrentTreeSelHasChanged();
}

// Lets go whichever document is named, without asking the view for anything. The table empties at
// once, and the force flag makes the next idle pass determine anew what to follow.
void CRubricNavigation::NotifyDropFollowed(const WKDocument*, bool) {
    fDocumentID = kWKNullDocumentID;
    fLayerID = kZKNullNodeID;
    fArrayID = 0;
    fLastTreeSelID = 0;
    fForceRefresh = true;
    fTable.updateAndRepaint(true);
}

// Carries the view's selection into the table and the layer's name into the header. Without a
// layer or a view the set of rows stays empty, which deselects everything.
void CRubricNavigation::NotifyCurrentTreeSelHasChanged() {
    const ZKObjectLayerFore* layer = GetCurrentForeLayer();
    const CSRendLayer* view = GetCurrentRendLayer();
    const ZKObjectLayerFore::ShapeArray* shapes = layer != nullptr ? layer->GetShapes() : nullptr;
    juce::SparseSet<int> rows;
    if (shapes != nullptr && view != nullptr) {
        const auto count = static_cast<uint32_t>(shapes->size());
        for (uint32_t i = 0; i < count; ++i) {
            if (!ZTObjectShapeArray_IsSelected(*shapes, i, view->GetNSClient())) continue;
            // Consecutive selected rows make one range.
            uint32_t end = i + 1;
            while (end < count && ZTObjectShapeArray_IsSelected(*shapes, end, view->GetNSClient()))
                ++end;
            rows.addRange({static_cast<int>(i), static_cast<int>(end)});
            // Row end is known to be unselected or past the list, so the loop's own increment may
            // skip it. With rows 2, 3, 4 and 7 selected, the first range is 2 up to 5, the search
            // resumes at 6, and the second range is 7 up to 8.
            i = end;
        }
    }
    // Silent, because a notification would run selectedRowsChanged and write the same selection
    // back into the view.
    fTable.setSelectedRows(rows, juce::dontSendNotification);
    fTable.scrollToEnsureSelectionIsOnscreen();
    fHeader.RefreshInfoForCurrentEditedLayer(layer);
}

// No layer, or one without a shape array, counts as an empty table.
int CRubricNavigation::getNumRows() {
    const ZKObjectLayerFore* layer = GetCurrentForeLayer();
    const ZKObjectLayerFore::ShapeArray* shapes = layer != nullptr ? layer->GetShapes() : nullptr;
    return shapes != nullptr ? static_cast<int>(shapes->size()) : 0;
}

void CRubricNavigation::getCellContent(int rowNumber, int columnId, JCTableCellKind* kind,
                                       juce::String* text, juce::Justification* justification,
                                       juce::Colour*) {
    *kind = kJCTableCellText;
    *text = juce::String();
    *justification =
        columnId == kColumnKind ? juce::Justification::centred : juce::Justification::centredLeft;
    // The outputs already hold a blank text cell here, so a row beyond the present list, possible
    // when shapes went away since the last update, simply shows nothing.
    const ZKObjectLayerFore* layer = GetCurrentForeLayer();
    const ZKObjectLayerFore::ShapeArray* shapes = layer != nullptr ? layer->GetShapes() : nullptr;
    if (shapes == nullptr || rowNumber < 0 || static_cast<size_t>(rowNumber) >= shapes->size())
        return;
    const auto row = static_cast<size_t>(rowNumber);
    const ZKObjectShape* shape = (*shapes)[row];
    switch (columnId) {
        case kColumnTime: {
            // Relative time is the distance from the shape in the row above, taken in map units
            // before the conversion to seconds. Shapes at 10 s and 14 s show 10 and 4: the first
            // row has no predecessor and keeps its absolute time.
            double x = ZKObjectShape::GetReferenceMapPosX(shape);
            if (fRelativeTime && row > 0)
                x -= ZKObjectShape::GetReferenceMapPosX((*shapes)[row - 1]);
            char buffer[64];
            *text = strSetasTimeHMS(buffer, x * kZGMapUnitToSecond, kTimeDecimals, false);
            break;
        }
        case kColumnName:
            *text = ZK2JCString(shape->kallGetName());
            break;
        // Aliases show "A" and groups "G"; other shapes leave the cell blank.
        case kColumnKind:
            if (shape->IsKindOf(ZKObjectSymbolAlias::_ClassQCastFlag()))
                *text = "A";
            else if (shape->IsKindOf(ZKObjectSymbolGroup::_ClassQCastFlag()))
                *text = "G";
            break;
        default:
            break;
    }
}

// Goes through getCellContent, so the text is the one the table itself is given.
juce::String CRubricNavigation::GetCellText(int row, int column) {
    JCTableCellKind kind = kJCTableCellText;
    juce::String text;
    juce::Justification justification = juce::Justification::centredLeft;
    juce::Colour colour = kColorTextDefault;
    getCellContent(row, column, &kind, &text, &justification, &colour);
    return text;
}

// Carries the table's selection to the view. The row passed in is ignored and each shape is set
// from its row's state, so deselected rows are cleared as well.
void CRubricNavigation::selectedRowsChanged(int) {
    const ZKObjectLayerFore* layer = GetCurrentForeLayer();
    CSRendLayer* view = GetCurrentRendLayer();
    const ZKObjectLayerFore::ShapeArray* shapes = layer != nullptr ? layer->GetShapes() : nullptr;
    if (shapes == nullptr || shapes->empty() || view == nullptr) return;
    // The selection lives in the shapes' nodes: a copy of the list reaches the same ones.
    ZKObjectLayerFore::ShapeArray targets(*shapes);
    for (uint32_t i = 0; i < static_cast<uint32_t>(targets.size()); ++i) {
        ZTObjectShapeArray_SetSelected(targets, i, view->GetNSClient(),
                                       fTable.isRowSelected(static_cast<int>(i)));
    }
    view->ImmediateRefresh(kCBRendStateLastBuffer, true);
    // The view's new selection is the table's own: the next pass must not push it back.
    fLastTreeSelID = view->GetCurrentTreeSelForInspector().TreeSelID();
}

// Runs the same command as the header's middle button. The clicked cell does not matter, as the
// command is sent to the view without a row.
void CRubricNavigation::cellClicked(int, int, const juce::MouseEvent&) {
    const ZKObjectLayerFore* layer = GetCurrentForeLayer();
    CSRendLayer* view = GetCurrentRendLayer();
    if (layer == nullptr || layer->GetShapes() == nullptr || view == nullptr) return;
    SendRendererCommand(*view, CRubricNavHeader::kCmdGoToSelection);
}

void CRubricNavigation::cellDoubleClicked(int, int, const juce::MouseEvent&) {}

// A repaint is enough: the mode changes the text of the time cells, which is composed on request,
// but neither the rows nor their selection.
void CRubricNavigation::buttonClicked(juce::Button* button) {
    if (button != &fRelativeToggle) return;
    fRelativeTime = fRelativeToggle.getToggleState();
    fTable.repaint();
}

// The command is nonzero only during the header's notification, so it is read and sent on right
// here. Without a view on the followed document the click has no effect.
void CRubricNavigation::controllerChanged(JCController* controller) {
    if (controller != &fHeader || fHeader.GetCommand() == 0) return;
    CSRendLayer* view = GetCurrentRendLayer();
    if (view != nullptr) SendRendererCommand(*view, fHeader.GetCommand());
}

// The header keeps to the top and the footer to the bottom, while the table stretches between
// them. The toggle spans 376 to 392 of the 400 design units and is bound to the bottom, so it
// moves with the footer.
void CRubricNavigation::resized() {
    const JCAutoResizer resizer({0, 0, kDesignWidth, kDesignHeight}, getLocalBounds(), 0);
    resizer.SetBounds(&fHeader, 0, 0, kDesignWidth, kCRubricHeaderHeight, kTopFullWidth);
    resizer.SetBounds(&fTable, 0, kCRubricHeaderHeight, kDesignWidth,
                      kDesignHeight - kCRubricHeaderHeight - kCRubricFooterHeight, kStretched);
    resizer.SetBounds(&fFooter, 0, kDesignHeight - kCRubricFooterHeight, kDesignWidth,
                      kCRubricFooterHeight, kBottomFullWidth);
    resizer.SetBounds(&fRelativeToggle, 8, 376, 184, 16, kBottomFullWidth);
}
