#pragma once

#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

#include "engine/prefs/WKPrefs.h"
#include "kernel/files/ZKFilePath.h"
#include "widgets/controls/JCComboBox.h"
#include "widgets/controls/JCImageComponent.h"
#include "widgets/controls/JCLabel.h"
#include "widgets/controls/JCTextEditor.h"

// The preferences dialog: three tabs over the live preferences, which they change as the user
// edits, and a backup taken when the dialog opens that every end but "Ok" puts back. Main thread
// only.

// A tab of the dialog over the live preferences (not owned).
class CPanelPref : public juce::Component,
                   public juce::ComboBox::Listener,
                   public juce::Button::Listener,
                   public juce::TextEditor::Listener {
public:
    explicit CPanelPref(WKPrefs& prefs) : fPrefs(&prefs) {}

    virtual juce::String GetTabName() const = 0;
    // Writes the tab's controls into the preferences.
    virtual void GrabDatasFromPanel() const {}
    // Sets the tab's controls from the preferences.
    virtual void RefreshAll() {}
    void buttonClicked(juce::Button*) override {}
    void comboBoxChanged(juce::ComboBox*) override {}
    // A text that was typed reaches the preferences, then the tab shows them again.
    virtual void textEditorChanged(juce::TextEditor* editor, bool returnKey);
    void textEditorReturnKeyPressed(juce::TextEditor& editor) override {
        textEditorChanged(&editor, true);
    }
    void textEditorFocusLost(juce::TextEditor& editor) override {
        textEditorChanged(&editor, false);
    }

protected:
    WKPrefs* fPrefs;
};

// What the repository's state lines say.
enum class CReposState { kNone, kRelaunch, kUnavailable };

// The "Repository" tab: the folder, how long data is kept there, its free space, and whether
// the application must start again for a change to count.
class CPanelPrefRepos : public CPanelPref {
public:
    static constexpr int kDesignWidth = 620;
    static constexpr int kDesignHeight = 386;
    static constexpr int kKeepModeCount = 6;

    explicit CPanelPrefRepos(WKPrefs& prefs);

    juce::String GetTabName() const override;
    void GrabDatasFromPanel() const override;
    void RefreshAll() override;
    void buttonClicked(juce::Button* button) override;
    void resized() override;

    // The free space and the folder in use.
    void RefreshReposInfo();
    // The state lines, from the chosen folder and the one in use.
    void RefreshReposState();

    // The state for the chosen folder R, the folder in use U (empty for the default one), the
    // stored repository W, whether a folder was chosen in this run and whether W passed its test.
    static CReposState ReposStateFor(const ZKFilePath& chosenPath, const ZKFilePath& usedPath,
                                     const ZKFilePath& storedPath, bool chosen, bool usable);

    // For tests: whether a folder takes files (null: the kernel's test).
    using WritableQuery = bool (*)(const ZKFilePath& folder);
    static void SetWritableQuery(WritableQuery query);

    JCComboBox& GetKeepMenu() { return fKeepMenu; }
    JCLabel& GetFreeSpaceLabel() { return fFreeSpace; }
    JCTextEditor& GetPathField() { return fPathField; }
    JCImageComponent& GetLowSpaceIcon() { return fLowSpaceIcon; }
    JCLabel& GetLowSpaceText() { return fLowSpaceText; }
    JCImageComponent& GetStateIcon() { return fStateIcon; }
    JCLabel& GetStateText() { return fStateText; }
    JCLabel& GetStatePath() { return fStatePath; }
    CReposState GetShownState() const { return fShownState; }

private:
    void UseDefault();
    void SelectFolder();

    JCLabel fDescription;
    JCLabel fKeepLabel;
    JCComboBox fKeepMenu;
    JCLabel fFreeSpace;
    JCTextEditor fPathField;
    JCImageComponent fLowSpaceIcon;
    JCLabel fLowSpaceText;
    juce::TextButton fDefaultButton;
    juce::TextButton fSelectButton;
    JCImageComponent fStateIcon;
    JCLabel fStateText;
    JCLabel fStatePath;
    CReposState fShownState = CReposState::kNone;
};

class CPanelPrefAudio : public CPanelPref {
public:
    explicit CPanelPrefAudio(WKPrefs& prefs);
    ~CPanelPrefAudio() override;

    juce::String GetTabName() const override;
    void resized() override;

    // The audio device manager's selector, null while no device is open.
    juce::Component* GetSelector() const { return fSelector.get(); }

private:
    std::unique_ptr<juce::Component> fSelector;
};

class CPanelPrefAdvanced : public CPanelPref {
public:
    explicit CPanelPrefAdvanced(WKPrefs& prefs);

    juce::String GetTabName() const override;
    void GrabDatasFromPanel() const override;
    void RefreshAll() override;
    void resized() override;

    juce::ToggleButton& GetConsoleToggle() { return fConsoleToggle; }

private:
    juce::ToggleButton fConsoleToggle;
    JCLabel fNote;
};

// The dialog's content: the tabs and the buttons "Reset To Defaults", "Cancel" and "Ok". It
// ends the enclosing dialog window; any end but "Ok" (the button, Escape, the window's close
// button) puts the backup back, since the tabs change the live preferences as the user edits.
class CPanelPrefMain : public juce::Component,
                       public juce::Button::Listener,
                       public juce::ChangeListener {
public:
    static constexpr int kDesignWidth = 620;
    static constexpr int kDesignHeight = 420;
    static constexpr int kTabRepository = 0;
    static constexpr int kTabAudio = 1;
    static constexpr int kTabAdvanced = 2;

    CPanelPrefMain(WKPrefs& prefs, int tab);
    ~CPanelPrefMain() override;
    CPanelPrefMain(const CPanelPrefMain&) = delete;
    CPanelPrefMain& operator=(const CPanelPrefMain&) = delete;

    void buttonClicked(juce::Button* button) override;
    void changeListenerCallback(juce::ChangeBroadcaster* source) override;
    void resized() override;

    juce::TabbedComponent& GetTabs() { return fTabs; }
    CPanelPrefRepos& GetRepos() { return fRepos; }
    CPanelPrefAudio& GetAudio() { return fAudio; }
    CPanelPrefAdvanced& GetAdvanced() { return fAdvanced; }
    juce::TextButton& GetResetButton() { return fResetButton; }
    juce::TextButton& GetCancelButton() { return fCancelButton; }
    juce::TextButton& GetOkButton() { return fOkButton; }

    // The tab shown when the dialog last ended.
    static int GetCurrentTabIndex();

private:
    void EndWithOk();
    void EndWithCancel();
    void ResetToDefaults();
    void ExitModal(int code);

    WKPrefs* fPrefs;
    WKPrefs fBackup;
    bool fAudioChanged = false;
    bool fEnded = false;
    juce::Array<CPanelPref*> fPanels;
    juce::TabbedComponent fTabs{juce::TabbedButtonBar::TabsAtTop};
    CPanelPrefRepos fRepos;
    CPanelPrefAudio fAudio;
    CPanelPrefAdvanced fAdvanced;
    juce::TextButton fResetButton;
    juce::TextButton fCancelButton;
    juce::TextButton fOkButton;
};

// The dialog on the tab shown when it last ended, or on "Audio"; whether it ended with "Ok".
bool DoDialogPreferences();
bool DoDialogPrefAudioSetup();
// Stops every playback and analysis, then runs the dialog on the tab through the responder.
bool DoDialogPreferencesLow(int tab);
