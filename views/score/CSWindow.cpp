/*
 * Runs a score window: it stacks the boxes between the tool bar and the info bar and keeps the
 * document's preferences, the layer views and the sound player in step. Selections and options go
 * through setters that write the preferences, mark the document modified if they changed, and then
 * update what depends on them. Menu commands and keys end in the same methods. Idle calls drive
 * the rest: they show the progress of the processes, follow the sound file on disk, move the
 * playing cursors and gather the reasons for a full redraw into one.
 */
#include "views/score/CSWindow.h"

#include <cmath>

#include "app/CAppLookAndFeel.h"
#include "app/CAppResources.h"
#include "app/CDocWindow.h"
#include "app/CDocument.h"
#include "app/CMenuBarHelpers.h"
#include "app/rubrics/CRubrics.h"
#include "engine/commands/WKCommands.h"
#include "engine/documents/WKDocProcess.h"
#include "engine/documents/WKDocument.h"
#include "engine/documents/WKTreeHandler.h"
#include "engine/prefs/WKDocPrefs.h"
#include "engine/repository/WKRepositoryMgr.h"
#include "kernel/values/ZKTimeIntv.h"
#include "objects/layers/ZKObjectLayer.h"
#include "objects/plugin/WKServices.h"
#include "objects/plugin/ZKClass.h"
#include "sound/player/WKAudioSource.h"
#include "sound/player/WKSoundPlayer.h"
#include "sound/providers/WKProvider.h"
#include "sound/providers/WKProviderMgr.h"
#include "tree/actions/ZKTreeActionParam.h"
#include "views/score/CSRendCtrl.h"
#include "views/score/CSRendLayer.h"
#include "views/score/CSWindBox.h"
#include "widgets/conversions/JCConversions.h"
#include "widgets/dialogs/JCDialogs.h"

namespace {

// The domain is set before each lookup, so the result does not depend on the one an earlier caller
// left in place.
juce::String Localised(const char* text) {
    WKLocaleSetDomain("Application");
    return ZK2JCString(ZKString(WKLocaleGetString(text)));
}

// One editor serves all score windows. As a static inside a function it is built at first use, so
// SetDocPrefsEditor may be called early in the start of the program.
CSWindow::DocPrefsEditor& Editor() {
    static CSWindow::DocPrefsEditor editor;
    return editor;
}

// An exact match: Ctrl+Shift is not Shift alone, so such a key press gets the plain behaviour in
// OnKeyPressed.
bool IsShiftOnly(const juce::KeyPress& key) {
    return key.getModifiers().withoutMouseButtons().getRawFlags() ==
           juce::ModifierKeys::shiftModifier;
}

}  // namespace

// With an empty editor the properties command is shown inactive and DoDialogDocProperties returns
// at once.
void CSWindow::SetDocPrefsEditor(DocPrefsEditor editor) {
    Editor() = std::move(editor);
}

// The player is borrowed from the document's audio source and taken only here. It stays null
// without a document or a source, so code that uses it tests it first.
CSWindow::CSWindow(WKDocument* document, CDocWindow* documentWindow)
    : CBWindow(document, documentWindow), fToolBar(this), fInfoBar(this) {
    if (document != nullptr && document->AudioSource() != nullptr) {
        fPlayer = &document->AudioSource()->Player();
    }
    addAndMakeVisible(fToolBar);
    addAndMakeVisible(fInfoBar);
}

CSWindow::~CSWindow() {
    if (fPlayer != nullptr) fPlayer->SetUserPlay(false);
    // Outside mode 0 the window holds the rubrics hidden: a window closed there gives its hold back,
    // or the rubrics would stay hidden for the rest of the session.
    if (fFullScreenMode != kCSFullScreenDisabled) {
        CRubrics::sShared.RestoreVisibility();
        JCScreenSaverRestore();
    }
    // The bars go before the base's boxes: the layer views forget them first.
    for (int i = 0; i < GetWindBoxCount(); ++i) {
        if (CSRendLayer* view = GetRendLayer(static_cast<unsigned int>(i))) {
            view->SetToolBar(nullptr);
            view->SetInfoBar(nullptr);
        }
    }
}

// ------------------------------------------------------------------------------------------------
// Settings and layout.

void CSWindow::ApplyUserSettingsToWindow(const ZKDictionary& settings) {
    CBWindow::ApplyUserSettingsToWindow(settings);
    if (WKDocument* document = GetDocument()) {
        const WKDocPrefs& prefs = document->Prefs();
        SetTimeSelection(prefs.Gui_TimeSelection);
        SetFreqSelection(prefs.Gui_FreqSelection);
    }
    ResizeWindowContent();
}

void CSWindow::GrabUserSettingsFromWindow(ZKDictionary* settings) const {
    CBWindow::GrabUserSettingsFromWindow(settings);
}

