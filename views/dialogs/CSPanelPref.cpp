/*
 * Edits a document's preferences in a tabbed dialog, in place, with Cancel putting back a copy
 * taken at the start. CSPanelPrefMain builds the tabs over one shared WKDocPrefs, and each tab
 * carries values both ways: RefreshAll fills the controls from the preferences, GrabDatasFromPanel
 * writes controls back. RefreshAll must run before the first grab, or blank controls would
 * overwrite the stored values. Ok grabs from every tab, while the sound path and the window sizes
 * are written as soon as they are chosen. RunDocPrefs serves both kinds of document: a score gets
 * four tabs, a library the comments alone.
 */
#include "views/dialogs/CSPanelPref.h"

#include <algorithm>

#include "engine/documents/WKDocumentMgr.h"
#include "engine/prefs/WKPrefs.h"
#include "objects/plugin/WKServices.h"
#include "views/dialogs/CBDialogRun.h"
#include "views/dialogs/CBSoundChoice.h"
#include "widgets/conversions/JCConversions.h"
#include "widgets/dialogs/JCDialogKeys.h"
#include "widgets/dialogs/JCDialogs.h"
#include "widgets/windows/JCWindowPlacement.h"

namespace {

constexpr char kLocaleDomain[] = "Application";
constexpr unsigned int kTopLeft = kJCBindLeft | kJCBindTop;
constexpr unsigned int kTopStretched = kJCBindLeft | kJCBindTop | kJCBindRight;
constexpr unsigned int kTopRight = kJCBindTop | kJCBindRight;
constexpr unsigned int kStretched = kJCBindLeft | kJCBindTop | kJCBindRight | kJCBindBottom;
constexpr unsigned int kBottomLeft = kJCBindLeft | kJCBindBottom;
constexpr unsigned int kBottomRight = kJCBindRight | kJCBindBottom;
constexpr int kResultCancel = 0;
constexpr int kResultConfirm = 1;
// The swatches notify while the colour changes and at the end; opaque colours only.
constexpr unsigned int kSwatchOptions = kJCColorPickerNotifyLive | kJCColorPickerNotifyUnchanged;
// The analysis window sizes offered, as base-2 logarithms.
constexpr unsigned int kMinWindL2 = 7;
// Seven sizes, from 2^7 = 128 to 2^13 = 8192. A box index is the logarithm minus kMinWindL2.
constexpr unsigned int kMaxWindL2 = 13;

// The tab each kind of dialog was last closed on, kept apart because a score has four tabs and a
// library one.
int sScoreTabIndex = 0;
int sLibraryTabIndex = 0;

// Takes an int because callers add a box index to kMinWindL2: index 3 gives 3 + 7 = 10, a size of
// 1024.
unsigned int ClampL2(int l2) {
    return static_cast<unsigned int>(
        std::clamp(l2, static_cast<int>(kMinWindL2), static_cast<int>(kMaxWindL2)));
}

// Clamped before the subtraction, which is unsigned and would wrap below kMinWindL2: 5 becomes 7
// and gives index 0, while 10 gives 3.
int IndexOfL2(unsigned int l2) {
    return static_cast<int>(std::clamp(l2, kMinWindL2, kMaxWindL2) - kMinWindL2);
}

void FillSizes(JCComboBox& box) {
    // The first text must stand for kMinWindL2 and the last for kMaxWindL2; a size added here
    // needs the bounds moved too.
    box.setItemList(1, "128", "256", "512", "1024", "2048", "4096", "8192");
}

}  // namespace

// The tabs' shared behaviour.

void CSPanelPref::textEditorChanged(juce::TextEditor*, bool) {
    // Writes this tab's controls to the preferences, then reads them back, so that the fields show
    // what was actually stored. Both calls go to the tab's own versions.
    GrabDatasFromPanel();
    RefreshAll();
}

