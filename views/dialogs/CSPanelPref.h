#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

#include "engine/prefs/WKDocPrefs.h"
#include "widgets/controls/JCColorPicker.h"
#include "widgets/controls/JCComboBox.h"
#include "widgets/controls/JCLabel.h"
#include "widgets/controls/JCTextEditor.h"

// The document properties dialogs: the Score's four tabs over a copy of its preferences, and the
// Library's one tab, its comments. Both share the tabs' behaviour, the comments tab and the main
// panel; a Library's has no "Set As Defaults...". Main thread only.

// One tab over the edited preferences (not owned). Leaving a text field or pressing Return in it
// writes the tab's controls into the preferences at once; every write compares first, so that
// only a change marks the preferences.
class CSPanelPref : public juce::Component,
                    public juce::Button::Listener,
                    public juce::ComboBox::Listener,
                    public juce::TextEditor::Listener,
                    public JCController::Listener {
public:
    static constexpr int kDesignWidth = 580;
    static constexpr int kDesignHeight = 446;

    explicit CSPanelPref(WKDocPrefs& prefs) : fPrefs(prefs) {}

    virtual juce::String GetTabName() const = 0;
    // Writes the controls into the preferences.
    virtual void GrabDatasFromPanel() const = 0;
    // Sets the controls from the preferences.
    virtual void RefreshAll() = 0;
    void buttonClicked(juce::Button*) override {}
    void comboBoxChanged(juce::ComboBox*) override {}
    virtual void textEditorChanged(juce::TextEditor* editor, bool returnPressed);
    void textEditorFocusLost(juce::TextEditor& editor) override;
    void textEditorReturnKeyPressed(juce::TextEditor& editor) override;
    void controllerChanged(JCController*) override {}

protected:
    // Lays the child out from the tab's design size.
    void Place(juce::Component& child, int x, int y, int w, int h, unsigned int flags) const;
    void AddToggle(juce::ToggleButton& toggle, const char* text);
    void AddLabel(JCLabel& label, const char* text);
    void AddGroup(juce::GroupComponent& group, const char* text);

    WKDocPrefs& fPrefs;
};

class CSPanelPrefSound : public CSPanelPref {
public:
    explicit CSPanelPrefSound(WKDocPrefs& prefs);
    juce::String GetTabName() const override;
    void GrabDatasFromPanel() const override;
    void RefreshAll() override;
    void resized() override;
    void buttonClicked(juce::Button* button) override;

    JCTextEditor& PathField() { return fPath; }
    JCColorPicker& CursorSwatch() { return fCursor; }
    juce::ToggleButton& StartOnClickToggle() { return fStartOnClick; }
    juce::ToggleButton& ContinuousScrollToggle() { return fContinuous; }

private:
    void RefreshPath();

    juce::GroupComponent fGroupPath;
    JCTextEditor fPath{kJCTextEditFormatText, 0};
    juce::TextButton fClear;
    juce::TextButton fSelect;
    juce::GroupComponent fGroupPlayer;
    JCColorPicker fCursor;
    JCLabel fCursorLabel;
    juce::ToggleButton fStartOnClick;
    juce::ToggleButton fContinuous;
};

class CSPanelPrefProcess : public CSPanelPref {
public:
    explicit CSPanelPrefProcess(WKDocPrefs& prefs);
    juce::String GetTabName() const override;
    void GrabDatasFromPanel() const override;
    void RefreshAll() override;
    void resized() override;
    void comboBoxChanged(juce::ComboBox* box) override;

    juce::ToggleButton& AutoStartToggle() { return fAutoStart; }
    JCComboBox& SizeBox() { return fSize; }
    JCComboBox& StepBox() { return fStep; }

private:
    juce::GroupComponent fGroupProcesses;
    juce::ToggleButton fAutoStart;
    juce::GroupComponent fGroupSpectro;
    JCLabel fSizeLabel;
    JCComboBox fSize;
    JCLabel fStepLabel;
    JCComboBox fStep;
};

class CSPanelPrefEdition : public CSPanelPref {
public:
    // The toggles, in the order of the tab.
    enum Toggle {
        kSynchronize,
        kLogScale,
        kDrawSelections,
        kSaveSelections,
        kSelectOnAllLayers,
        kMagnetism,
        kToggleCount
    };