// The sizes are shown only while the left button is down, which is the case when the user drags
// the window's edge; a resize made by the program shows nothing.
void CSWindow::resized() {
    ResizeWindowContent();
    if (JCMouseEvent::isGlobalLeftDown()) SetDisplayedInfoResizing(false);
}

// Each box takes its ratio of the available height, rounded to the nearest pixel. In the
// layers-only mode, unsynchronised, three boxes of ratio 1/3 in 500 pixels get 167 each (if
// kMinBoxHeight allows), 501 in all. Rounding and the minimum height can thus make the boxes
// exceed the space, and nothing is taken back from the last one.
void CSWindow::ResizeWindowContent() {
    constexpr int T = kCAppLookAndFeelScrollbarThickness;
    const int W = std::max(getWidth(), kMinWidth);
    const int H = std::max(getHeight(), kMinHeight);
    const bool layersOnly = fFullScreenMode == kCSFullScreenLayersOnly;
    int top = 0;
    const int count = GetWindBoxCount();
    if (count > 0) {
        // Among synchronised boxes only the last has the row with the horizontal scrollbar. Its
        // extra height is set aside before the ratios apply and then added to that box, so the row
        // does not come out of its own share.
        const int extra = IsOptionSynchronizeBoxes() ? kSyncExtra : 0;
        top = layersOnly ? 0 : kToolBarBottom;
        const int available = layersOnly ? H - extra : H - kBarsHeight - extra;
        for (int i = 0; i < count; ++i) {
            CBWindBox* box = GetWindBox(i);
            int height = static_cast<int>(std::floor(box->GetRatio() * available + 0.5));
            if (i == count - 1) height += extra;
            height = std::max(height, kMinBoxHeight);
            const juce::Rectangle<int> bounds(0, top, W, height);
            box->setBounds(bounds);
            box->ResizeWindBox(bounds);
            top += height;
        }
        // The info bar overlaps the last box by one pixel.
        top -= 1;
    }
    if (!layersOnly) {
        fToolBar.setBounds(0, 0, W, CSToolBar::kHeight);
        fInfoBar.setBounds(0, top, W - T, std::max(H - top + 1, kMinInfoBarHeight));
    }
    fToolBar.setVisible(!layersOnly);
    fInfoBar.setVisible(!layersOnly);
}

// A drag of a separator keeps asking for the long display; NotifyWindBoxesHasChanged lays the
// boxes out and replaces it with the short one.
void CSWindow::NotifyWindBoxIsResizing(unsigned int) {
    SetDisplayedInfoResizing(true);
}

void CSWindow::NotifyWindBoxesHasChanged() {
    ResizeWindowContent();
    SetDisplayedInfoResizing(false);
}

CBWindBox* CSWindow::CreateWindBoxSelf() {
    return new CSWindBox(GetDocument(), this);
}

// ------------------------------------------------------------------------------------------------
// Boxes and views.

CSWindBox* CSWindow::GetScoreWindBox(unsigned int index) const {
    if (index >= static_cast<unsigned int>(GetWindBoxCount())) return nullptr;
    return dynamic_cast<CSWindBox*>(GetWindBox(static_cast<int>(index)));
}

CSRendCtrl* CSWindow::GetRendCtrl(unsigned int index) const {
    const CSWindBox* box = GetScoreWindBox(index);
    return box != nullptr ? box->GetRendCtrl() : nullptr;
}

CSRendCtrl* CSWindow::GetRendCtrl(const CBWindBox* box) const {
    const auto* scoreBox = dynamic_cast<const CSWindBox*>(box);
    return scoreBox != nullptr ? scoreBox->GetRendCtrl() : nullptr;
}

CSRendLayer* CSWindow::GetRendLayer(unsigned int index) const {
    const CSWindBox* box = GetScoreWindBox(index);
    return box != nullptr ? box->GetRendLayer() : nullptr;
}

// A null box gives a null view, since dynamic_cast passes null through; callers can therefore hand
// over the current box without testing it.
CSRendLayer* CSWindow::GetRendLayer(const CBWindBox* box) const {
    const auto* scoreBox = dynamic_cast<const CSWindBox*>(box);
    return scoreBox != nullptr ? scoreBox->GetRendLayer() : nullptr;
}

// The first box stands in only when there is no current box. A current box that is not a score box
// gives null, even with firstWhenNone.
CSRendLayer* CSWindow::GetCurrentRendLayerTarget(bool firstWhenNone) const {
    if (const CBWindBox* box = GetCurrentWindBox()) return GetRendLayer(box);
    return firstWhenNone ? GetRendLayer(0u) : nullptr;
}

ZKNode* CSWindow::GetCurrentEditedLayer() const {
    const CSRendCtrl* column = GetRendCtrl(GetCurrentWindBox());
    return column != nullptr ? column->GetCurrentEditedLayer() : nullptr;
}

unsigned int CSWindow::GetLayerViewTool() const {
    return fToolBar.GetCursors().GetToolMode();
}