void CSPanelPref::textEditorFocusLost(juce::TextEditor& editor) {
    textEditorChanged(&editor, false);
}

void CSPanelPref::textEditorReturnKeyPressed(juce::TextEditor& editor) {
    textEditorChanged(&editor, true);
}

void CSPanelPref::Place(juce::Component& child, int x, int y, int w, int h,
                        unsigned int flags) const {
    const JCAutoResizer resizer({0, 0, kDesignWidth, kDesignHeight}, getLocalBounds(), 0);
    resizer.SetBounds(&child, x, y, w, h, flags);
}

// The text is a key looked up at construction, so the locale domain must be set before a tab is
// built.
void CSPanelPref::AddToggle(juce::ToggleButton& toggle, const char* text) {
    toggle.setButtonText(CBLocalised(text));
    toggle.addListener(this);
    addAndMakeVisible(toggle);
}

void CSPanelPref::AddLabel(JCLabel& label, const char* text) {
    label.setText(CBLocalised(text), juce::dontSendNotification);
    addAndMakeVisible(label);
}

void CSPanelPref::AddGroup(juce::GroupComponent& group, const char* text) {
    group.setText(CBLocalised(text));
    addAndMakeVisible(group);
}

// Sound.

CSPanelPrefSound::CSPanelPrefSound(WKDocPrefs& prefs)
    : CSPanelPref(prefs), fCursor(kSwatchOptions) {
    AddGroup(fGroupPath, "Sound File Path");
    // Shown only: the buttons change it. Not listened to, so that leaving it writes nothing.
    fPath.setReadOnly(true);
    addAndMakeVisible(fPath);
    fClear.setButtonText(CBLocalised("Clear"));
    fSelect.setButtonText(CBLocalised("Select..."));
    for (juce::TextButton* button : {&fClear, &fSelect}) {
        button->addListener(this);
        addAndMakeVisible(button);
    }
    AddGroup(fGroupPlayer, "Player");
    fCursor.listeners.add(this);
    addAndMakeVisible(fCursor);
    AddLabel(fCursorLabel, "Cursor Color");
    AddToggle(fStartOnClick, "Start on Click");
    AddToggle(fContinuous, "Countinous Scrolling");
}

juce::String CSPanelPrefSound::GetTabName() const {
    return CBLocalised("Sound");
}

// Const for the panel only: the writes pass through the fPrefs reference. The path is absent
// because the buttons store it directly, and reading the field back could turn the "<None>" text
// into a path.
void CSPanelPrefSound::GrabDatasFromPanel() const {
    fPrefs.SetPlayerCursorColor(fCursor.getZGColorValue());
    fPrefs.SetPlayerStartOnClick(fStartOnClick.getToggleState());
    fPrefs.SetPlayerContinuousScroll(fContinuous.getToggleState());
}

void CSPanelPrefSound::RefreshPath() {
    if (fPrefs.Sound_FilePath.IsEmpty()) {
        fPath.setText(CBLocalised("<None>"), false);
    } else {
        fPath.setZKFilePath(fPrefs.Sound_FilePath, false);
    }
}

void CSPanelPrefSound::RefreshAll() {
    RefreshPath();
    fCursor.setZGColorValue(fPrefs.Player_CursorColor, false);
    fStartOnClick.setToggleState(fPrefs.Player_StartOnClick, juce::dontSendNotification);
    fContinuous.setToggleState(fPrefs.Player_ContinuousScroll, juce::dontSendNotification);
}

void CSPanelPrefSound::resized() {
    Place(fGroupPath, 12, 16, 556, 112, kTopStretched);
    Place(fPath, 30, 44, 520, 24, kTopStretched);
    Place(fClear, 380, 82, 80, 24, kTopRight);
    Place(fSelect, 470, 82, 80, 24, kTopRight);
    Place(fGroupPlayer, 12, 142, 556, 138, kTopStretched);
    Place(fCursor, 30, 172, 32, 20, kTopLeft);
    Place(fCursorLabel, 65, 170, 480, 24, kTopStretched);
    Place(fStartOnClick, 30, 202, 520, 24, kTopStretched);
    Place(fContinuous, 30, 234, 520, 24, kTopStretched);
}

