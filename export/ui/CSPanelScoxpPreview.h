#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "export/ZKScoxpParam.h"
#include "widgets/controls/JCLabel.h"
#include "widgets/controls/JCPushButton.h"
#include "widgets/native/JCStaticImageNative.h"

// The export preview: one page picture at a time, exactly as it will be saved, with a page
// slider, previous and next buttons, a page counter and the buttons "Cancel" and "Export..." (or
// "Print..."). Reads the job it is given, never changes it. Main thread only.
class CSPanelScoxpPreview : public juce::Component,
                            public juce::Button::Listener,
                            public juce::Slider::Listener,
                            public JCController::Listener {
public:
    static constexpr int kDesignWidth = 380;
    static constexpr int kDesignHeight = 260;
    // The window's smallest and largest sizes.
    static constexpr int kMinWidth = 640;
    static constexpr int kMinHeight = 480;
    static constexpr int kMaxSide = 8192;

    explicit CSPanelScoxpPreview(const ZKScoxpParam& param);

    void RefreshAll() { RefreshPanelPreview(true); }
    // Shows the current page's picture and counter, the slider moved to the page when asked.
    void RefreshPanelPreview(bool setSlider);

    void resized() override;
    void parentHierarchyChanged() override;
    void buttonClicked(juce::Button* button) override;
    void sliderValueChanged(juce::Slider* slider) override;
    void controllerChanged(JCController* controller) override;
    // The left and right arrows turn the pages; every other key is left to the window.
    bool keyPressed(const juce::KeyPress& key) override;

    uint32_t CurrentPage() const { return fCurrentPage; }
    uint32_t PageCount() const { return fPageCount; }
    int Result() const { return fResult; }
    // How many page pictures the panel has built, and the quality of the last one shown.
    int ImageBuildCount() const { return fImageBuilds; }
    ZGImageQuality ShownQuality() const { return fShownQuality; }

    juce::Slider& PageSlider() { return fSlider; }
    JCLabel& PageLabel() { return fLabel; }
    JCPushButton& PrevButton() { return fPrev; }
    JCPushButton& NextButton() { return fNext; }
    JCStaticImageNative& PictureView() { return fView; }
    juce::TextButton& CancelButton() { return fCancel; }
    juce::TextButton& ConfirmButton() { return fConfirm; }

private:
    // Goes to the page (clamped to 1..page count); nothing is redrawn when it does not change.
    void GoToPage(int64_t page, bool setSlider);
    void End(int result);

    const ZKScoxpParam& fParam;
    uint32_t fCurrentPage = 1;
    uint32_t fPageCount;
    int fResult = -1;
    int fImageBuilds = 0;
    juce::Component::SafePointer<juce::ResizableWindow> fLimitedWindow;
    ZGImageQuality fShownQuality = kZGImageQualityDefault;
    JCStaticImageNative fView;
    juce::Slider fSlider{juce::Slider::LinearHorizontal, juce::Slider::NoTextBox};
    JCLabel fLabel;
    JCPushButton fPrev;
    JCPushButton fNext;
    juce::TextButton fCancel;
    juce::TextButton fConfirm;
};

// The size of the preview window for a picture of that size: 1.2 times its width and 1.6 times
// its height, kept inside the work area but never below 640 × 480.
juce::Rectangle<int> CSScoxpPreviewSize(const ZGSize& picture,
                                        const juce::Rectangle<int>& workArea);

// Shows the preview of the job; true when the user chose "Export..." or "Print...".
bool DoSDialogScoxpPreview(const ZKScoxpParam& param, const juce::Component* parent);