void CSWindow::UpdateAllPlayingCursors() {
    const double time = fPlayer != nullptr ? fPlayer->GetUserTime() : 0.0;
    for (int i = 0; i < GetWindBoxCount(); ++i) {
        if (CSRendLayer* view = GetRendLayer(static_cast<unsigned int>(i))) {
            view->UpdatePlayingCursor(time);
        }
    }
}

// Copies the horizontal zoom and origin of one view to the others; the vertical axis stays free in
// each box. The guard stops a view that reports its own scroll from in here from starting another
// round, which could go back and forth between the boxes.
void CSWindow::ShouldSynchronizeBoxesScroll(CSRendLayer* source) {
    if (fSyncGuard || source == nullptr || !IsOptionSynchronizeBoxes()) return;
    fSyncGuard = true;
    const CBRendScale& from = source->GetScale();
    const double zoomX = from.GetCurrentZoomRatio().x;
    const double originX = from.GetCurrentMapOrigin().x;
    for (int i = 0; i < GetWindBoxCount(); ++i) {
        CSRendLayer* view = GetRendLayer(static_cast<unsigned int>(i));
        if (view == nullptr || view == source) continue;
        CBRendScale& scale = view->GetScale();
        // The zoom is set before the origin. If the zoom changed, the view's bounds must be worked
        // out again and the shift is of no use; if only the origin moved, scrolling the view by
        // the shift is enough.
        if (scale.SetCurrentZoomRatioX(zoomX)) {
            scale.SetCurrentMapOriginX(originX, nullptr);
            view->NeedsRefresh(kCBRendStateBounds, false);
        } else {
            ZGPoint shift;
            if (scale.SetCurrentMapOriginX(originX, &shift)) view->ImmediateRefreshScrolled(shift);
        }
    }
    fSyncGuard = false;
}

void CSWindow::SynchronizeFromCurrentBox() {
    ShouldSynchronizeBoxesScroll(GetCurrentRendLayerTarget(true));
}

// ------------------------------------------------------------------------------------------------
// Selections and options.

void CSWindow::SetTimeSelection(const ZGInterval& interval) {
    if (WKDocument* document = GetDocument()) {
        if (document->Prefs().SetTimeSelection(interval)) document->SetModified(kWKModifiedStrong);
    }
    for (int i = 0; i < GetWindBoxCount(); ++i) {
        if (CSRendLayer* view = GetRendLayer(static_cast<unsigned int>(i))) {
            view->SetTimeSelection(interval);
        }
    }
    if (fPlayer != nullptr) fPlayer->SetTimeSelection(ZKTimeIntv{interval.begin, interval.end}, true);
}

void CSWindow::SetFreqSelection(const ZGInterval& interval) {
    if (WKDocument* document = GetDocument()) {
        if (document->Prefs().SetFreqSelection(interval)) document->SetModified(kWKModifiedStrong);
    }
    for (int i = 0; i < GetWindBoxCount(); ++i) {
        if (CSRendLayer* view = GetRendLayer(static_cast<unsigned int>(i))) {
            view->SetFreqSelection(interval);
        }
    }
    if (fPlayer != nullptr) fPlayer->SetFreqSelection(interval.begin, interval.end);
}

bool CSWindow::IsOptionSynchronizeBoxes() const {
    return GetDocument() != nullptr && GetDocument()->Prefs().Gui_SynchronizeBoxes;
}

bool CSWindow::IsOptionSelectOnAllLayers() const {
    return GetDocument() != nullptr && GetDocument()->Prefs().Gui_SelectOnAllLayers;
}

bool CSWindow::IsOptionMagnetismEnabled() const {
    return GetDocument() != nullptr && GetDocument()->Prefs().Gui_MagnetismEnabled;
}

// The preference must be written first, because the synchronising call does nothing while the
// option is off. The layout comes last: the option decides which boxes show the horizontal
// scrollbar and how much height the last one gets.
void CSWindow::SetOptionSynchronizeBoxes(bool on) {
    WKDocument* document = GetDocument();
    if (document == nullptr || !document->Prefs().SetSynchronizeBoxes(on)) return;
    document->SetModified(kWKModifiedStrong);
    if (on) SynchronizeFromCurrentBox();
    ResizeWindowContent();
}

void CSWindow::SetOptionSelectOnAllLayers(bool on) {
    WKDocument* document = GetDocument();
    if (document == nullptr || !document->Prefs().SetSelectOnAllLayers(on)) return;
    document->SetModified(kWKModifiedStrong);
    RedrawAllRenderers(kCBRendStateAllBuffers, 0);
}

void CSWindow::SetOptionMagnetismEnabled(bool on) {
    WKDocument* document = GetDocument();
    if (document == nullptr || !document->Prefs().SetMagnetismEnabled(on)) return;
    document->SetModified(kWKModifiedStrong);
}

// ------------------------------------------------------------------------------------------------
// Full screen.