void CSPanelPrefSound::buttonClicked(juce::Button* button) {
    if (button == &fClear) {
        fPrefs.SetSoundFilePath(ZKFilePath());
        RefreshPath();
    } else if (button == &fSelect) {
        ZKFilePath path;
        // Picking the file already in use leaves the preferences untouched, and so does a chooser
        // that returns false.
        if (CBDialogChooseReadableSound(juce::File(), &path, CBLocalised("Choose a Sound File"),
                                        this) &&
            !(path == fPrefs.Sound_FilePath)) {
            fPrefs.SetSoundFilePath(path);
            RefreshPath();
        }
    }
}

// Processes.

CSPanelPrefProcess::CSPanelPrefProcess(WKDocPrefs& prefs) : CSPanelPref(prefs) {
    AddGroup(fGroupProcesses, "Processes");
    AddToggle(fAutoStart, "Start Processes Automatically");
    AddGroup(fGroupSpectro, "Spectrogram Default Settings");
    AddLabel(fSizeLabel, "Window Size");
    AddLabel(fStepLabel, "Window Step");
    for (JCComboBox* box : {&fSize, &fStep}) {
        FillSizes(*box);
        box->addListener(this);
        addAndMakeVisible(box);
    }
}

juce::String CSPanelPrefProcess::GetTabName() const {
    return CBLocalised("Processes");
}

// The window size and step are left out: comboBoxChanged has stored any choice already, and a
// stored value outside 7 to 13, which the boxes can only show clamped, is not rewritten by Ok.
void CSPanelPrefProcess::GrabDatasFromPanel() const {
    fPrefs.SetProcessAutoStart(fAutoStart.getToggleState());
}

void CSPanelPrefProcess::RefreshAll() {
    fAutoStart.setToggleState(fPrefs.Process_AutoStart, juce::dontSendNotification);
    fSize.setSelectedItemIndex(IndexOfL2(fPrefs.Spectro_WindSizeL2), juce::dontSendNotification);
    fStep.setSelectedItemIndex(IndexOfL2(fPrefs.Spectro_WindStepL2), juce::dontSendNotification);
}

void CSPanelPrefProcess::resized() {
    Place(fGroupProcesses, 12, 16, 556, 74, kTopStretched);
    Place(fAutoStart, 30, 44, 520, 24, kTopStretched);
    Place(fGroupSpectro, 12, 104, 556, 106, kTopStretched);
    Place(fSizeLabel, 30, 132, 120, 24, kTopLeft);
    Place(fSize, 150, 132, 100, 24, kTopLeft);
    Place(fStepLabel, 30, 164, 120, 24, kTopLeft);
    Place(fStep, 150, 164, 100, 24, kTopLeft);
}

void CSPanelPrefProcess::comboBoxChanged(juce::ComboBox* box) {
    const int index = box->getSelectedItemIndex();
    if (index < 0) return;
    // The step never exceeds the size.
    if (box == &fSize) {
        // A smaller size pulls the step down with it: with a step of 10 (1024), choosing 512 is
        // index 2, so the size is 2 + 7 = 9 and the step becomes min(10, 9) = 9.
        const unsigned int size = ClampL2(index + static_cast<int>(kMinWindL2));
        fPrefs.SetSpectroWindSizeL2(size);
        const unsigned int step =
            ClampL2(static_cast<int>(std::min(fPrefs.Spectro_WindStepL2, size)));
        fPrefs.SetSpectroWindStepL2(step);
        // Without a notification, or the other box's branch would run as if the user had chosen
        // there.
        fStep.setSelectedItemIndex(IndexOfL2(step), juce::dontSendNotification);
    } else if (box == &fStep) {
        const unsigned int step = ClampL2(index + static_cast<int>(kMinWindL2));
        fPrefs.SetSpectroWindStepL2(step);
        // The other way round, a larger step pushes the size up: with a size of 10, choosing a
        // step of 2048 gives 11, and the size becomes 11.
        if (step > fPrefs.Spectro_WindSizeL2) {
            fPrefs.SetSpectroWindSizeL2(ClampL2(static_cast<int>(step)));
            fSize.setSelectedItemIndex(IndexOfL2(fPrefs.Spectro_WindSizeL2),
                                       juce::dontSendNotification);
        }
    }
}

