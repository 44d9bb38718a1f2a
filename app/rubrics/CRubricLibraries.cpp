/*
 * Shows one library at a time out of a stack of panels, chosen by a menu or by the previous and
 * next buttons. Index 0 of fPanels is the built-in models, and the menu starts with the panels in
 * the same order, so a menu index below the panel count is a panel index. A new list goes through
 * DataToRubric, which rebuilds and loads the panels, drops failures, then rebuilds the menu and
 * chooses a panel. Each panel holds its own document, given up while that library is open in a
 * window. Idle calls carry out requested refreshes and update the current view.
 */
#include "app/rubrics/CRubricLibraries.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "app/CAppLookAndFeel.h"
#include "app/CAppResources.h"
#include "app/CApplication.h"
#include "app/CDocument.h"
#include "app/rubrics/CPanelEditLibList.h"
#include "app/rubrics/CRubricLibHelpers.h"
#include "engine/documents/WKDocument.h"
#include "engine/documents/WKDocumentMgr.h"
#include "engine/start/WKLibStart.h"
#include "kernel/files/ZKFileUtils.h"
#include "objects/plugin/WKServices.h"
#include "tree/core/ZKTree.h"
#include "views/library/CLRenderer.h"
#include "widgets/conversions/JCConversions.h"
#include "widgets/dialogs/JCDialogs.h"
#include "widgets/drawing/JCDrawing.h"
#include "widgets/windows/JCWindowPlacement.h"

namespace {

constexpr int kPanelDesignWidth = 200;
constexpr int kPanelDesignHeight = 400;
constexpr int kScrollbarThickness = kCAppLookAndFeelSmallScrollbarThickness;
constexpr double kSliderMaximum = 5.0;
constexpr double kSliderInitial = 3.0;
constexpr float kStatusFontHeight = 40.0f;
// Both previous and next buttons: flat, their picture kept still when pressed.
constexpr unsigned int kStepButtonOptions = kJCZuttonFlat | kJCZuttonNoPressShift;

constexpr unsigned int kStretched = kJCBindLeft | kJCBindTop | kJCBindRight | kJCBindBottom;
constexpr unsigned int kRightTall = kJCBindTop | kJCBindRight | kJCBindBottom;
constexpr unsigned int kBottomWide = kJCBindLeft | kJCBindRight | kJCBindBottom;
constexpr unsigned int kCentred = kJCBindCentreX | kJCBindCentreY;

juce::String Localised(const char* text) {
    WKLocaleSetDomain("Application");
    return ZK2JCString(ZKString(WKLocaleGetString(text)));
}

// The libraries that cannot be read, each in a paragraph of its own: its name, its path, and
// why, in the words File > Open uses, but for a file no longer there, which the path already
// shows.
juce::String UnreadableLines(const ZKFilePathArray& paths) {
    // Each paragraph starts with its own blank line, so the text can directly follow a heading
    // sentence; an empty list gives an empty string.
    juce::String lines;
    for (const ZKFilePath& path : paths) {
        lines << "\n\n\"" << ZK2JCString(path.ShortFileName()) << "\"\n"
              << ZK2JCString(path.String()) << "\n"
              << (ZKFileUtils::GetEntryKind(path) == ZKFileUtils::kEntryMissing
                      ? Localised("The file is no longer there: it was moved, renamed or deleted.")
                      : CDocument::DescribeOpenFailure(path, kWKDocumentTypeLibrary));
    }
    return lines;
}

bool Contains(const ZKFilePathArray& paths, const ZKFilePath& path) {
    return std::find(paths.begin(), paths.end(), path) != paths.end();
}

}  // namespace

int CRubricLibContentDimIndex(double sliderValue) {
    if (!std::isfinite(sliderValue)) return 0;
    // The current rounding mode of the floating-point unit is to the nearest, halves to even.
    const double rounded = std::nearbyint(sliderValue);
    const int last = static_cast<int>(std::size(kIdealContentDim)) - 1;
    // Both limits are tested as doubles, before the cast, because converting a double beyond the
    // range of int is undefined.
    if (rounded <= 0.0) return 0;
    if (rounded >= last) return last;
    return static_cast<int>(rounded);
}

// The panel.