void CSWindow::SetFullScreenMode(unsigned int mode) {
    if (mode > kCSFullScreenLayersOnly || mode == fFullScreenMode) return;
    if (fFullScreenMode == kCSFullScreenDisabled) {
        CRubrics::sShared.HoldVisibility();
        JCScreenSaverInactivate();
    } else if (mode == kCSFullScreenDisabled) {
        CRubrics::sShared.RestoreVisibility();
        JCScreenSaverRestore();
    }
    // Stored before the document window changes, because a resize caused by that change runs
    // ResizeWindowContent, which reads the mode. The layout call below covers a mode change that
    // leaves the size as it was.
    fFullScreenMode = mode;
    if (auto* window = dynamic_cast<CDocWindow*>(GetDocumentWindow())) {
        window->SetFullScreen(mode != kCSFullScreenDisabled);
    }
    ResizeWindowContent();
}

// From the full-screen modes that keep the bars, the toggle goes on to layers only; it leaves full
// screen only from there.
void CSWindow::ToggleFullScreenMode() {
    SetFullScreenMode(fFullScreenMode == kCSFullScreenLayersOnly ? kCSFullScreenDisabled
                                                                 : kCSFullScreenLayersOnly);
}

// ------------------------------------------------------------------------------------------------
// Displayed information.

void CSWindow::SetDisplayedInfoResizing(bool longDisplay) {
    const juce::String pixels = Localised("Pixels");
    for (int i = 0; i < GetWindBoxCount(); ++i) {
        CSRendLayer* view = GetRendLayer(static_cast<unsigned int>(i));
        if (view == nullptr) continue;
        const juce::String text =
            JCStringFormatted("%d x %d %s", view->getWidth(), view->getHeight(), pixels.toRawUTF8());
        view->SetDisplayedInfo(JC2ZKString(text), longDisplay, false);
    }
}

void CSWindow::ClearAllDisplayedInfo(bool refreshNow) {
    for (int i = 0; i < GetWindBoxCount(); ++i) {
        if (CSRendLayer* view = GetRendLayer(static_cast<unsigned int>(i))) {
            view->ClearDisplayedInfo(refreshNow);
        }
    }
}

// ------------------------------------------------------------------------------------------------
// Sound and processes.

bool CSWindow::HasValidSoundFile() const {
    return fPlayer != nullptr && fPlayer->IsValidSoundFile();
}

// 0 stands for no valid sound or no document, so a caller that tests for at least two channels
// needs no further check.
unsigned int CSWindow::GetSoundChannelCount() const {
    if (!HasValidSoundFile() || GetDocument() == nullptr) return 0;
    return GetDocument()->Process().GetCurrSoundInfo().channelCount;
}

bool CSWindow::IsProcessRunning() const {
    return GetDocument() != nullptr && GetDocument()->Process().IsProcessRunning();
}

void CSWindow::DoStopProcesses() {
    if (!IsProcessRunning()) return;
    GetDocument()->Process().StopProcesses();
    RedrawAllRenderers(kCBRendStateAllBuffers, static_cast<unsigned int>(-1));
}

// Passes 1 whatever the auto-start preference says, since the user asked for the start. When the
// look at the file finds new content, the processes have already been reset by
// NotifySoundFileHasChanged before this start.
void CSWindow::DoStartProcesses() {
    // The analyses read the sound as its file holds it now.
    FollowSoundFileOnDisk();
    if (GetDocument() != nullptr) GetDocument()->Process().StartProcesses(1, false);
}

// Brings everything that depends on the sound up to date. The processes are reset and the old
// sound information dropped before the channel numbers are checked, so that none of it rests on
// the previous sound. Without a master layer in the tree nothing is done. The processes restart
// only once the document's setup is complete.
void CSWindow::NotifySoundFileHasChanged(bool) {
    WKDocument* document = GetDocument();
    if (document == nullptr || document->TreeHandler().GetObjectMasterLayer() == nullptr) return;
    document->Process().ResetProcesses();
    document->Process().ForgetCurrSoundInfo();
    document->Process().CheckChanums();
    if (WKAudioSource* source = document->AudioSource()) source->SynchronizeWithDoc(false);
    // Noted after the audio source has followed the document, so the provider recorded is the one
    // now attached; FollowSound then does not report this same change again.
    NoteShownSound();
    if (fPlayer != nullptr) fInfoBar.DisplaySoundInfo(ZK2JCString(fPlayer->GetStatusNameAndTime()));
    RedrawAllRenderers(kCBRendStateItems, static_cast<unsigned int>(-1));
    fToolBar.ForceButtonsUpdate();
    CRubrics::sShared.NotifyRefreshPlayer();
    const auto* appDocument = dynamic_cast<const CDocument*>(document);
    if (appDocument != nullptr && appDocument->IsSetupComplete()) {
        document->Process().StartProcesses(document->Prefs().Process_AutoStart ? 1 : 0, false);
    }
}