// Edition.

CSPanelPrefEdition::CSPanelPrefEdition(WKDocPrefs& prefs)
    : CSPanelPref(prefs), fBack(kSwatchOptions) {
    AddGroup(fGroupView, "View");
    fBack.listeners.add(this);
    addAndMakeVisible(fBack);
    AddLabel(fBackLabel, "Background Color");
    // In the order of the Toggle values, shared with the states in RefreshAll and the rows in
    // resized(). A new toggle needs its entry at the same place in all three; a list left short
    // would still compile, with a null text, a false state or a zero row at the end.
    static const char* const kTexts[kToggleCount] = {
        "Synchronized Panels",
        "Show Log Rule Bar By Default",
        "Draw Time and Frequency Selections in Layers",
        "Save Time and Frequency Selections with Document",
        "Selection On All Layers",
        "Magnetism Enabled"};
    for (int i = 0; i < kToggleCount; ++i) AddToggle(fToggles[static_cast<size_t>(i)], kTexts[i]);
    AddGroup(fGroupControls, "Controls");
}

juce::String CSPanelPrefEdition::GetTabName() const {
    return CBLocalised("Edition");
}

void CSPanelPrefEdition::GrabDatasFromPanel() const {
    const auto on = [this](Toggle t) { return fToggles[static_cast<size_t>(t)].getToggleState(); };
    fPrefs.SetScoreBackColor(fBack.getZGColorValue());
    fPrefs.SetSynchronizeBoxes(on(kSynchronize));
    fPrefs.SetLogScaleDefault(on(kLogScale));
    fPrefs.SetDrawSelections(on(kDrawSelections));
    fPrefs.SetSaveSelections(on(kSaveSelections));
    fPrefs.SetSelectOnAllLayers(on(kSelectOnAllLayers));
    fPrefs.SetMagnetismEnabled(on(kMagnetism));
}

void CSPanelPrefEdition::RefreshAll() {
    fBack.setZGColorValue(fPrefs.Gui_ScoreBackColor, false);
    const bool states[kToggleCount] = {fPrefs.Gui_SynchronizeBoxes,  fPrefs.Gui_LogScaleDefault,
                                       fPrefs.Gui_DrawSelections,    fPrefs.Gui_SaveSelections,
                                       fPrefs.Gui_SelectOnAllLayers, fPrefs.Gui_MagnetismEnabled};
    for (int i = 0; i < kToggleCount; ++i)
        fToggles[static_cast<size_t>(i)].setToggleState(states[i], juce::dontSendNotification);
}

void CSPanelPrefEdition::resized() {
    Place(fGroupView, 12, 16, 556, 202, kTopStretched);
    Place(fBack, 30, 46, 32, 20, kTopLeft);
    Place(fBackLabel, 65, 44, 480, 24, kTopStretched);
    // Rows are 32 apart within a group. The first four lie in the View group, which spans 16 to
    // 218, the last two in the Controls group, 232 to 338.
    const int rows[kToggleCount] = {76, 108, 140, 172, 260, 292};
    for (int i = 0; i < kToggleCount; ++i)
        Place(fToggles[static_cast<size_t>(i)], 30, rows[i], 520, 24, kTopStretched);
    Place(fGroupControls, 12, 232, 556, 106, kTopStretched);
}