    explicit CSPanelPrefEdition(WKDocPrefs& prefs);
    juce::String GetTabName() const override;
    void GrabDatasFromPanel() const override;
    void RefreshAll() override;
    void resized() override;

    JCColorPicker& BackSwatch() { return fBack; }
    juce::ToggleButton& ToggleAt(Toggle t) { return fToggles[static_cast<size_t>(t)]; }

private:
    juce::GroupComponent fGroupView;
    JCColorPicker fBack;
    JCLabel fBackLabel;
    std::array<juce::ToggleButton, kToggleCount> fToggles;
    juce::GroupComponent fGroupControls;
};

// The comments: the Score's last tab and the Library's only one.
class CSPanelPrefComments : public CSPanelPref {
public:
    static constexpr int kMaxCommentLength = 2048;

    explicit CSPanelPrefComments(WKDocPrefs& prefs);
    juce::String GetTabName() const override;
    void GrabDatasFromPanel() const override;
    void RefreshAll() override;
    void resized() override;

    JCTextEditor& TitleField() { return fTitle; }
    JCTextEditor& AuthorField() { return fAuthor; }
    JCTextEditor& CommentsField() { return fComments; }

private:
    JCLabel fTitleLabel;
    JCTextEditor fTitle{kJCTextEditFormatText, 0};
    JCLabel fAuthorLabel;
    JCTextEditor fAuthor{kJCTextEditFormatText, 0};
    JCLabel fCommentsLabel;
    JCTextEditor fComments{kJCTextEditFormatText, kMaxCommentLength};
};

// The tabs and the buttons over the caller's preferences, of which it keeps a backup that
// "Cancel" gives back.
class CSPanelPrefMain : public juce::Component, public juce::Button::Listener {
public:
    static constexpr int kDesignWidth = 580;
    static constexpr int kDesignHeight = 480;

    enum class Kind { kScore, kLibrary };

    CSPanelPrefMain(WKDocPrefs& prefs, int tabIndex, Kind kind = Kind::kScore);

    void resized() override;
    void buttonClicked(juce::Button* button) override;

    int Result() const { return fResult; }
    int CurrentTabIndex() const { return fTabbed.getCurrentTabIndex(); }
    juce::TabbedComponent& Tabs() { return fTabbed; }
    CSPanelPref& TabAt(int index) { return *fTabs[index]; }
    // Null for a Library.
    CSPanelPrefSound* SoundTab() { return fSound.get(); }
    CSPanelPrefProcess* ProcessTab() { return fProcess.get(); }
    CSPanelPrefEdition* EditionTab() { return fEdition.get(); }
    CSPanelPrefComments& CommentsTab() { return *fComments; }

private:
    void Close(int result);

    WKDocPrefs* fPrefs;
    WKDocPrefs fBackup;
    Kind fKind;
    int fResult = -1;
    juce::Array<CSPanelPref*> fTabs;
    juce::TabbedComponent fTabbed{juce::TabbedButtonBar::TabsAtTop};
    std::unique_ptr<CSPanelPrefSound> fSound;
    std::unique_ptr<CSPanelPrefProcess> fProcess;
    std::unique_ptr<CSPanelPrefEdition> fEdition;
    std::unique_ptr<CSPanelPrefComments> fComments;
    juce::TextButton fDefaults;
    juce::TextButton fCancel;
    juce::TextButton fOk;
};

// The Library's dialog is the Score's with its comments alone.
using CLPanelPref = CSPanelPref;
using CLPanelPrefComments = CSPanelPrefComments;

// The tab each dialog shows first: the one current at its last "Ok" or "Cancel".
int CSPanelPrefCurrentTabIndex();
int CLPanelPrefCurrentTabIndex();

// Runs the dialog on the preferences (a copy the caller applies afterwards), centred on the
// window of near; true when confirmed with "Ok". Every document's playback and processes stop
// first. The Score's window calls the first, the Library's the second, for "Document
// Properties...".
bool DoSDialogDocPrefs(WKDocPrefs* prefs, const juce::Component* near);
bool DoLDialogDocPrefs(WKDocPrefs* prefs, const juce::Component* near);