// Records which sound the window shows: the provider, the stamp of its description and the count
// of refused starts. FollowSound compares the current values with these to tell what is new.
void CSWindow::NoteShownSound() {
    const WKProvider* provider = fPlayer != nullptr ? fPlayer->GetAttachedProvider() : nullptr;
    fShownProvider = provider != nullptr ? provider->GetID() : kWKNullProviderID;
    fShownStamp = provider != nullptr ? provider->GetDescriptionStamp() : 0;
    fShownRefusals = fPlayer != nullptr ? fPlayer->GetRefusedStartCount() : 0;
}

void CSWindow::FollowSoundFileOnDisk() {
    FollowSound(true);
}

// Only leaves a request; the next idle call looks at the file, so activating the window does not
// itself wait for the disk.
void CSWindow::NotifyWindowActivated() {
    fSoundLookAsked = true;
}

void CSWindow::FollowSound(bool look) {
    WKProvider* provider = fPlayer != nullptr ? fPlayer->GetAttachedProvider() : nullptr;
    // A question asked below runs a loop that calls the idle work again meanwhile.
    if (provider == nullptr || fRenewingSound) return;
    fRenewingSound = true;
    // The file is examined only on request, but the comparisons below run on every call, so a
    // change noticed elsewhere is picked up too.
    if (look) WKProviderMgr::sShared.FollowFileOnDisk(provider);
    // The stamp counts only for the same provider. Another provider means another sound, which is
    // handled by NotifySoundFileHasChanged and not as a file read again.
    if (provider->GetID() == fShownProvider && provider->GetDescriptionStamp() != fShownStamp) {
        RenewSoundReadAgain();
    } else if (fPlayer->GetRefusedStartCount() != fShownRefusals) {
        // The new count is stored before the question, so each refusal is asked about once: with 2
        // noted and 3 now, the user is asked, and the next call finds 3 on both sides.
        fShownRefusals = fPlayer->GetRefusedStartCount();
        if (auto* document = dynamic_cast<CDocument*>(GetDocument())) {
            document->AskAboutUnreadableSound();
        }
    }
    fRenewingSound = false;
}

// Called only from FollowSound, which has made sure that there is a player with a provider
// attached. It stops playback if the new read failed, renews the analyses and tells the user what
// happened.
void CSWindow::RenewSoundReadAgain() {
    const WKProvider* provider = fPlayer->GetAttachedProvider();
    const uint32_t error = provider->GetError();
    if (error != WKProvider::kErrorNone) {
        // Nothing plays silence in place of the sound.
        fPlayer->SetUserScrubMode(false);
        fPlayer->SetUserPlay(false);
    }
    // The analyses name their caches after the content: the old content's caches are not the
    // sound's any more.
    WKRepositoryMgr::sShared.ForgetSoundFileChecksum(provider->GetFilePath());
    // Comes after the checksum is forgotten, because it can restart the processes, which would
    // otherwise look for caches under the old content's name. It also writes to the info bar, so
    // the note below must follow it to stay visible.
    NotifySoundFileHasChanged(false);
    const char* note = error == WKProvider::kErrorNone ? "read again: the file changed on disk"
                       : error == WKProvider::kErrorLost
                           ? "not found: the file was moved or deleted"
                           : "cannot be read: the file changed on disk";
    const ZKString& shown = error == WKProvider::kErrorNone ? provider->GetNameAndDurationString()
                                                            : provider->GetName();
    // The separator is given as UTF-8 bytes and needs fromUTF8, since the plain juce::String
    // constructor expects ASCII.
    fInfoBar.DisplaySoundInfo(ZK2JCString(shown) + juce::String::fromUTF8(" \xE2\x80\x94 ") +
                              Localised(note));
    if (error == WKProvider::kErrorNone) return;
    if (auto* document = dynamic_cast<CDocument*>(GetDocument())) {
        document->AskAboutUnreadableSound();
    }
}

void CSWindow::NotifyBackColorHasChanged() {
    RedrawAllRenderers(kCBRendStateAllBuffers, static_cast<unsigned int>(-1));
}

// The same condition as in OnMenuUpdate, tested again because the method can be reached without
// passing through the menu.
void CSWindow::DoDialogAttachSoundFile() {
    if (IsProcessRunning()) return;
    if (auto* document = dynamic_cast<CDocument*>(GetDocument())) document->DoDialogAttachSoundFile();
}

// Makes one box more than there are channels and gives each box's back layers its own index: a
// stereo sound gets three boxes, numbered 0, 1 and 2. The loop goes by the boxes that exist, in
// case the split made fewer. A count of two or more also proves that there is a document.
void CSWindow::DoWindBoxSplitAutomatic() {
    const unsigned int channels = GetSoundChannelCount();
    if (channels < 2) return;
    DoWindBoxSplitNBox(channels + 1);
    for (unsigned int i = 0; i < static_cast<unsigned int>(GetWindBoxCount()); ++i) {
        if (CSRendCtrl* column = GetRendCtrl(i)) column->DoSetBackLayersChanum(i);
    }
    GetDocument()->SetModified(kWKModifiedStrong);
}