// Comments.

CSPanelPrefComments::CSPanelPrefComments(WKDocPrefs& prefs) : CSPanelPref(prefs) {
    AddLabel(fTitleLabel, "Title");
    AddLabel(fAuthorLabel, "Author");
    AddLabel(fCommentsLabel, "Comments");
    fComments.setMultiLine(true, true);
    // JUCE then inserts a line break on Return instead of calling textEditorReturnKeyPressed, so
    // this text is stored by other ways, such as losing the focus or Ok.
    fComments.setReturnKeyStartsNewLine(true);
    fComments.setScrollbarsShown(true);
    for (JCTextEditor* field : {&fTitle, &fAuthor, &fComments}) {
        field->addListener(this);
        addAndMakeVisible(field);
    }
}

juce::String CSPanelPrefComments::GetTabName() const {
    return CBLocalised("Comments");
}

// All three fields are written at each call, whichever one was edited, so they must have been
// filled by RefreshAll first.
void CSPanelPrefComments::GrabDatasFromPanel() const {
    fPrefs.SetCommentTitle(JC2ZKString(fTitle.getText()));
    fPrefs.SetCommentAuthor(JC2ZKString(fAuthor.getText()));
    fPrefs.SetCommentText(JC2ZKString(fComments.getText()));
}

void CSPanelPrefComments::RefreshAll() {
    fTitle.setText(ZK2JCString(fPrefs.Comment_Title), false);
    fAuthor.setText(ZK2JCString(fPrefs.Comment_Author), false);
    fComments.setText(ZK2JCString(fPrefs.Comment_Text), false);
}

void CSPanelPrefComments::resized() {
    Place(fTitleLabel, 20, 24, 60, 24, kTopLeft);
    Place(fTitle, 80, 24, 480, 24, kTopStretched);
    Place(fAuthorLabel, 20, 56, 60, 24, kTopLeft);
    Place(fAuthor, 80, 56, 480, 24, kTopStretched);
    Place(fCommentsLabel, 20, 88, 80, 24, kTopLeft);
    // The only field here bound on all four sides, so extra height goes to the comments.
    Place(fComments, 20, 120, 540, 250, kStretched);
}

// The main panel.

CSPanelPrefMain::CSPanelPrefMain(WKDocPrefs& prefs, int tabIndex, Kind kind)
    : fPrefs(&prefs), fBackup(prefs), fKind(kind) {
    // fBackup was copied in the initialiser list, before any tab could touch the preferences.
    if (fKind == Kind::kScore) {
        fSound = std::make_unique<CSPanelPrefSound>(prefs);
        fProcess = std::make_unique<CSPanelPrefProcess>(prefs);
        fEdition = std::make_unique<CSPanelPrefEdition>(prefs);
        fTabs.add(fSound.get(), fProcess.get(), fEdition.get());
    }
    fComments = std::make_unique<CSPanelPrefComments>(prefs);
    fTabs.add(fComments.get());
    for (CSPanelPref* tab : fTabs) {
        // The unique_ptr members own the tabs; the false keeps the tabbed component from deleting
        // them as well.
        fTabbed.addTab(tab->GetTabName(), juce::Colours::lightgrey, tab, false);
        // Filled at once, even if the tab is never shown, because Ok grabs from every tab.
        tab->RefreshAll();
    }
    addAndMakeVisible(fTabbed);
    if (fKind == Kind::kScore) {
        fDefaults.setButtonText(CBLocalised("Set As Defaults..."));
        fDefaults.addListener(this);
        addAndMakeVisible(fDefaults);
    }
    fCancel.setButtonText(CBLocalised("Cancel"));
    fOk.setButtonText(CBLocalised("Ok"));
    for (juce::TextButton* button : {&fCancel, &fOk}) {
        button->addListener(this);
        addAndMakeVisible(button);
    }
    JCDialogKeys::SetButtons(fCancel, fOk);
    // The remembered index is brought into range: 0 to 3 for a score, 0 for a library. The
    // comments tab is always there, so the upper bound is never negative.
    fTabbed.setCurrentTabIndex(std::clamp(tabIndex, 0, fTabs.size() - 1), false);
}