CRubricLibPanel::CRubricLibPanel(const ZKFilePath& path, bool defaultModels)
    : fPath(path), fDefaultModels(defaultModels), fScrollbar(kJCOrientationVertical) {
    // The scroll bar, the footer and the status start hidden; RefreshAll, at the end, shows the
    // ones that suit the panel's state.
    addChildComponent(fScrollbar);
    fFooter.setBackgroundColor(kJCColorStdPanelHeader);
    addChildComponent(fFooter);
    fSeparator.setSeparatorColor(juce::Colours::white);
    fSeparator.setSeparatorThickness(1);
    addAndMakeVisible(fSeparator);
    fSlider.setSliderStyle(juce::Slider::LinearHorizontal);
    fSlider.setTextBoxStyle(juce::Slider::NoTextBox, true, 0, 0);
    JCEasyCtrlSetup(this, fSlider, 0.0, kSliderMaximum);
    // The notification arrives later, as a message. If there is no view by then,
    // sliderValueChanged ignores it.
    fSlider.setValue(kSliderInitial, juce::sendNotificationAsync);
    fSlider.setTooltip(Localised("Size of the models"));
    CAppLookAndFeelSetup(&fStatus, kCAppLookAndFeelDefault);
    fStatus.setFontHeight(kStatusFontHeight);
    fStatus.setColour(juce::Label::textColourId, kSttEditedColor);
    fStatus.setJustificationType(juce::Justification::centred);
    addChildComponent(fStatus);
    RefreshAll();
}

CRubricLibPanel::~CRubricLibPanel() {
    fSlider.removeListener(this);
    // The view goes first, while the document it draws is still held by the panel's own use.
    DeleteRenderer();
    if (fDocument != nullptr && fDocument->ReleaseUse() <= 0) fDocument->Delete();
    fDocument = nullptr;
}

// Loads at most once: a panel that has its document keeps it, so running this over all panels
// reads no file twice. A failure sticks too, and the file is not tried again while fFailed is set.
void CRubricLibPanel::ReloadLibrary() {
    if (fDocument == nullptr && !fFailed) {
        auto* document = new WKDocument(kWKDocumentTypeLibrary, kWKDocumentFlagNotRegistered);
        // Named, so that the models take no number from the user's untitled documents.
        const int status =
            fDefaultModels
                ? WKLibStart::BuildTreeOfDefaultShapes(document, ZKString("Defaults Symbols"))
                : document->OnDocumentOpen(fPath, 0, false);
        // The document stays in a local variable until loading has worked, so a non-null fDocument
        // always means a filled, read-only library. Nothing else knows of a failed one, which is
        // therefore deleted right here.
        if (status != 0) {
            document->Delete();
            fFailed = true;
        } else {
            // The built-in models are made through the edits themselves: the tree is closed to
            // edits only once filled.
            document->Tree()->SetReadOnly(true);
            fDocument = document;
        }
    }
    RefreshAll();
}

// The mark is set before the release, because ReleaseLibrary ends in RefreshAll, which picks the
// status text by it.
void CRubricLibPanel::MarkUnreadable() {
    fFailed = true;
    ReleaseLibrary();
}

// Gives the document up without recording a failure. A panel that has not failed then shows
// "Edited", and the next ReloadLibrary reads its file again.
void CRubricLibPanel::ReleaseLibrary() {
    if (fDocument != nullptr) {
        // The view holds a use of its own and lets the document go with it in RefreshAll.
        if (fDocument->ReleaseUse() <= 0) fDocument->Delete();
        // Cleared before RefreshAll, which takes the null pointer as its cue to delete the view.
        fDocument = nullptr;
    }
    RefreshAll();
}

// The view is told that it is closing while it is still whole and inside the panel. Clearing the
// pointer makes a second call return at once and lets RefreshAll make a new view when a document
// is back.
void CRubricLibPanel::DeleteRenderer() {
    if (fRenderer == nullptr) return;
    fRenderer->OnClosing();
    removeChildComponent(fRenderer);
    delete fRenderer;
    fRenderer = nullptr;
}