// ------------------------------------------------------------------------------------------------
// Document properties.

void CSWindow::DoDialogDocProperties() {
    WKDocument* document = GetDocument();
    if (document == nullptr || !Editor()) return;
    const WKDocPrefs before = document->Prefs();
    WKDocPrefs edited = document->Prefs();
    if (!Editor()(&edited, this)) return;
    ApplyEditedDocPrefs(before, edited);
}

// Returns true only if the document took a change. The old copy is compared with the preferences
// as they stand after taking the values, not with what was typed, so each follow-up answers to
// what was really stored.
bool CSWindow::ApplyEditedDocPrefs(const WKDocPrefs& before, const WKDocPrefs& edited) {
    WKDocument* document = GetDocument();
    if (document == nullptr || edited.IsEqual(before)) return false;
    WKDocPrefs& prefs = document->Prefs();
    if (!prefs.TakeEditedValues(edited)) return false;
    document->SetModified(kWKModifiedStrong);
    const auto all = static_cast<unsigned int>(-1);
    if (!(before.Gui_ScoreBackColor == prefs.Gui_ScoreBackColor)) {
        RedrawAllRenderers(kCBRendStateAllBuffers, all);
    }
    if (prefs.Gui_SynchronizeBoxes) SynchronizeFromCurrentBox();
    if (before.Gui_LogScaleDefault != prefs.Gui_LogScaleDefault) {
        for (int i = 0; i < GetWindBoxCount(); ++i) {
            if (CSRendLayer* view = GetRendLayer(static_cast<unsigned int>(i))) {
                view->ShouldRecalcLayerVisibilityState(true);
            }
        }
    }
    // A new sound path leads to a redraw and a start of the processes by itself, hence the two
    // branches. With the same sound, the processes start only when auto-start goes from off to on;
    // leaving it on does not start them again.
    if (!(before.Sound_FilePath == prefs.Sound_FilePath)) {
        NotifySoundFileHasChanged(false);
    } else {
        RedrawAllRenderers(kCBRendStateAllBuffers, all);
        if (!before.Process_AutoStart && prefs.Process_AutoStart) {
            document->Process().StartProcesses(1, false);
        }
    }
    return true;
}

// ------------------------------------------------------------------------------------------------
// Commands and keys.

bool CSWindow::OnMenuUpdate(int commandID, juce::ApplicationCommandInfo& info) const {
    switch (commandID) {
        case kWKCmdID_DocumentShowProperties:
            info.setActive(static_cast<bool>(Editor()));
            return true;
        case kWKCmdID_ViewWindBoxSplitAutomatic:
            info.setActive(GetSoundChannelCount() > 1);
            return true;
        case kWKCmdID_ZiewOptionSynchronizeBoxes:
            info.setActive(true);
            info.setTicked(IsOptionSynchronizeBoxes());
            return true;
        case kWKCmdID_ZiewOptionSelectOnAllLayers:
            info.setActive(true);
            info.setTicked(IsOptionSelectOnAllLayers());
            return true;
        case kWKCmdID_ZiewOptionMagnetismEnabled:
            info.setActive(true);
            info.setTicked(IsOptionMagnetismEnabled());
            return true;
        case kWKCmdID_ZiewFSMode:
        case kWKCmdID_ZiewFSModeToggle:
            info.setActive(true);
            return true;
        case kWKCmdID_ZiewFSModeDisabled:
        case kWKCmdID_ZiewFSModeLayersBarsList:
        case kWKCmdID_ZiewFSModeLayersBars:
        case kWKCmdID_ZiewFSModeLayersOnly:
            info.setActive(true);
            // Mode numbers are found by subtraction, so the four command numbers must stay
            // consecutive and in the order of the modes. OnMenuCommand relies on the same rule.
            info.setTicked(static_cast<unsigned int>(commandID - kWKCmdID_ZiewFSModeDisabled) ==
                           fFullScreenMode);
            return true;
        case kWKCmdID_ScoreStartProcesses:
            info.setActive(HasValidSoundFile());
            return true;
        case kWKCmdID_ScoreStopProcesses:
            info.setActive(IsProcessRunning());
            return true;
        case kWKCmdID_ScoreAttachSoundFile:
            info.setActive(!IsProcessRunning());
            return true;
        default:
            return CBWindow::OnMenuUpdate(commandID, info);
    }
}