void CSPanelPrefMain::resized() {
    const JCAutoResizer resizer({0, 0, kDesignWidth, kDesignHeight}, getLocalBounds(), 0);
    resizer.SetBounds(&fTabbed, -1, 4, 582, 477, kStretched);
    resizer.SetBounds(&fDefaults, 16, 440, 144, 24, kBottomLeft);
    resizer.SetBounds(&fCancel, 360, 440, 96, 24, kBottomRight);
    resizer.SetBounds(&fOk, 468, 440, 96, 24, kBottomRight);
}

void CSPanelPrefMain::buttonClicked(juce::Button* button) {
    if (button == &fOk) {
        // Before Close, which ends the dialog: edits still only in the controls, on any tab, are
        // collected here.
        for (CSPanelPref* tab : fTabs) tab->GrabDatasFromPanel();
        Close(kResultConfirm);
    } else if (button == &fCancel) {
        // Members, modified flag and change stamp as they were; the owner stays.
        *fPrefs = fBackup;
        Close(kResultCancel);
    } else if (button == &fDefaults) {
        if (JCAlertAskYesNo(CBLocalised("Those current settings will be used as defaults for all "
                                        "new documents.\n\nDo you confirm ?"),
                            false, this)) {
            // These defaults are kept apart from the edited preferences, so a later Cancel, which
            // restores only *fPrefs, does not take them back.
            WKPrefs::sShared.SetDefaultDocPrefs(*fPrefs);
        }
    }
}

// Ok and Cancel both end here, so the current tab is remembered either way, under the dialog's
// kind.
void CSPanelPrefMain::Close(int result) {
    (fKind == Kind::kScore ? sScoreTabIndex : sLibraryTabIndex) = CurrentTabIndex();
    fResult = result;
    CBEndPanelDialog(*this, result);
}

int CSPanelPrefCurrentTabIndex() {
    return sScoreTabIndex;
}

int CLPanelPrefCurrentTabIndex() {
    return sLibraryTabIndex;
}

namespace {

bool RunDocPrefs(WKDocPrefs* prefs, const juce::Component* near, CSPanelPrefMain::Kind kind) {
    if (prefs == nullptr) return false;
    // Players and processes are stopped before the preferences start to change and are not
    // restarted here, whatever the outcome.
    WKDocumentMgr::sShared.StopAllPlayers();
    WKDocumentMgr::sShared.StopAllProcesses();
    WKLocaleSetDomain(kLocaleDomain);
    const bool score = kind == CSPanelPrefMain::Kind::kScore;
    // The panel works directly on *prefs, which must stay alive until the dialog has returned.
    auto panel =
        std::make_unique<CSPanelPrefMain>(*prefs, score ? sScoreTabIndex : sLibraryTabIndex, kind);
    panel->setSize(CSPanelPrefMain::kDesignWidth, CSPanelPrefMain::kDesignHeight);
    const int result = CBRunPanelDialog(
        *panel, CBLocalised(score ? "Score Properties" : "Library Properties"), near);
    // After Cancel the panel has already put the old values back, so the caller has nothing to
    // undo.
    return result != 0;
}

}  // namespace

bool DoSDialogDocPrefs(WKDocPrefs* prefs, const juce::Component* near) {
    return RunDocPrefs(prefs, near, CSPanelPrefMain::Kind::kScore);
}

bool DoLDialogDocPrefs(WKDocPrefs* prefs, const juce::Component* near) {
    return RunDocPrefs(prefs, near, CSPanelPrefMain::Kind::kLibrary);
}