// Puts the panel into one of two states, decided by fDocument alone: the view with its scroll bar
// and footer, or the status text in their place. A view that already exists is kept, so repeated
// calls do not disturb what it shows.
void CRubricLibPanel::RefreshAll() {
    if (fDocument != nullptr) {
        if (fRenderer == nullptr) {
            fRenderer = new CLRenderer(fDocument, nullptr);
            fRenderer->AttachScrollbars(nullptr, &fScrollbar);
            fRenderer->SetContentDimension(
                kIdealContentDim[CRubricLibContentDimIndex(fSlider.getValue())]);
            addAndMakeVisible(fRenderer);
            fRenderer->completeCreationIfNeeded();
        }
        fScrollbar.setVisible(true);
        fFooter.setVisible(true);
        fStatus.setVisible(false);
    } else {
        DeleteRenderer();
        fScrollbar.setVisible(false);
        fFooter.setVisible(false);
        // A panel with neither document nor failure has given its library up to a window, or has
        // not loaded it yet.
        fStatus.setText(Localised(fFailed ? "Library ?" : "Edited"), juce::dontSendNotification);
        fStatus.setVisible(true);
    }
    // A view made just above has no bounds until this runs.
    resized();
}

// The suffix depends on the same two fields as the status in RefreshAll, so the menu must be
// rebuilt whenever a panel's state changes. The failure is tested first, since a failed panel has
// no document either.
juce::String CRubricLibPanel::GetMenuName() const {
    if (fDefaultModels) return Localised("Defaults Symbols");
    juce::String name = ZK2JCString(fPath.ShortFileName());
    if (fFailed) {
        name << " (" << Localised(CRubricLibHelpers::UnreadableMark(fPath)) << ")";
    } else if (fDocument == nullptr) {
        name << " (" << Localised("Edited") << ")";
    }
    return name;
}

ZKTreeSel CRubricLibPanel::GetCurrentShapeModel() const {
    if (fRenderer == nullptr || fDocument == nullptr) return kZKNullTreeSel;
    // Between a click and the view's next refresh the kept selection is stale: the node states
    // are what the user sees.
    ZKTreeSel selection = fRenderer->IsSelectionValid()
                              ? fRenderer->GetCurrentTreeSelForInspector()
                              : ZKTreeSelWithNState(fDocument->Tree(), fRenderer->GetNSClient());
    // Exactly one selected node counts as a model; none, or two and more, give the null selection.
    return selection.Nodes().size() == 1 ? selection : kZKNullTreeSel;
}

// A move of the slider without a view is not lost: RefreshAll reads the slider when it makes the
// next view.
void CRubricLibPanel::sliderValueChanged(juce::Slider* slider) {
    if (slider != &fSlider || fRenderer == nullptr) return;
    fRenderer->SetContentDimension(kIdealContentDim[CRubricLibContentDimIndex(fSlider.getValue())]);
}

// Positions are written for a panel of 200 by 400, and the bind flags carry them over to the real
// size. The slider, for example, runs from 8 to 192 and is bound left and right, so it keeps a
// margin of 8 on both sides at other widths.
void CRubricLibPanel::resized() {
    const JCAutoResizer resizer({0, 0, kPanelDesignWidth, kPanelDesignHeight}, getLocalBounds(),
                                0);
    const int w = kPanelDesignWidth;
    const int h = kPanelDesignHeight;
    const int s = kScrollbarThickness;
    const int f = kCRubricFooterHeight;
    resizer.SetBounds(fRenderer, 0, 0, w - s, h - f, kStretched);
    resizer.SetBounds(&fScrollbar, w - s, 0, s, h - f, kRightTall);
    resizer.SetBounds(&fStatus, 2, 130, 196, 60, kCentred);
    resizer.SetBounds(&fFooter, 0, h - f, w, f, kBottomWide);
    resizer.SetBounds(&fSeparator, 0, h - f, w, 2, kBottomWide);
    resizer.SetBounds(&fSlider, 8, h - f + 8, 184, 16, kBottomWide);
}

// The rubric.