bool CSWindow::OnMenuCommand(const juce::ApplicationCommandTarget::InvocationInfo& info) {
    const int id = static_cast<int>(info.commandID);
    switch (id) {
        case kWKCmdID_DocumentShowProperties:
            DoDialogDocProperties();
            return true;
        case kWKCmdID_ViewWindBoxSplitAutomatic:
            DoWindBoxSplitAutomatic();
            return true;
        case kWKCmdID_ZiewOptionSynchronizeBoxes:
            ToggleOptionSynchronizeBoxes();
            return true;
        case kWKCmdID_ZiewOptionSelectOnAllLayers:
            ToggleOptionSelectOnAllLayers();
            return true;
        case kWKCmdID_ZiewOptionMagnetismEnabled:
            ToggleOptionMagnetismEnabled();
            return true;
        // Accepted without any action: the command stands for the group of full-screen commands,
        // and BuildContextualMenu uses it to decide whether to list them.
        case kWKCmdID_ZiewFSMode:
            return true;
        case kWKCmdID_ZiewFSModeToggle:
            ToggleFullScreenMode();
            return true;
        case kWKCmdID_ZiewFSModeDisabled:
        case kWKCmdID_ZiewFSModeLayersBarsList:
        case kWKCmdID_ZiewFSModeLayersBars:
        case kWKCmdID_ZiewFSModeLayersOnly:
            SetFullScreenMode(static_cast<unsigned int>(id - kWKCmdID_ZiewFSModeDisabled));
            return true;
        case kWKCmdID_ScoreStartProcesses:
            if (HasValidSoundFile()) DoStartProcesses();
            return true;
        case kWKCmdID_ScoreStopProcesses:
            DoStopProcesses();
            return true;
        case kWKCmdID_ScoreAttachSoundFile:
            DoDialogAttachSoundFile();
            return true;
        default:
            return CBWindow::OnMenuCommand(info);
    }
}

bool CSWindow::OnKeyPressed(const juce::KeyPress& key) {
    const int code = key.getKeyCode();
    if (code == juce::KeyPress::tabKey) {
        // Shift alone goes backwards; other combinations go forwards. The views are then told to
        // work out their cursor again, because the new tool changes what a press in them does.
        fToolBar.GetCursors().RotateToolMode(IsShiftOnly(key) ? -1 : 1);
        for (int i = 0; i < GetWindBoxCount(); ++i) {
            if (CSRendLayer* view = GetRendLayer(static_cast<unsigned int>(i))) {
                view->ComputeCursorMode();
            }
        }
        return true;
    }
    if (code == juce::KeyPress::spaceKey) {
        if (fPlayer != nullptr) {
            fPlayer->DoUserTogglePlay();
            // The speed is set after the toggle, and only if the player has started. Shift+Space
            // plays at half speed, and the next plain start sets 1.0 again, so the slow speed does
            // not linger.
            if (IsPlayerActive()) fPlayer->SetUserSpeed(IsShiftOnly(key) ? 0.5 : 1.0);
        }
        return true;
    }
    if (code == juce::KeyPress::returnKey) {
        if (fPlayer != nullptr) fPlayer->DoUserToBegin();
        CRubrics::sShared.NotifyRefreshPlayer();
        return true;
    }
    return CBWindow::OnKeyPressed(key);
}

// The base class sees every event first. Only an event with a bit set in the low byte of its
// result kinds, whose resulting selection holds at least one layer, goes on to start processes.
void CSWindow::ListenToGandler(const ZKTreeActionParam& param) {
    CBWindow::ListenToGandler(param);
    WKDocument* document = GetDocument();
    if (document == nullptr || (param.ResultKinds() & 0xFF) == 0) return;
    // New layers start their processes; those already started are left alone.
    if (param.ResultTreeSel().HasOneNodeAtLeastOfClass(
            ZKClass::GetClassOfID(ZKObjectLayer::_ClassID()))) {
        document->Process().StartProcesses(document->Prefs().Process_AutoStart ? 1 : 0, true);
    }
}

