#pragma once

#include <functional>

#include <juce_gui_basics/juce_gui_basics.h>

#include "graphics/geometry/ZGInterval.h"
#include "sound/providers/WKProviderID.h"
#include "views/base/CBWindow.h"
#include "views/score/CSInfoBar.h"
#include "views/score/CSRendLayer.h"
#include "views/score/CSToolBar.h"
#include "widgets/controls/JCPopupMenu.h"

class CDocWindow;
class CSRendCtrl;
class CSWindBox;
class WKDocPrefs;
class WKSoundPlayer;
class ZKNode;

// The score window's full-screen modes: what stays visible besides the layer views.
inline constexpr unsigned int kCSFullScreenDisabled = 0;
inline constexpr unsigned int kCSFullScreenBarsAndList = 1;
inline constexpr unsigned int kCSFullScreenBars = 2;
inline constexpr unsigned int kCSFullScreenLayersOnly = 3;

// The body of a Score's document window: the toolbar, a stack of one to nine boxes (layer column,
// layer view, rulers, scrollbars and buttons) and the info bar. It answers the Score's window
// commands (properties, automatic split, the three view options, full screen, processes, sound
// file) and the play keys, keeps the selections and options in the document's preferences, and on
// every idle call follows the analysis processes and playback: progress, periodic redraws, the
// play cursors. It changes the document only through its preferences and its processes. Main
// thread only; the player's fields are read without a lock.
class CSWindow : public CBWindow, public CSRendLayerHost {
public:
    // Layout constants of the stack.
    static constexpr int kMinWidth = 200;
    static constexpr int kMinHeight = 160;
    static constexpr int kToolBarBottom = 43;
    static constexpr int kBarsHeight = 67;
    static constexpr int kSyncExtra = 15;
    static constexpr int kMinBoxHeight = 52;
    static constexpr int kMinInfoBarHeight = 20;
    // Seconds between two full redraws while processes run.
    static constexpr double kProcessRedrawPeriod = 5.0;
    // Seconds between two looks at the sound's file on disk while the sound plays.
    static constexpr double kSoundLookPeriod = 0.5;

    // The properties dialog: edits the copy it is given, true when confirmed. Installed by the
    // dialogs; without one the properties command is not offered.
    using DocPrefsEditor = std::function<bool(WKDocPrefs* prefs, const juce::Component* parent)>;
    static void SetDocPrefsEditor(DocPrefsEditor editor);

    CSWindow(WKDocument* document, CDocWindow* documentWindow);
    ~CSWindow() override;

    void ApplyUserSettingsToWindow(const ZKDictionary& settings) override;
    void GrabUserSettingsFromWindow(ZKDictionary* settings) const override;
    bool OnMenuUpdate(int commandID, juce::ApplicationCommandInfo& info) const override;
    bool OnMenuCommand(const juce::ApplicationCommandTarget::InvocationInfo& info) override;
    bool OnKeyPressed(const juce::KeyPress& key) override;
    void ListenToGandler(const ZKTreeActionParam& param) override;
    void idlingCallbackSub() override;
    CBWindBox* CreateWindBoxSelf() override;
    void NotifyWindBoxIsResizing(unsigned int index) override;
    void NotifyWindBoxesHasChanged() override;

    void resized() override;

    // What the layer views ask of their window.
    unsigned int GetLayerViewTool() const override;
    void ShouldSynchronizeBoxesScroll(CSRendLayer* source) override;
    void SetTimeSelection(const ZGInterval& interval) override;
    void SetFreqSelection(const ZGInterval& interval) override;

    void ResizeWindowContent();

    CSWindBox* GetScoreWindBox(unsigned int index) const;
    CSRendCtrl* GetRendCtrl(unsigned int index) const;
    CSRendCtrl* GetRendCtrl(const CBWindBox* box) const;
    CSRendLayer* GetRendLayer(unsigned int index) const;
    CSRendLayer* GetRendLayer(const CBWindBox* box) const;
    CSRendLayer* GetCurrentRendLayerTarget(bool firstWhenNone) const;
    ZKNode* GetCurrentEditedLayer() const;