CRubricLibraries::CRubricLibraries(const juce::String& title, int number)
    : CRubricBase(title, number),
      fPrev(kJCImage_PopupPrev, kJCImage_PopupPrevCK, kStepButtonOptions),
      fNext(kJCImage_PopupNext, kJCImage_PopupNextCK, kStepButtonOptions) {
    JCEasyCtrlSetup(this, fHeader, kJCColorStdPanelHeader);
    JCEasyCtrlSetup(this, fMenu, juce::String());
    JCEasyCtrlSetup(this, fPrev, kStepButtonOptions);
    JCEasyCtrlSetup(this, fNext, kStepButtonOptions);
    fPrev.setTooltip(Localised("Previous Library"));
    fNext.setTooltip(Localised("Next Library"));
    ZKFilePathArray paths;
    CRubricLibHelpers::GrabLibPathsFromPrefsAndMore(&paths);
    // With no wanted path and no current one yet, the choice falls on panel 0.
    DataToRubric(paths, ZKFilePath());
    // DataToRubric has loaded what it could by now and dropped the failures found in the Libraries
    // folder, so these are failures among the libraries the user added.
    fUnreadableAtStart = FailedLibPaths();
}

CRubricLibraries::~CRubricLibraries() {
    fMenu.removeListener(this);
    fPrev.listeners.remove(this);
    fNext.listeners.remove(this);
    // Cleared before the loop, so that it never points at a deleted panel.
    fCurrentPanel = nullptr;
    for (CRubricLibPanel* panel : fPanels) {
        removeChildComponent(panel);
        delete panel;
    }
    fPanels.clear();
}

// The order of the steps matters: panels must exist to be loaded, be loaded before failures can be
// dropped, and be settled before the menu takes their names. The choice comes last because it
// selects a menu entry by index. An empty wanted path keeps the current library if it is still
// listed; otherwise panel 0 is shown.
void CRubricLibraries::DataToRubric(const ZKFilePathArray& paths, const ZKFilePath& wanted) {
    RebuildLibPanels(paths);
    SynchronizeEditedLibPanels();
    // A file of the Libraries folder is listed because a scan found it; one the user added is
    // listed because the user asked, and stays until the user removes it.
    RemoveFailedLibPanels(
        [](const ZKFilePath& path) { return !CRubricLibHelpers::IsAppLib(path); });
    RebuildLibMenu();
    // Copied: the current path is cleared before it is looked for.
    const ZKFilePath shown = wanted.IsEmpty() ? fCurrentPath : wanted;
    SetCurrentLibPanel(shown);
}

// Index 0 is left out, as the built-in models have no path. Failed panels are included, so a
// marked library stays in the list that is edited and saved.
void CRubricLibraries::RubricToData(ZKFilePathArray* paths) const {
    paths->clear();
    for (int index = 1; index < fPanels.size(); ++index)
        paths->push_back(fPanels[index]->GetLibPath());
}

// Panels are matched by path and moved over, so a library that stays listed keeps its document and
// view. With panels for A and B and the new paths B and C, B's panel moves, C gets a new one, and
// A's is left in old and deleted.
void CRubricLibraries::RebuildLibPanels(const ZKFilePathArray& paths) {
    juce::Array<CRubricLibPanel*> old;
    old.swapWith(fPanels);
    // Panel 0 has no path to be found by, so it is carried over by its place; it is made when
    // there are no panels yet.
    if (!old.isEmpty()) {
        fPanels.add(old.removeAndReturn(0));
    } else {
        auto* panel = new CRubricLibPanel(ZKFilePath(), true);
        addAndMakeVisible(panel);
        fPanels.add(panel);
    }
    for (const ZKFilePath& path : paths) {
        unsigned int index = 0;
        if (FindLibPanelByLibPath(old, path, &index)) {
            // A matched panel leaves old at once, so what old holds after the loop is exactly what
            // the new list no longer names.
            fPanels.add(old.removeAndReturn(static_cast<int>(index)));
        } else {
            auto* panel = new CRubricLibPanel(path, false);
            addAndMakeVisible(panel);
            fPanels.add(panel);
        }
    }
    for (CRubricLibPanel* panel : old) {
        // fCurrentPath is kept, so that DataToRubric can still look for it and fall back to panel
        // 0 when it is gone.
        if (panel == fCurrentPanel) fCurrentPanel = nullptr;
        removeChildComponent(panel);
        panel->ReleaseLibrary();
        delete panel;
    }
}

