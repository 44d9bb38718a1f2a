/*
 * Lets the user edit a list of library paths in a dialog that works on its own copy.
 * DoDialogEditLibList copies the paths into the panel, runs it, and writes the result back only
 * when it ends with Ok. Inside, a table row is an index into fPaths, so each change to that array
 * has to be followed by UpdateTable, which brings the table, the count and the Remove button back
 * in step.
 */
#include "app/rubrics/CPanelEditLibList.h"

#include <algorithm>

#include "app/CAppResources.h"
#include "app/rubrics/CRubricLibHelpers.h"
#include "objects/plugin/WKServices.h"
#include "views/dialogs/CBDialogRun.h"
#include "views/dialogs/CBPanelFolders.h"
#include "widgets/conversions/JCConversions.h"
#include "widgets/dialogs/JCDialogKeys.h"
#include "widgets/dialogs/JCDialogs.h"
#include "widgets/windows/JCWindowPlacement.h"

namespace {

constexpr int kWindowWidth = 1024;
constexpr int kWindowHeight = 720;
constexpr int kWindowMinHeight = 320;
constexpr int kColumnWidth = 180;
constexpr int kColumnMinWidth = 20;
// Visible and offered in the header's menu, as the navigation table's columns.
constexpr int kColumnFlags =
    juce::TableHeaderComponent::visible | juce::TableHeaderComponent::appearsOnColumnMenu;

constexpr unsigned int kBindAll = kJCBindLeft | kJCBindTop | kJCBindRight | kJCBindBottom;
constexpr unsigned int kBindBottomLeft = kJCBindLeft | kJCBindBottom;
constexpr unsigned int kBindBottomWide = kJCBindLeft | kJCBindRight | kJCBindBottom;
constexpr unsigned int kBindBottomRight = kJCBindRight | kJCBindBottom;

juce::String Localised(const char* text) {
    // The lookup takes no domain as an argument, so the domain is set before each one and not
    // relied on from an earlier call.
    WKLocaleSetDomain("Application");
    return ZK2JCString(ZKString(WKLocaleGetString(text)));
}

}  // namespace

CPanelEditLibList::CPanelEditLibList(const ZKFilePathArray& paths,
                                     const ZKFilePathArray& unreadable)
    : fPaths(paths),
      fUnreadable(unreadable),
      fTable(this, kTableOptions),
      fAdd(kJCImage_GenericPlus),
      fRemove(kJCImage_GenericMinus),
      fCancel(Localised("Cancel")),
      fOk(Localised("Ok")) {
    setupOptionsInternal(kTableOptions);
    juce::TableHeaderComponent& header = fTable.getHeader();
    // The column ids are what getCellContent tells the cells apart by; the -1 sets no maximum
    // width.
    header.addColumn(Localised("Library"), kColumnLibrary, kColumnWidth, kColumnMinWidth, -1,
                     kColumnFlags);
    header.addColumn(Localised("Complete Path"), kColumnPath, kColumnWidth, kColumnMinWidth, -1,
                     kColumnFlags);
    fTable.setColour(juce::ListBox::outlineColourId, juce::Colours::grey);
    fTable.setOutlineThickness(1);
    fTable.setModel(this);
    addAndMakeVisible(fTable);
    addAndMakeVisible(fCount);
    fAdd.setTooltip(Localised("Add Libraries..."));
    fRemove.setTooltip(Localised("Remove the Selected Libraries"));
    JCDialogKeys::SetButtons(fCancel, fOk);
    // A braced list needs one element type, hence the casts to the common base.
    for (juce::Button* button : {static_cast<juce::Button*>(&fAdd),
                                 static_cast<juce::Button*>(&fRemove),
                                 static_cast<juce::Button*>(&fCancel),
                                 static_cast<juce::Button*>(&fOk)}) {
        button->addListener(this);
        addAndMakeVisible(button);
    }
    // Runs resized(), which gives the controls their first places.
    setSize(kDesignWidth, kDesignHeight);
    UpdateTable();
}

CPanelEditLibList::~CPanelEditLibList() {
    // The table is a member and outlives this body, while its model is this panel: the link is cut
    // before the panel comes apart.
    fTable.setModel(nullptr);
}

int CPanelEditLibList::getNumRows() {
    return static_cast<int>(fPaths.size());
}

void CPanelEditLibList::getCellContent(int rowNumber, int columnId, JCTableCellKind* kind,
                                       juce::String* text, juce::Justification*, juce::Colour*) {
    // For a row outside the list the outputs stay as the caller set them.
    if (rowNumber < 0 || rowNumber >= getNumRows()) return;
    const ZKFilePath& path = fPaths[static_cast<size_t>(rowNumber)];
    *kind = kJCTableCellText;
    if (columnId == kColumnLibrary) {
        *text = ZK2JCString(path.ShortFileName());
        // The unreadable paths are those the caller passed in, and they stay the same while the
        // dialog runs. A library added here is not tested, and shows a mark only if its path was
        // among them.
        if (std::find(fUnreadable.begin(), fUnreadable.end(), path) != fUnreadable.end())
            *text << " (" << Localised(CRubricLibHelpers::UnreadableMark(path)) << ")";
    } else if (columnId == kColumnPath) {
        *text = CRubricLibHelpers::IsAppLib(path) ? Localised("<Libraries>")
                                                  : ZK2JCString(path.String());
    }
}

void CPanelEditLibList::selectedRowsChanged(int) {
    fRemove.setEnabled(fTable.getNumSelectedRows() > 0);
}

