#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "export/ZKScoxpParam.h"
#include "widgets/controls/JCComboBox.h"
#include "widgets/controls/JCLabel.h"
#include "widgets/controls/JCSpinEditor.h"

// What the settings dialog needs of the rubric windows: hidden while it runs, shown again after.
// The application installs them at start-up; until then nothing is hidden. Main thread only.
struct CScoxpRubricsCalls {
    void (*holdVisibility)();
    void (*restoreVisibility)();
};
// Installs the calls (every entry set) and returns the ones they replace.
CScoxpRubricsCalls CScoxpSetRubricsCalls(const CScoxpRubricsCalls& calls);

// The export settings: what to export, how pages are cut, the formats, the picture size and the
// options, over a copy of the job that starts from the user's remembered settings. Main thread
// only.
class CSPanelScoxp : public juce::Component,
                     public juce::Button::Listener,
                     public juce::ComboBox::Listener,
                     public JCController::Listener {
public:
    static constexpr int kDesignWidth = 360;
    static constexpr int kDesignHeight = 860;

    explicit CSPanelScoxp(const ZKScoxpParam& param);
    ~CSPanelScoxp() override;
    CSPanelScoxp(const CSPanelScoxp&) = delete;
    CSPanelScoxp& operator=(const CSPanelScoxp&) = delete;

    // Lays the panel out at its design size and returns the height its kind needs.
    int ComputeExpectedHeight();
    // Sizes the panel for a window of that much height at most (ComputeExpectedHeight first):
    // the height its kind needs where there is room; shorter, the groups scroll above the
    // buttons, which keep the bottom, and the panel widens by the scroll bar.
    void SetFittedHeight(int height);

    void RefreshAtStart();
    void RefreshPageCount();
    void RefreshImageCtxSize();
    void RefreshImageQuality();
    void RefreshMovieMenus();
    void RefreshMovieImgQuality();
    void RefreshMovieSndQuality();
    // Asks where to export: true with the destination in the job.
    bool DoSaveDialog();
    // Remembers the settings (the preferences marked only when one changed), then ends the
    // enclosing dialog with the result.
    void DoClose(int result);

    void resized() override;
    void buttonClicked(juce::Button* button) override;
    void comboBoxChanged(juce::ComboBox* box) override;
    // A number field took a new value.
    void controllerChanged(JCController* controller) override;

    const ZKScoxpParam& Param() const { return fParam; }
    // The result DoClose ended with, -1 before.
    int Result() const { return fResult; }

    // The controls, by their texts, for tests and screenshots.
    juce::Component* FindChildByText(const juce::String& text);
    JCComboBox& PageModeBox() { return fPageMode; }
    JCComboBox& AspectBox() { return fAspect; }
    JCComboBox& ImageFormatBox() { return fImgFormat; }
    JCComboBox& MovieFormatBox() { return fMovFormat; }
    JCComboBox& MovieImageBox() { return fMovImg; }
    JCComboBox& MovieSoundBox() { return fMovSnd; }
    JCLabel& DurationLabel() { return fDuration; }
    JCLabel& ProportionLabel() { return fProportion; }
    JCLabel& NoSoundLabel() { return fNoSound; }
    JCLabel& MovieSoundQualityLabel() { return fMovSndQualityLabel; }
    JCLabel& ImageQualityLabel() { return fImgQualityLabel; }
    JCSpinEditor& PageCountEditor() { return fCount; }
    JCSpinEditor& OverlapEditor() { return fOverlap; }
    JCSpinEditor& ImageQualityEditor() { return fImgQuality; }
    JCSpinEditor& MovieImageQualityEditor() { return fMovImgQuality; }
    JCSpinEditor& MovieSoundQualityEditor() { return fMovSndQuality; }
    JCSpinEditor& WidthEditor() { return fWidth; }
    JCSpinEditor& HeightEditor() { return fHeight; }
    juce::TextButton& ExportButton() { return fExport; }

private:
    void AddLabel(JCLabel& label, const char* text, juce::Justification justification);
    void AddToggle(juce::ToggleButton& toggle, const char* text);
    void AddBox(JCComboBox& box);
    void AddSpin(JCSpinEditor& spin, int minimum, int maximum);
    // The quality field of a format: its value when the format has a quality, else "n/a" in a
    // disabled field; the label follows the field.
    static void ShowQuality(JCLabel& label, JCSpinEditor& spin, bool hasQuality, uint32_t quality);
    void FillMovieBox(JCComboBox& box, bool sounds);
    bool HasSound() const { return fParam.InputSoundExists(); }

    ZKScoxpParam fParam;
    int fExpectedHeight = 0;
    int fResult = -1;

    // Holds every group and its controls: declared before them, so that it outlives them, and
    // before the scroller, which shows it without owning it.
    juce::Component fGroupsArea;
    juce::Viewport fScroller;

    juce::GroupComponent fGroupSetup;
    JCComboBox fPageMode;
    JCLabel fAspectLabel;
    JCComboBox fAspect;
    JCLabel fCountLabel;
    JCSpinEditor fCount{0};
    JCLabel fDuration;
    JCLabel fOverlapLabel;
    JCSpinEditor fOverlap{0};
    juce::ToggleButton fBestOverlap;

    juce::GroupComponent fGroupImages;
    JCLabel fImgFormatLabel;
    JCComboBox fImgFormat;
    JCLabel fImgQualityLabel;
    JCSpinEditor fImgQuality{0};

    juce::GroupComponent fGroupMovie;
    JCLabel fMovFormatLabel;
    JCComboBox fMovFormat;
    JCLabel fMovImgLabel;
    JCComboBox fMovImg;
    JCLabel fMovImgQualityLabel;
    JCSpinEditor fMovImgQuality{0};
    JCLabel fMovSndLabel;
    JCComboBox fMovSnd;
    JCLabel fNoSound;
    JCLabel fMovSndQualityLabel;
    JCSpinEditor fMovSndQuality{0};

    juce::GroupComponent fGroupSize;
    JCLabel fSizeLabel;
    JCSpinEditor fWidth{0};
    JCLabel fTimes;
    JCSpinEditor fHeight{0};
    JCLabel fProportion;
    juce::ToggleButton fKeepProportions;

    juce::GroupComponent fGroupOptions;
    juce::ToggleButton fShowCursor;
    juce::ToggleButton fRulebarH;
    juce::ToggleButton fRulebarV;
    juce::ToggleButton fHighResolution;
    juce::ToggleButton fImageToFit;
    juce::ToggleButton fDocTitle;
    juce::ToggleButton fPageNumbers;

    juce::TextButton fPreview;
    juce::TextButton fCancel;
    juce::TextButton fExport;
};

// Runs the settings dialog over the job: true when the user confirmed, the job then holding the
// dialog's choices. Every document's playback and processes stop first; the rubric windows hide
// while it runs.
bool DoSDialogScoxp(ZKScoxpParam* param, const juce::Component* parent);