// While a library is open in a window its panel gives up its own copy; once the window's document
// is gone, the next run reads the file again and shows what was saved. Panel 0 has no file that
// could be open, so it just loads.
void CRubricLibraries::SynchronizeEditedLibPanels() {
    for (int index = 0; index < fPanels.size(); ++index) {
        CRubricLibPanel* panel = fPanels[index];
        if (index > 0 && IsLibraryOpenInWindow(panel->GetLibPath())) {
            panel->ReleaseLibrary();
        } else {
            panel->ReloadLibrary();
        }
    }
    // Panels added since the last layout get their bounds here.
    resized();
}

ZKFilePathArray CRubricLibraries::RemoveFailedLibPanels(
    const std::function<bool(const ZKFilePath&)>& keep) {
    ZKFilePathArray removed;
    // Going backwards keeps the indexes still to be visited unchanged when a panel is removed, and
    // inserting at the front gives the answer in the order of the list. The loop stops at 1, so
    // the built-in models stay even if they failed.
    for (int index = fPanels.size() - 1; index >= 1; --index) {
        CRubricLibPanel* panel = fPanels[index];
        if (!panel->HasFailed() || keep(panel->GetLibPath())) continue;
        removed.insert(removed.begin(), panel->GetLibPath());
        fPanels.remove(index);
        RemoveLibPanel(panel);
    }
    return removed;
}

ZKFilePathArray CRubricLibraries::FailedLibPaths() const {
    ZKFilePathArray failed;
    for (int index = 1; index < fPanels.size(); ++index) {
        if (fPanels[index]->HasFailed()) failed.push_back(fPanels[index]->GetLibPath());
    }
    return failed;
}

// Deletes the panel but does not touch fPanels or the menu: the caller takes it out of the array
// first and rebuilds the menu afterwards.
void CRubricLibraries::RemoveLibPanel(CRubricLibPanel* panel) {
    if (panel == fCurrentPanel) fCurrentPanel = nullptr;
    removeChildComponent(panel);
    panel->ReleaseLibrary();
    delete panel;
}

// Ids start at 1 because a ComboBox reserves 0 for no selection. With three panels, indexes 0 to 2
// are the panels, 3 is the line, 4 opens the current library and 5 edits the list; comboBoxChanged
// counts on these places. Clearing the menu also loses its selection, so each caller selects an
// entry again afterwards.
void CRubricLibraries::RebuildLibMenu() {
    fMenu.clear(juce::dontSendNotification);
    int id = 1;
    for (const CRubricLibPanel* panel : fPanels) fMenu.addItem(panel->GetMenuName(), id++);
    // The "-" entry keeps its place among the indexes but is drawn as a line nobody can choose.
    const int separatorID = id;
    fMenu.addItem("-", id++);
    fMenu.addItem(Localised("Open Current Library"), id++);
    fMenu.addItem(Localised("Edit Library List..."), id++);
    if (juce::PopupMenu* menu = fMenu.getRootMenu()) {
        for (juce::PopupMenu::MenuItemIterator items(*menu, true); items.next();) {
            juce::PopupMenu::Item& item = items.getItem();
            if (item.itemID != separatorID) continue;
            item.isSeparator = true;
            item.isEnabled = false;
        }
    }
}

// Sets the menu, the visible panel, fCurrentPanel and fCurrentPath together, so that they agree.
// An index past the end means panel 0, whose path is empty.
void CRubricLibraries::SetCurrentLibPanel(unsigned int index) {
    fCurrentPanel = nullptr;
    fCurrentPath.Clear();
    const int count = fPanels.size();
    if (count == 0) return;
    if (index >= static_cast<unsigned int>(count)) index = 0;
    // No notification, since comboBoxChanged itself calls this and must not be entered again for
    // the same choice.
    fMenu.setSelectedItemIndex(static_cast<int>(index), juce::dontSendNotification);
    for (int i = 0; i < count; ++i) fPanels[i]->setVisible(i == static_cast<int>(index));
    fCurrentPanel = fPanels[static_cast<int>(index)];
    fCurrentPath = fCurrentPanel->GetLibPath();
}