JCPopupMenu CSWindow::BuildContextualMenu() const {
    JCPopupMenu menu;
    int items = 0;
    menu.addSectionHeader(kStrMenu_Score.isNotEmpty() ? kStrMenu_Score : Localised("Score"));
    menu.addSeparator();
    ++items;
    // Commands that cannot run now are left out and not greyed; the three options further down are
    // added in all cases, with a tick showing their state.
    const auto addOffered = [&](int id) {
        if (!CanMenuCommand(id)) return;
        menu.addWKCommandItem(WKCommands::GetByID(id), true, false);
        ++items;
    };
    for (int id : {kWKCmdID_ViewZoomDefault, kWKCmdID_ViewZoomToFit, kWKCmdID_ViewZoomEdit,
                   kWKCmdID_ViewGotoSel, kWKCmdID_ZiewShapeSelToTimeSel}) {
        addOffered(id);
    }
    menu.addSeparator();
    addOffered(kWKCmdID_ViewWindBoxCloseCurrent);
    addOffered(kWKCmdID_ViewWindBoxSplitCurrent);
    // Handled apart from addOffered because this entry opens a submenu with the possible numbers
    // of boxes.
    if (CanMenuCommand(kWKCmdID_ViewWindBoxSplitNBox)) {
        menu.addSubMenu(ZK2JCString(WKCommands::GetByID(kWKCmdID_ViewWindBoxSplitNBox).MenuText()),
                        CMenuBarHelpers::BuildSubMenuNBox());
        ++items;
    }
    addOffered(kWKCmdID_ViewWindBoxSplitAutomatic);
    menu.addSeparator();
    menu.addWKCommandItem(WKCommands::GetByID(kWKCmdID_ZiewOptionSynchronizeBoxes), true,
                          IsOptionSynchronizeBoxes());
    menu.addWKCommandItem(WKCommands::GetByID(kWKCmdID_ZiewOptionSelectOnAllLayers), true,
                          IsOptionSelectOnAllLayers());
    menu.addWKCommandItem(WKCommands::GetByID(kWKCmdID_ZiewOptionMagnetismEnabled), true,
                          IsOptionMagnetismEnabled());
    items += 3;
    if (CanMenuCommand(kWKCmdID_ZiewFSMode)) {
        menu.addSeparator();
        // Walks the command numbers from the toggle to layers only, so a command numbered between
        // them would show up in this menu.
        for (int id = kWKCmdID_ZiewFSModeToggle; id <= kWKCmdID_ZiewFSModeLayersOnly; ++id) {
            menu.addWKCommandItem(WKCommands::GetByID(id), true, false);
            ++items;
        }
    }
    if (items <= 1) menu.clear();
    return menu;
}

// ------------------------------------------------------------------------------------------------
// Idle work.

bool CSWindow::IsPlayerActive() const {
    return fPlayer != nullptr && fPlayer->IsStarted();
}

void CSWindow::RedrawLayerViews() {
    ++fFullRedraws;
    RedrawAllRenderers(kCBRendStateAllBuffers, 1);
}

// Each stage may ask for a full redraw by setting one flag, and the views are redrawn at most once
// per call, at the end. The sound file is followed before the player's state is read, because that
// can stop playback.
void CSWindow::idlingCallbackSub() {
    bool redraw = false;
    if (WKDocument* document = GetDocument()) {
        unsigned int count = 0;
        double fraction = 0.0;
        const bool running = document->Process().GetProcessesProgress(&count, &fraction);
        // The end of the processes is seen once, through fProgressShown: the bar goes away, a last
        // redraw shows the final results, and the zero prepares the clock for the next run.
        if (!running && fProgressShown) {
            fInfoBar.HideProgressBar();
            fProgressShown = false;
            fLastPeriodicRedraw = 0.0;
            redraw = true;
        } else if (running) {
            fInfoBar.SetProgressBarValue(count, fraction);
            fProgressShown = true;
            const double now = JCGetApplicationTime();
            if (now >= fLastPeriodicRedraw + kProcessRedrawPeriod) {
                // Zero means that this run has not been timed yet, so the first pass only starts
                // the clock. With a period of 2, a run first seen at 10 is redrawn at 12, then
                // about every 2 while it lasts.
                redraw = fLastPeriodicRedraw > 0.0;
                fLastPeriodicRedraw = now;
            }
        }
    }

    if (fPlayer != nullptr) {
        // The sound's file is looked at once the user came back to the window (from another
        // program, maybe the one that rewrote it), while it plays, and at once when a read of it
        // failed.
        const WKProvider* provider = fPlayer->GetAttachedProvider();
        const double now = JCGetApplicationTime();
        const bool look = fSoundLookAsked || (provider != nullptr && provider->HasFailedRead()) ||
                          (IsPlayerActive() && now >= fLastSoundLook + kSoundLookPeriod);
        fSoundLookAsked = false;
        // A look for whatever reason restarts the period, so one asked for by activation delays
        // the next regular one during playback.
        if (look) fLastSoundLook = now;
        FollowSound(look);
    }

    if (fPlayer != nullptr) {
        const bool active = IsPlayerActive();
        const double time = fPlayer->GetUserTime();
        // While playback goes on from one call to the next, only the cursors move, which costs
        // less than a redraw, and even that is skipped if a redraw is coming. A start or a stop
        // redraws everything once: inactive, active, active, inactive gives a redraw, a cursor
        // update and a redraw.
        if (active && fLastPlayerActive) {
            if (!redraw) {
                ++fCursorUpdates;
                UpdateAllPlayingCursors();
            }
        } else if (active != fLastPlayerActive) {
            redraw = true;
        } else if (time != fLastPlayerTime) {
            // The position moved while stopped.
            redraw = true;
        }
        fLastPlayerActive = active;
        fLastPlayerTime = time;
    }

    if (redraw) RedrawLayerViews();
    // Called every time, even without a document or a player; the bar itself decides whether its
    // buttons need a refresh.
    fToolBar.idlingCallbackSub();
}