void CPanelEditLibList::UpdateTable() {
    // The table takes in the changed rows first, because the Remove button below is set from its
    // selection.
    fTable.updateAndRepaint(true);
    const size_t count = fPaths.size();
    juce::String text;
    if (count == 1) {
        text << "1 " << Localised("Item");
    } else if (count > 1) {
        text << juce::String(static_cast<unsigned int>(count)) << " " << Localised("Items");
    } else {
        text = Localised("No Item");
    }
    fCount.setText(text, juce::dontSendNotification);
    fRemove.setEnabled(fTable.getNumSelectedRows() > 0);
}

void CPanelEditLibList::DoLibAdd() {
    ZKFilePathArray chosen;
    if (!CBPanelFolders::OpenFiles(CBPanelFolders::kOpenDocument, &chosen,
                                   Localised("Select Libraries"), "zkl", true, this)) {
        return;
    }
    fPaths.insert(fPaths.end(), chosen.begin(), chosen.end());
    // Sorting moves the rows, so the last added library is remembered by its path and not by its
    // index.
    CRubricLibHelpers::RemoveLibPathsDuplicatesAndSortByFileName(&fPaths);
    // Relies on at least one chosen path when OpenFiles returns true. The path is kept even if the
    // list already held it.
    fLastAdded = chosen.back();
    UpdateTable();
}

void CPanelEditLibList::DoLibRemove() {
    const juce::SparseSet<int> rows = fTable.getSelectedRows();
    if (rows.isEmpty()) {
        JCBeep();
        return;
    }
    bool removed = false;
    // Goes from the last selected row to the first, because an erase shifts the rows after it:
    // with rows 1 and 3 selected, erasing 3 leaves 1 in place, while erasing 1 first would make 3
    // name the wrong path.
    for (int i = rows.size(); --i >= 0;) {
        const int row = rows[i];
        if (row < 0 || row >= getNumRows()) continue;
        const auto at = fPaths.begin() + row;
        // The application's own libraries stay in the list. In a mixed selection they are passed
        // over silently; the beep comes only when nothing at all was removed.
        if (CRubricLibHelpers::IsAppLib(*at)) continue;
        // Compared before the erase, which invalidates the iterator. Clearing it keeps the caller
        // from being handed a path that is no longer in the list.
        if (*at == fLastAdded) fLastAdded.Clear();
        fPaths.erase(at);
        removed = true;
    }
    if (removed) {
        UpdateTable();
    } else {
        JCBeep();
    }
}

void CPanelEditLibList::buttonClicked(juce::Button* button) {
    if (button == &fAdd) {
        DoLibAdd();
    } else if (button == &fRemove) {
        DoLibRemove();
    } else if (button == &fCancel) {
        // Cancel and Ok differ only in the result they end with; neither touches the caller's
        // list.
        CBEndPanelDialog(*this, kResultCancel);
    } else if (button == &fOk) {
        CBEndPanelDialog(*this, kResultOk);
    }
}

void CPanelEditLibList::resized() {
    // The numbers below are places at the design size, carried over to the present bounds by the
    // edges each control is bound to: the count, bound left and right, stretches, while Cancel and
    // Ok follow the right edge.
    const JCAutoResizer resizer({0, 0, kDesignWidth, kDesignHeight}, getLocalBounds(), 0);
    resizer.SetBounds(&fTable, 4, 4, 792, 340, kBindAll);
    resizer.SetBounds(&fAdd, 20, 364, 16, 16, kBindBottomLeft);
    resizer.SetBounds(&fRemove, 48, 364, 16, 16, kBindBottomLeft);
    resizer.SetBounds(&fCount, 72, 360, 188, 24, kBindBottomWide);
    resizer.SetBounds(&fCancel, 580, 360, 96, 24, kBindBottomRight);
    resizer.SetBounds(&fOk, 688, 360, 96, 24, kBindBottomRight);
}

void CPanelEditLibList::parentHierarchyChanged() {
    auto* window = findParentComponentOfClass<juce::ResizableWindow>();
    // JUCE calls this at each change among the parents, also when there is no window above.
    // Remembering the window keeps the limits from being set, and the size from being forced back,
    // more than once for the same window.
    if (window == nullptr || window == fLimitedWindow) return;
    fLimitedWindow = window;
    // The limits constrain the window as it stands when it takes the panel: the panel's size is
    // given back afterwards.
    const juce::Rectangle<int> wanted = getLocalBounds();
    // The least height is well below the opening one, 320 against 720, so the window can be made
    // lower; the least width is the opening width.
    JCWindowOnScreen::SetLimitsWithinWorkArea(window, kWindowWidth, kWindowMinHeight);
    if (!wanted.isEmpty()) window->setContentComponentSize(wanted.getWidth(), wanted.getHeight());
}

bool DoDialogEditLibList(ZKFilePathArray* paths, ZKFilePath* lastAdded,
                         const juce::Component* parent, const ZKFilePathArray& unreadable) {
    if (paths == nullptr) return false;
    WKLocaleSetDomain("Application");
    CPanelEditLibList panel(*paths, unreadable);
    // Sized before the dialog takes the panel, since parentHierarchyChanged reads this size and
    // gives it back to the window.
    panel.setBounds(
        JCFitContentSize(JCWindowOnScreen::GetWorkAreaNear(parent), kWindowWidth, kWindowHeight));
    const int result = CBRunPanelDialog(panel, Localised("Libraries"), parent, true);
    // With a result other than Ok both outputs keep what the caller had in them.
    if (result != CPanelEditLibList::kResultOk) return false;
    *paths = panel.GetPaths();
    // Replaced after each Ok, also when this run added nothing.
    if (lastAdded != nullptr) *lastAdded = panel.GetLastAdded();
    return true;
}