void CRubricLibraries::SetCurrentLibPanel(const ZKFilePath& path) {
    unsigned int index = 0;
    if (!FindLibPanelByLibPath(fPanels, path, &index)) index = 0;
    SetCurrentLibPanel(index);
}

bool CRubricLibraries::FindLibPanelByLibPath(const juce::Array<CRubricLibPanel*>& panels,
                                             const ZKFilePath& path, unsigned int* index) {
    // An empty path never matches, although panel 0 has one; SetCurrentLibPanel and
    // SelectCurrentInMenu turn the miss into index 0.
    if (path.IsEmpty()) return false;
    for (int i = 0; i < panels.size(); ++i) {
        if (panels[i]->GetLibPath() == path) {
            if (index != nullptr) *index = static_cast<unsigned int>(i);
            return true;
        }
    }
    return false;
}

ZKTreeSel CRubricLibraries::GetCurrentShapeModel() const {
    return fCurrentPanel != nullptr ? fCurrentPanel->GetCurrentShapeModel() : kZKNullTreeSel;
}

// The panels draw documents of their own, so nothing has to be dropped here. A closing library
// only requests a refresh, and the next idle call lets its panel read the file again.
void CRubricLibraries::NotifyDropFollowed(const WKDocument* document, bool closing) {
    if (closing && document != nullptr && document->DocumentType() == kWKDocumentTypeLibrary)
        fForceRefresh = true;
}

// The application is asked when there is one; without it the document manager answers.
bool CRubricLibraries::IsLibraryOpenInWindow(const ZKFilePath& path) const {
    if (path.IsEmpty()) return false;
    if (CApplication::sShared != nullptr)
        return CApplication::sShared->FindDocumentByPath(path) != nullptr;
    return WKDocumentMgr::sShared.GetDocumentByFilePath(path) != nullptr;
}

void CRubricLibraries::idlingCallbackSub() {
    // The refresh comes first, as it may delete or replace the current panel's view, which is
    // fetched afresh below.
    if (fForceRefresh) {
        SynchronizeEditedLibPanels();
        RebuildLibMenu();
        SetCurrentLibPanel(ZKFilePath(fCurrentPath));
        fForceRefresh = false;
    }
    if (fCurrentPanel != nullptr && fCurrentPanel->GetRenderer() != nullptr)
        fCurrentPanel->GetRenderer()->RefreshIfNeeded();
}

void CRubricLibraries::DoCommandOpenCurrentLibrary() {
    // The built-in models have no file to open.
    if (fCurrentPath.IsEmpty()) {
        JCBeep();
        return;
    }
    // Copied: the open's questions may run the rubric's idle pass, which may choose again.
    const ZKFilePath path = fCurrentPath;
    const int status = CApplication::DoCmd_DocumentOpenFile(path);
    // The panel is looked up by the kept path after the open, not taken from fCurrentPanel, which
    // may be another one by now.
    unsigned int index = 0;
    if (!FindLibPanelByLibPath(fPanels, path, &index)) return;
    CRubricLibPanel* panel = fPanels[static_cast<int>(index)];
    // The result of the open settles the panel's mark either way. The menu names carry that mark,
    // hence the rebuild below.
    if (status != 0) {
        panel->MarkUnreadable();
    } else {
        panel->ForgetFailure();
    }
    RebuildLibMenu();
    SelectCurrentInMenu();
}

void CRubricLibraries::DoCommandEditLibraryList() {
    ZKFilePathArray paths;
    RubricToData(&paths);
    // Kept to tell libraries listed earlier from those added in the dialog. If before holds A, and
    // the dialog returns A and B, both added by the user and both unreadable, A stays marked and B
    // is refused.
    const ZKFilePathArray before = paths;
    ZKFilePath lastAdded;
    if (!DoDialogEditLibList(&paths, &lastAdded, nullptr, FailedLibPaths())) return;
    DataToRubric(paths, lastAdded);
    // A library added now that cannot be read gets no panel: said once, here, where the user
    // added it. One listed before stays, marked, as the dialog showed it.
    const ZKFilePathArray refused =
        RemoveFailedLibPanels([&](const ZKFilePath& path) { return Contains(before, path); });
    if (!refused.empty()) {
        RebuildLibMenu();
        SetCurrentLibPanel(ZKFilePath(fCurrentPath));
    }
    // Read back from the panels, not from the dialog's answer, so that refused libraries do not
    // reach the preferences.
    RubricToData(&paths);
    CRubricLibHelpers::SaveLibPathsToPrefs(paths);
    if (!refused.empty()) {
        // The message comes last, when panels, menu and preferences already agree.
        JCAlertWarning(
            Localised(refused.size() == 1
                          ? "This library cannot be read, so it is not in the list:"
                          : "These libraries cannot be read, so they are not in the list:") +
                UnreadableLines(refused),
            0, this);
    }
}