    void UpdateAllPlayingCursors();
    void NotifySoundFileHasChanged(bool unused);
    // Looks at the Score's sound file on disk now (WKProviderMgr::FollowFileOnDisk): a file that
    // another program changed is read again, and the window renews what it shows of the sound
    // (RenewSoundReadAgain). Before an export; the idle work follows the file too: after the
    // window became the active one, every half second while the sound plays, after a read of it
    // failed (its file cut under its mapping), and whenever the sound was read again elsewhere (by
    // the player before a start, or by another Score over the same file).
    void FollowSoundFileOnDisk();
    // The document window became the active one: the next idle pass looks at the sound's file
    // (a question it may ask is not asked in the middle of the change of focus).
    void NotifyWindowActivated();
    void NotifyBackColorHasChanged();
    bool IsProcessRunning() const;
    void DoStopProcesses();

    void SetOptionSynchronizeBoxes(bool on);
    void SetOptionSelectOnAllLayers(bool on);
    void SetOptionMagnetismEnabled(bool on);
    void ToggleOptionSynchronizeBoxes() { SetOptionSynchronizeBoxes(!IsOptionSynchronizeBoxes()); }
    void ToggleOptionSelectOnAllLayers() {
        SetOptionSelectOnAllLayers(!IsOptionSelectOnAllLayers());
    }
    void ToggleOptionMagnetismEnabled() { SetOptionMagnetismEnabled(!IsOptionMagnetismEnabled()); }
    bool IsOptionSynchronizeBoxes() const;
    bool IsOptionSelectOnAllLayers() const;
    bool IsOptionMagnetismEnabled() const;

    void SetFullScreenMode(unsigned int mode);
    void ToggleFullScreenMode();
    unsigned int GetFullScreenMode() const { return fFullScreenMode; }

    void SetDisplayedInfoResizing(bool longDisplay);
    void ClearAllDisplayedInfo(bool refreshNow);
    JCPopupMenu BuildContextualMenu() const;

    void DoDialogDocProperties();
    // Applies an edited copy of the preferences as the properties dialog's confirmation does;
    // true when it differed from before.
    bool ApplyEditedDocPrefs(const WKDocPrefs& before, const WKDocPrefs& edited);
    void DoWindBoxSplitAutomatic();
    void DoDialogAttachSoundFile();
    void DoStartProcesses();

    WKSoundPlayer* GetPlayer() const { return fPlayer; }
    CSToolBar& GetToolBar() { return fToolBar; }
    const CSToolBar& GetToolBar() const { return fToolBar; }
    CSInfoBar& GetInfoBar() { return fInfoBar; }
    const CSInfoBar& GetInfoBar() const { return fInfoBar; }
    bool IsProgressShown() const { return fProgressShown; }
    // What the idle work asked for so far: full redraws of the layer views, and passes that only
    // moved the play cursors.
    unsigned int GetFullRedrawCount() const { return fFullRedraws; }
    unsigned int GetCursorUpdateCount() const { return fCursorUpdates; }

private:
    bool IsPlayerActive() const;
    bool HasValidSoundFile() const;
    // The idle work's part of FollowSoundFileOnDisk: looks at the file when asked, then renews
    // the window when the sound was read again since it last showed it, and asks about a sound
    // that cannot be read when the player refused to start over it.
    void FollowSound(bool look);
    // The sound read again from its changed file: what NotifySoundFileHasChanged renews (the
    // analyses started afresh, without the cached fingerprint of the old content), the info bar
    // saying so; a sound that can no longer be read stops playing, and the question of an open
    // is asked about it.
    void RenewSoundReadAgain();
    // The player's sound as the window last showed it: its provider, description stamp and the
    // starts refused over it.
    void NoteShownSound();
    unsigned int GetSoundChannelCount() const;
    void SynchronizeFromCurrentBox();
    void RedrawLayerViews();

    WKSoundPlayer* fPlayer = nullptr;
    unsigned int fFullScreenMode = kCSFullScreenDisabled;
    bool fProgressShown = false;
    double fLastPeriodicRedraw = 0.0;
    bool fLastPlayerActive = false;
    double fLastPlayerTime = 0.0;
    bool fSyncGuard = false;
    WKProviderID fShownProvider = kWKNullProviderID;
    uint32_t fShownStamp = 0;
    uint32_t fShownRefusals = 0;
    double fLastSoundLook = 0.0;
    bool fSoundLookAsked = false;
    bool fRenewingSound = false;
    unsigned int fFullRedraws = 0;
    unsigned int fCursorUpdates = 0;
    CSToolBar fToolBar;
    CSInfoBar fInfoBar;
};
