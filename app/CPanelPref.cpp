/*
 * Runs the modal preferences dialog, whose tabs edit the repository, the audio device and the
 * advanced settings. The panels work straight on the preferences object they are given, and the
 * main panel holds a copy taken at construction. "Ok" collects what the controls still hold; every
 * other ending puts the copy back, and the audio device too if it was changed meanwhile. Data
 * flows both ways through two calls: RefreshAll fills controls from the preferences and
 * GrabDatasFromPanel writes them back, so a panel has to be refreshed before it is ever grabbed.
 * The last tab shown is remembered for the next opening.
 */
#include "app/CPanelPref.h"

#include <algorithm>

#include "app/CAppResources.h"
#include "app/CApplication.h"
#include "engine/documents/WKDocumentMgr.h"
#include "engine/env/WKLibEnv.h"
#include "kernel/files/ZKFileUtils.h"
#include "objects/plugin/WKServices.h"
#include "sound/device/CAudioDeviceMgr.h"
#include "widgets/conversions/JCConversions.h"
#include "widgets/dialogs/JCDialogKeys.h"
#include "widgets/dialogs/JCDialogs.h"
#include "widgets/dialogs/JCResponder.h"
#include "widgets/windows/JCWindowPlacement.h"

namespace {

// Binding flags: kept at the top with the width stretched; fixed; kept at the top right; all
// edges; bottom left; bottom right.
constexpr unsigned int kBindTopWide = kJCBindLeft | kJCBindTop | kJCBindRight;
constexpr unsigned int kBindFixed = kJCBindLeft | kJCBindTop;
constexpr unsigned int kBindTopRight = kJCBindTop | kJCBindRight;
constexpr unsigned int kBindAll = kJCBindLeft | kJCBindTop | kJCBindRight | kJCBindBottom;
constexpr unsigned int kBindBottomLeft = kJCBindLeft | kJCBindBottom;
constexpr unsigned int kBindBottomRight = kJCBindRight | kJCBindBottom;

constexpr int kAdvancedDesignWidth = 500;
constexpr int kAdvancedDesignHeight = 340;
// The codes with which the modal state ends; DoDialogPreferencesLow takes every code except 0 as
// confirmed.
constexpr int kDialogConfirmed = 1;
constexpr int kDialogCancelled = 0;

constexpr const char* kDefaultRepositoryText = "(Default System Disk Repository)";
// The position in this table is the value kept in Repository_KeepMode, so reordering the texts
// would change the meaning of stored preferences: 2 is "2 Days".
constexpr const char* kKeepModes[CPanelPrefRepos::kKeepModeCount] = {
    "Never", "2 Hours", "2 Days", "1 Week", "1 Month", "Always"};

const juce::Colour kTabColour = juce::Colours::lightgrey;
const juce::Colour kNoteColour = juce::Colours::grey;

// Updated each time a dialog ends, by "Ok" or otherwise, and held in memory only.
int sCurrentTabIndex = CPanelPrefMain::kTabRepository;
// The test for a protected folder can be swapped through SetWritableQuery and must never be null,
// as SelectFolder calls it unchecked.
CPanelPrefRepos::WritableQuery sWritableQuery = &ZKFileUtils::DirIsWritable;

juce::String Localised(const char* text) {
    WKLocaleSetDomain("Application");
    return ZK2JCString(ZKString(WKLocaleGetString(text)));
}

// The folder the repository is in use at, empty when it is the default one.
ZKFilePath UsedRepository() {
    // Taken as a copy, since it may be cleared below and the library's own path must stay as it
    // is. The empty path for the default folder is the same form that the preferences use, which
    // lets the two be compared directly.
    ZKFilePath used = WKLibEnv::GetStandardPath(kWKStdPathRepository);
    if (used == WKLibEnv::GetDefaultRepository()) used.Clear();
    return used;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

void CPanelPref::textEditorChanged(juce::TextEditor* /*editor*/, bool /*returnKey*/) {
    // Grabbing comes first: a refresh before it would put the old preferences back into the
    // controls and lose the edit.
    GrabDatasFromPanel();
    RefreshAll();
}

// ---------------------------------------------------------------------------------------------

CPanelPrefRepos::CPanelPrefRepos(WKPrefs& prefs)
    : CPanelPref(prefs),
      fPathField(kJCTextEditFormatText, 0),
      fLowSpaceIcon(kJCImage_BasicWarning),
      fDefaultButton(Localised("Use Default Repository")),
      fSelectButton(Localised("Select Repository...")) {
    fDescription.setText(
        Localised(" Repository is a special directory used by Zonoscribe as storage data "
                  "dedicated\nto very big files like spectrograms. You have to choose a directory "
                  "in a disk that\ncontains enough free space, otherwise Zonoscribe can't run "
                  "correctly."),
        juce::dontSendNotification);
    fDescription.setJustificationType(juce::Justification::topLeft);
    fKeepLabel.setText(Localised("Keep Datas in Repository"), juce::dontSendNotification);
    fKeepMenu.setItemList(1, Localised(kKeepModes[0]), Localised(kKeepModes[1]),
                          Localised(kKeepModes[2]), Localised(kKeepModes[3]),
                          Localised(kKeepModes[4]), Localised(kKeepModes[5]));
    // Display only: the repository is changed through the two buttons, not by typing a path.
    fPathField.setReadOnly(true);
    fPathField.setTextToShowWhenEmpty("<None>", juce::Colours::grey);
    fLowSpaceText.setText(Localised("Free space is getting low !"), juce::dontSendNotification);
    fLowSpaceText.setFontSmallest();
    fStateText.setFontSmallest();
    fStatePath.setFontSmallest();
    for (juce::Component* child :
         {static_cast<juce::Component*>(&fDescription), static_cast<juce::Component*>(&fKeepLabel),
          static_cast<juce::Component*>(&fKeepMenu), static_cast<juce::Component*>(&fFreeSpace),
          static_cast<juce::Component*>(&fPathField),
          static_cast<juce::Component*>(&fLowSpaceIcon),
          static_cast<juce::Component*>(&fLowSpaceText),
          static_cast<juce::Component*>(&fDefaultButton),
          static_cast<juce::Component*>(&fSelectButton), static_cast<juce::Component*>(&fStateIcon),
          static_cast<juce::Component*>(&fStateText), static_cast<juce::Component*>(&fStatePath)}) {
        addAndMakeVisible(child);
    }
    fKeepMenu.addListener(this);
    fPathField.addListener(this);
    fDefaultButton.addListener(this);
    fSelectButton.addListener(this);
    // Setting the size calls resized() at once, so it comes last, when all the children are there
    // to be placed.
    setSize(kDesignWidth, kDesignHeight);
}

juce::String CPanelPrefRepos::GetTabName() const {
    return Localised("Repository");
}

void CPanelPrefRepos::GrabDatasFromPanel() const {
    // No selection reads as the last mode ("Always").
    const auto index = static_cast<unsigned int>(fKeepMenu.getSelectedItemIndex());
    // JUCE reports no selection as -1, which turns into 4294967295 as an unsigned number and is
    // then cut to 5; a real index such as 2 passes unchanged.
    fPrefs->SetRepositoryKeepMode(std::min(index, static_cast<unsigned int>(kKeepModeCount - 1)));
}

void CPanelPrefRepos::RefreshAll() {
    // No notification, so that filling the control isn't taken for an edit by the user.
    fKeepMenu.setSelectedItemIndex(static_cast<int>(fPrefs->Values().Repository_KeepMode),
                                   juce::dontSendNotification);
    RefreshReposInfo();
    RefreshReposState();
}

void CPanelPrefRepos::RefreshReposInfo() {
    const ZKFilePath& used = WKLibEnv::GetStandardPath(kWKStdPathRepository);
    double megabytes = 0.0;
    juce::String spaceText;
    if (!CApplication::QueryFreeSpace(juce::File(ZK2JCString(used.String())), &megabytes,
                                      &spaceText)) {
        // An unknown amount counts as no free space, so the low-space warning is shown for any
        // need of 0 or more.
        megabytes = 0.0;
    }
    fFreeSpace.setText(spaceText + " " + Localised("Available in Repository:"),
                       juce::dontSendNotification);
    // The folder shown is the one in use now, not the one just chosen; the choice appears in the
    // state lines below. For the default folder a text takes the place of its path and the field
    // is greyed.
    if (used != WKLibEnv::GetDefaultRepository()) {
        fPathField.setEnabled(true);
        fPathField.setZKFilePath(used, false);
    } else {
        fPathField.setEnabled(false);
        fPathField.setText(Localised(kDefaultRepositoryText), false);
    }
    // Exactly the needed amount is already low: with 500 needed, 500.0 free gives the warning and
    // 500.5 doesn't.
    const bool low = CApplication::GetRepositoryNeededFreeMBytes() >= megabytes;
    fLowSpaceIcon.setVisible(low);
    fLowSpaceText.setVisible(low);
}

// Works on its arguments alone, with the empty path meaning the default folder. Suppose "/A" was
// stored but couldn't be used, so the default is in use (usedPath empty). Untouched, chosenPath is
// "/A", equal to storedPath, and with usable false the result is kUnavailable. Selecting "/B"
// gives kRelaunch, and so does selecting "/A" again, because chosen is then true. Going back to
// the default makes chosenPath equal to usedPath: kNone.
CReposState CPanelPrefRepos::ReposStateFor(const ZKFilePath& chosenPath,
                                           const ZKFilePath& usedPath,
                                           const ZKFilePath& storedPath, bool chosen,
                                           bool usable) {
    if (chosenPath != usedPath && (chosenPath != storedPath || chosen))
        return CReposState::kRelaunch;
    // Past the first test, a path that differs from the one in use is the stored one, not chosen
    // anew. It is reported only when it is also unusable.
    if (chosenPath != usedPath && !usable) return CReposState::kUnavailable;
    return CReposState::kNone;
}

void CPanelPrefRepos::RefreshReposState() {
    const ZKFilePath& chosenPath = fPrefs->Values().Repository_DirPath;
    const ZKFilePath& storedPath = WKLibEnv::GetUserRepository();
    // Worked out from the live preferences each time, so it has to run again after every change of
    // the path or of the chosen flag.
    fShownState = ReposStateFor(chosenPath, UsedRepository(), storedPath,
                                fPrefs->Values().Repository_Chosen,
                                WKLibEnv::IsUserRepositoryOk());
    switch (fShownState) {
        case CReposState::kRelaunch:
            fStateIcon.setImage(kJCImage_BasicReload);
            fStateText.setText(Localised("Relaunch the application to register the changes of "
                                         "the new repository:"),
                               juce::dontSendNotification);
            // The empty path stands for the default folder and would show as nothing, so a text is
            // shown instead.
            if (chosenPath.IsEmpty()) {
                fStatePath.setText(Localised(kDefaultRepositoryText), juce::dontSendNotification);
            } else {
                fStatePath.setZKFilePath(chosenPath, juce::dontSendNotification);
            }
            break;
        case CReposState::kUnavailable:
            fStateIcon.setImage(kJCImage_BasicWarning);
            fStateText.setText(Localised("The chosen repository is not available or protected:"),
                               juce::dontSendNotification);
            // Here storedPath and chosenPath are equal, as any difference would have given
            // kRelaunch.
            fStatePath.setZKFilePath(storedPath, juce::dontSendNotification);
            break;
        case CReposState::kNone:
            fStateIcon.setImage(kJCImage_BasicBlank);
            // Both texts are emptied, or the message of an earlier state would remain beside the
            // blank icon.
            fStateText.setText({}, juce::dontSendNotification);
            fStatePath.setText({}, juce::dontSendNotification);
            break;
    }
}

void CPanelPrefRepos::buttonClicked(juce::Button* button) {
    if (button == &fDefaultButton) UseDefault();
    if (button == &fSelectButton) SelectFolder();
}

void CPanelPrefRepos::UseDefault() {
    // The default is stored as the empty path, not as its actual folder, which keeps the
    // comparison with UsedRepository working.
    fPrefs->SetRepositoryDirPath(ZKFilePath());
    // Marks a choice made by hand, which ReposStateFor needs to tell a folder picked again from
    // one merely left as stored.
    fPrefs->SetRepositoryChosen(true);
    RefreshReposState();
}

void CPanelPrefRepos::SelectFolder() {
    // A copy of the current choice goes to the chooser, so cancelling leaves the preferences as
    // they were.
    ZKFilePath folder = fPrefs->Values().Repository_DirPath;
    if (!JCDialogChooseDirectory(&folder, Localised("Choose Repository"), this)) return;
    // Asked before the next line, which may clear the path: an empty path would no longer name the
    // folder to be tested.
    const bool writable = sWritableQuery(folder);
    // Picking the default folder by hand is the same as pressing the default button, so it is
    // brought to the same empty form.
    if (folder == WKLibEnv::GetDefaultRepository()) folder.Clear();
    fPrefs->SetRepositoryDirPath(folder);
    fPrefs->SetRepositoryChosen(true);
    RefreshReposState();
    // The warning forbids nothing: the folder is already stored, and the state lines are up to
    // date when the alert appears.
    if (!writable) {
        JCAlertWarning(Localised("Warning: the chosen directory is protected, it shouldn't be "
                                 "used as a repository."),
                       0, this);
    }
}

void CPanelPrefRepos::SetWritableQuery(WritableQuery query) {
    // Null restores the real disk test, so the pointer stays callable.
    sWritableQuery = query != nullptr ? query : &ZKFileUtils::DirIsWritable;
}

void CPanelPrefRepos::resized() {
    // The figures below are positions at the design size, and the flags say which edges each child
    // follows when the panel is larger or smaller. With the panel 40 wider, the description grows
    // from 580 to 620, and the default button moves from x 270 to 310, still 10 from the select
    // button, which moves as far.
    const JCAutoResizer resizer({0, 0, kDesignWidth, kDesignHeight}, getLocalBounds(), 0);
    resizer.SetBounds(&fDescription, 20, 24, 580, 60, kBindTopWide);
    resizer.SetBounds(&fKeepLabel, 20, 96, 180, 24, kBindFixed);
    resizer.SetBounds(&fKeepMenu, 200, 96, 140, 24, kBindFixed);
    resizer.SetBounds(&fFreeSpace, 20, 144, 360, 24, kBindTopWide);
    resizer.SetBounds(&fPathField, 20, 176, 580, 24, kBindTopWide);
    resizer.SetBounds(&fLowSpaceIcon, 20, 214, 24, 24, kBindFixed);
    resizer.SetBounds(&fLowSpaceText, 44, 214, 200, 24, kBindFixed);
    resizer.SetBounds(&fDefaultButton, 270, 214, 160, 24, kBindTopRight);
    resizer.SetBounds(&fSelectButton, 440, 214, 160, 24, kBindTopRight);
    resizer.SetBounds(&fStateIcon, 20, 266, 24, 24, kBindFixed);
    resizer.SetBounds(&fStateText, 44, 262, 550, 16, kBindTopWide);
    resizer.SetBounds(&fStatePath, 44, 278, 550, 16, kBindTopWide);
}

// ---------------------------------------------------------------------------------------------

CPanelPrefAudio::CPanelPrefAudio(WKPrefs& prefs)
    : CPanelPref(prefs), fSelector(CAudioDeviceMgr::sShared.CreateDeviceSelectorComponent(this)) {
    // The device manager may give no selector, in which case the tab stays empty; resized() makes
    // the same test.
    if (fSelector != nullptr) addAndMakeVisible(*fSelector);
}

CPanelPrefAudio::~CPanelPrefAudio() = default;

juce::String CPanelPrefAudio::GetTabName() const {
    return Localised("Audio");
}

void CPanelPrefAudio::resized() {
    // The selector takes the whole tab and lays out its own controls, so no design size is needed
    // here.
    if (fSelector != nullptr) fSelector->setBounds(getLocalBounds());
}

// ---------------------------------------------------------------------------------------------

CPanelPrefAdvanced::CPanelPrefAdvanced(WKPrefs& prefs) : CPanelPref(prefs) {
    // The star ties the option to the note below it, which says when the change takes effect.
    fConsoleToggle.setButtonText(Localised("Enable Application Console") + " *");
    fNote.setText("* " + Localised("Will be applied at application restart."),
                  juce::dontSendNotification);
    fNote.setColour(juce::Label::textColourId, kNoteColour);
    addAndMakeVisible(fConsoleToggle);
    addAndMakeVisible(fNote);
    fConsoleToggle.addListener(this);
    setSize(kAdvancedDesignWidth, kAdvancedDesignHeight);
}

juce::String CPanelPrefAdvanced::GetTabName() const {
    return Localised("Advanced");
}

void CPanelPrefAdvanced::GrabDatasFromPanel() const {
    fPrefs->SetInternalAppUseConsole(fConsoleToggle.getToggleState());
}

void CPanelPrefAdvanced::RefreshAll() {
    // Silent for the same reason as the keep menu: a refresh must not look like a click.
    fConsoleToggle.setToggleState(fPrefs->Values().Internal_AppUseConsole,
                                  juce::dontSendNotification);
}

void CPanelPrefAdvanced::resized() {
    const JCAutoResizer resizer({0, 0, kAdvancedDesignWidth, kAdvancedDesignHeight},
                                getLocalBounds(), 0);
    resizer.SetBounds(&fConsoleToggle, 20, 32, 420, 24, kBindTopWide);
    resizer.SetBounds(&fNote, 20, 80, 460, 24, kBindTopWide);
}

// ---------------------------------------------------------------------------------------------

CPanelPrefMain::CPanelPrefMain(WKPrefs& prefs, int tab)
    : fPrefs(&prefs),
      fBackup(prefs),
      fRepos(prefs),
      fAudio(prefs),
      fAdvanced(prefs),
      fResetButton(Localised("Reset To Defaults")),
      fCancelButton(Localised("Cancel")),
      fOkButton(Localised("Ok")) {
    // The order here is the order of the tabs, and the kTab constants and the remembered index
    // both count on it. A new panel must keep them in step.
    fPanels.add(&fRepos, &fAudio, &fAdvanced);
    addAndMakeVisible(fTabs);
    // The last argument tells JUCE not to delete the panels: they are members of this object and
    // would otherwise be destroyed twice.
    for (CPanelPref* panel : fPanels) fTabs.addTab(panel->GetTabName(), kTabColour, panel, false);
    for (juce::TextButton* button : {&fResetButton, &fCancelButton, &fOkButton}) {
        button->addListener(this);
        addAndMakeVisible(button);
    }
    JCDialogKeys::SetButtons(fCancelButton, fOkButton);
    // All panels are filled, not just the one shown first, because "Ok" grabs from all of them: an
    // unfilled control would overwrite its setting with its own blank state.
    for (CPanelPref* panel : fPanels) panel->RefreshAll();
    // An index outside the tabs goes to the nearest one: with three tabs, 7 becomes 2 and -1
    // becomes 0.
    fTabs.setCurrentTabIndex(std::clamp(tab, 0, fTabs.getNumTabs() - 1), true);
    CAudioDeviceMgr::sShared.AddChangeListener(this);
    setSize(kDesignWidth, kDesignHeight);
}

CPanelPrefMain::~CPanelPrefMain() {
    // Done before the cancelling below, which can change the device again: no message may reach an
    // object that is being destroyed.
    CAudioDeviceMgr::sShared.RemoveChangeListener(this);
    // Closed without "Ok" or "Cancel" (the title bar's button, a key the window took first):
    // the edits made so far are not kept either.
    if (!fEnded) EndWithCancel();
}

void CPanelPrefMain::buttonClicked(juce::Button* button) {
    if (button == &fOkButton) {
        // The preferences are settled before the modal state ends, as they are for "Cancel", so
        // whoever resumes after the dialog finds them final.
        EndWithOk();
        ExitModal(kDialogConfirmed);
    } else if (button == &fCancelButton) {
        EndWithCancel();
        ExitModal(kDialogCancelled);
    } else if (button == &fResetButton) {
        ResetToDefaults();
    }
}

void CPanelPrefMain::EndWithOk() {
    // Tells the destructor that the outcome is decided; without it, closing after "Ok" would
    // restore the copy and undo the edits.
    fEnded = true;
    for (CPanelPref* panel : fPanels) panel->GrabDatasFromPanel();
    sCurrentTabIndex = fTabs.getCurrentTabIndex();
}

void CPanelPrefMain::EndWithCancel() {
    fEnded = true;
    *fPrefs = fBackup;
    // Comes after the preferences are restored, so that the device is set up from the old values
    // again. Without any change message the device still runs as before and isn't disturbed.
    if (fAudioChanged) CAudioDeviceMgr::sShared.UpdateAudioSetupFromCurrentPrefs();
    sCurrentTabIndex = fTabs.getCurrentTabIndex();
}

// The defaults go into the live preferences, but fBackup is left alone, so "Cancel" after a reset
// still brings back what was there when the dialog opened.
void CPanelPrefMain::ResetToDefaults() {
    const int answer = JCAlertCustom(Localised("Are you sure you want to reset to defaults ?"),
                                     Localised("Ok"), Localised("Cancel"), {}, {}, false, this);
    if (answer != kJCAlertFirstButton) return;
    // Prepared on the side and assigned in one go, because the device name has to be read from the
    // old preferences before they are overwritten.
    WKPrefs defaults;
    defaults.SetupDefaults();
    // The chosen output device survives a reset.
    defaults.SetPortAudioOutDeviceName(fPrefs->Values().PortAudio_OutDeviceName);
    *fPrefs = defaults;
    CAudioDeviceMgr::sShared.UpdateAudioSetupFromCurrentPrefs();
    // The controls must follow the new values, or a later "Ok" would grab the old ones from them
    // and partly undo the reset.
    for (CPanelPref* panel : fPanels) panel->RefreshAll();
}

void CPanelPrefMain::ExitModal(int code) {
    // Outside a dialog window there is no modal state to end, and the call does nothing.
    if (auto* window = findParentComponentOfClass<juce::DialogWindow>()) {
        window->exitModalState(code);
    }
}

void CPanelPrefMain::changeListenerCallback(juce::ChangeBroadcaster* /*source*/) {
    // Only notes that something changed, whatever it was; EndWithCancel decides later whether the
    // device needs setting up again.
    fAudioChanged = true;
}

void CPanelPrefMain::resized() {
    const JCAutoResizer resizer({0, 0, kDesignWidth, kDesignHeight}, getLocalBounds(), 0);
    // The tabs reach from y 4 to 421 and so lie under the buttons, which stand at 380 to 404. The
    // buttons stay visible and clickable because the constructor adds them after fTabs, which puts
    // them in front.
    resizer.SetBounds(&fTabs, -1, 4, 622, 417, kBindAll);
    resizer.SetBounds(&fResetButton, 16, 380, 144, 24, kBindBottomLeft);
    resizer.SetBounds(&fCancelButton, 400, 380, 96, 24, kBindBottomRight);
    resizer.SetBounds(&fOkButton, 508, 380, 96, 24, kBindBottomRight);
}

int CPanelPrefMain::GetCurrentTabIndex() {
    return sCurrentTabIndex;
}

// ---------------------------------------------------------------------------------------------

bool DoDialogPreferences() {
    return DoDialogPreferencesLow(sCurrentTabIndex);
}

bool DoDialogPrefAudioSetup() {
    // Goes to the audio tab whatever was shown last; the tab open when the dialog ends is still
    // the one remembered.
    return DoDialogPreferencesLow(CPanelPrefMain::kTabAudio);
}

bool DoDialogPreferencesLow(int tab) {
    // Playback and running processes are stopped before the dialog exists, as its panels can
    // change the audio setup while it is open. They stay stopped after "Cancel" too.
    WKDocumentMgr::sShared.StopAllPlayers();
    WKDocumentMgr::sShared.StopAllProcesses();
    WKLocaleSetDomain("Application");
    // Works on the shared preferences themselves, so edits are visible to the rest of the program
    // while the dialog is open, until "Cancel" takes them back.
    auto* content = new CPanelPrefMain(WKPrefs::sShared, tab);
    content->centreWithSize(CPanelPrefMain::kDesignWidth, CPanelPrefMain::kDesignHeight);

    const juce::String name =
        CApplication::sShared != nullptr ? CApplication::sShared->getApplicationName()
                                         : juce::String("Zonoscribe");
    juce::DialogWindow::LaunchOptions options;
    // Hands the panel over: the dialog deletes it, and that deletion runs the destructor that
    // undoes edits not ended by a button.
    options.content.setOwned(content);
    options.dialogTitle = name + " " + Localised("Preferences");
    options.componentToCentreAround = nullptr;
    options.dialogBackgroundColour = juce::Colours::lightgrey;
    // Escape acts like the title bar's button and doesn't pass through buttonClicked, so the edits
    // are undone by the destructor.
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = false;
    return JCGetResponder().RunDialog(options) != kDialogCancelled;
}