// The first call hands the text over and empties the list, so later calls answer an empty string
// and the user is told once.
juce::String CRubricLibraries::TakeUnreadableAtStartText() {
    if (fUnreadableAtStart.empty()) return {};
    const bool one = fUnreadableAtStart.size() == 1;
    const juce::String text =
        Localised(one ? "This library of your list cannot be read:"
                      : "These libraries of your list cannot be read:") +
        UnreadableLines(fUnreadableAtStart) + "\n\n" +
        Localised(one ? "It stays in the libraries' menu, marked, until you remove it with "
                        "\"Edit Library List...\" there. Put its file back, and it is read at "
                        "the next start."
                      : "They stay in the libraries' menu, marked, until you remove them with "
                        "\"Edit Library List...\" there. Put their files back, and they are "
                        "read at the next start.");
    fUnreadableAtStart.clear();
    return text;
}

// Puts the menu back on the shown library without touching the panels. It is needed after a
// command, because the combo box would otherwise go on showing the command's own name as its
// selection.
void CRubricLibraries::SelectCurrentInMenu() {
    if (fPanels.isEmpty()) return;
    unsigned int index = 0;
    if (!FindLibPanelByLibPath(fPanels, fCurrentPath, &index)) index = 0;
    fMenu.setSelectedItemIndex(static_cast<int>(index), juce::dontSendNotification);
}

void CRubricLibraries::comboBoxChanged(juce::ComboBox* box) {
    if (box != &fMenu) return;
    const int count = fPanels.size();
    const int index = fMenu.getSelectedItemIndex();
    // The index is -1 when nothing is selected.
    if (index < 0) return;
    if (index < count) {
        SetCurrentLibPanel(static_cast<unsigned int>(index));
        return;
    }
    if (index == count + 1) {
        DoCommandOpenCurrentLibrary();
    } else if (index == count + 2) {
        DoCommandEditLibraryList();
    }
    SelectCurrentInMenu();
}

void CRubricLibraries::controllerChanged(JCController* controller) {
    const int count = fPanels.size();
    if (count == 0 || (controller != &fPrev && controller != &fNext)) return;
    // With Alt, either button goes straight to the built-in models.
    if (JCKeyIsModifiersExactOR(juce::ModifierKeys::altModifier,
                                juce::ModifierKeys::altModifier)) {
        SetCurrentLibPanel(0u);
        return;
    }
    // The limit turns the -1 of a menu without selection into 0.
    const int index = juce::jlimit(0, count - 1, fMenu.getSelectedItemIndex());
    // A step back adds count - 1 instead of subtracting 1, so the remainder cannot be negative.
    // With four panels, previous from 0 gives (0 + 3) % 4 = 3, and next from 3 gives (3 + 1) % 4 =
    // 0.
    const int step = controller == &fPrev ? count - 1 : 1;
    SetCurrentLibPanel(static_cast<unsigned int>((index + step) % count));
}

// At a width of 200 the menu runs from 8 to 154, the previous button from 160 to 176 and the next
// one from 176 to 192. Hidden panels get their bounds too, so choosing another panel needs no new
// layout.
void CRubricLibraries::resized() {
    const int width = getWidth();
    const int height = getHeight();
    fHeader.setBounds(0, 0, width, kCRubricHeaderHeight);
    fMenu.setBounds(8, 6, width - 54, 20);
    fPrev.setBounds(width - 40, 7, 16, 18);
    fNext.setBounds(width - 24, 7, 16, 18);
    for (CRubricLibPanel* panel : fPanels)
        panel->setBounds(0, kCRubricHeaderHeight, width, height - kCRubricHeaderHeight);
}
