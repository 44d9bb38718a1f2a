/*
 * Shows one page of an export job at a time in a modal dialog and reports whether the user went on
 * with the job. Slider, step buttons and arrow keys all lead to GoToPage, which clamps the
 * request, stores the page and has RefreshPanelPreview build its picture. GoToPage ignores a
 * request for the current page, so the first picture needs the direct RefreshPanelPreview call
 * made before the dialog runs. Both closing buttons go through End, which stores the result and
 * leaves the modal state.
 */
#include "export/ui/CSPanelScoxpPreview.h"

#include <algorithm>
#include <cmath>

#include "app/CAppResources.h"
#include "export/ZKScoxpHelpers.h"
#include "objects/plugin/WKServices.h"
#include "widgets/dialogs/JCDialogKeys.h"
#include "widgets/dialogs/JCResponder.h"
#include "widgets/windows/JCWindowPlacement.h"

namespace {

constexpr char kLocaleDomain[] = "Application";
constexpr unsigned int kStretched = kJCBindLeft | kJCBindTop | kJCBindRight | kJCBindBottom;
constexpr unsigned int kBottomStretched = kJCBindLeft | kJCBindRight | kJCBindBottom;
constexpr unsigned int kBottomRight = kJCBindRight | kJCBindBottom;
// Must stay zero: DoSDialogScoxpPreview returns true for any other result.
constexpr int kResultCancel = 0;
constexpr int kResultConfirm = 1;
const juce::Colour kImageBackColor(145, 145, 145);
// Room left around the content for the window's frame.
constexpr int kFrameMargin = 16;

// The translation arrives as UTF-8, so it is decoded explicitly; accented letters would not
// survive the plain char constructor of juce::String.
juce::String Localised(const char* text) {
    return juce::String::fromUTF8(WKLocaleGetString(text));
}

}  // namespace

// At least one page is assumed even for a job that counts none, which keeps the 1 to fPageCount
// clamp in GoToPage valid.
CSPanelScoxpPreview::CSPanelScoxpPreview(const ZKScoxpParam& param)
    : fParam(param),
      fPageCount(std::max<uint32_t>(param.PageCount(), 1)),
      fPrev(kJCImage_BasicPrev, 0),
      fNext(kJCImage_BasicNext, 0) {
    WKLocaleSetDomain(kLocaleDomain);
    fView.setBackgroundColor(kImageBackColor);
    addAndMakeVisible(fView);
    // A slider's range must not be empty: a single page keeps 1..2, the slider being hidden then.
    fSlider.setRange(1.0, static_cast<double>(std::max<uint32_t>(fPageCount, 2)), 1.0);
    fSlider.setValue(1.0, juce::dontSendNotification);
    fSlider.addListener(this);
    addAndMakeVisible(fSlider);
    fLabel.setJustificationType(juce::Justification::centred);
    addAndMakeVisible(fLabel);
    for (JCPushButton* button : {&fPrev, &fNext}) {
        // These two report through controllerChanged, while the JUCE text buttons below report
        // through buttonClicked.
        button->listeners.add(this);
        addAndMakeVisible(button);
    }
    // With one page the label stays visible, and the arrow keys still arrive but change nothing.
    const bool several = fPageCount >= 2;
    fSlider.setVisible(several);
    fPrev.setVisible(several);
    fNext.setVisible(several);
    const bool print = fParam.Kind() == ZKScoxpParam::kKindPrint;
    fCancel.setButtonText(Localised("Cancel"));
    fConfirm.setButtonText(Localised(print ? "Print..." : "Export..."));
    for (juce::TextButton* button : {&fCancel, &fConfirm}) {
        button->addListener(this);
        addAndMakeVisible(button);
    }
    JCDialogKeys::SetButtons(fCancel, fConfirm);
    setWantsKeyboardFocus(true);
}

// Builds the picture anew on every call. Pass setSlider as false when the slider itself caused the
// change; otherwise it is moved silently, so that sliderValueChanged is not triggered in turn.
void CSPanelScoxpPreview::RefreshPanelPreview(bool setSlider) {
    if (setSlider) fSlider.setValue(static_cast<double>(fCurrentPage), juce::dontSendNotification);
    fLabel.setText(juce::String::formatted("%s %u/%u", Localised("Page").toRawUTF8(), fCurrentPage,
                                           fPageCount),
                   juce::dontSendNotification);
    fShownQuality =
        fParam.HasOption(kZKScoxpOptionHighResolution) ? kZGImageQualityHigh2 : kZGImageQualityHigh;
    ++fImageBuilds;
    fView.setStaticImage(ZKScoxpHelpers::BuildOneImage(fParam, fCurrentPage), fShownQuality);
}

// The signed 64-bit argument lets callers step past either end: with 5 pages, a request for 0
// becomes 1 and a request for 6 becomes 5.
void CSPanelScoxpPreview::GoToPage(int64_t page, bool setSlider) {
    const auto clamped =
        static_cast<uint32_t>(std::clamp<int64_t>(page, 1, static_cast<int64_t>(fPageCount)));
    // Spares a rebuild when a step at either end, or a slider event, lands on the page already
    // shown.
    if (clamped == fCurrentPage) return;
    fCurrentPage = clamped;
    RefreshPanelPreview(setSlider);
}

// Positions are given in the design size and adapted to the current bounds. fPrev ends at 226,
// exactly where fNext starts, so the two must be moved together.
void CSPanelScoxpPreview::resized() {
    const JCAutoResizer resizer({0, 0, kDesignWidth, kDesignHeight}, getLocalBounds(), 0);
    resizer.SetBounds(&fView, 4, 4, 372, 140, kStretched);
    resizer.SetBounds(&fSlider, 20, 164, 170, 24, kBottomStretched);
    resizer.SetBounds(&fPrev, 194, 166, 32, 20, kBottomRight);
    resizer.SetBounds(&fNext, 226, 166, 32, 20, kBottomRight);
    resizer.SetBounds(&fLabel, 260, 164, 110, 24, kBottomRight);
    resizer.SetBounds(&fCancel, 160, 220, 96, 24, kBottomRight);
    resizer.SetBounds(&fConfirm, 268, 220, 96, 24, kBottomRight);
}

// JUCE may call this several times as ancestors change; remembering the window makes the setup run
// once for it.
void CSPanelScoxpPreview::parentHierarchyChanged() {
    auto* window = findParentComponentOfClass<juce::ResizableWindow>();
    if (window == nullptr || window == fLimitedWindow) return;
    fLimitedWindow = window;
    // The picture view draws only once it has its window: the first page, set before the panel
    // went into it, shows now.
    fView.completeCreationIfNeeded();
    // The limits constrain the window as it stands when it takes the panel: give the panel its
    // size back afterwards.
    const juce::Rectangle<int> wanted = getLocalBounds();
    window->setResizeLimits(kMinWidth, kMinHeight, kMaxSide, kMaxSide);
    // An empty panel has not been sized yet, so there is nothing to give back.
    if (!wanted.isEmpty()) window->setContentComponentSize(wanted.getWidth(), wanted.getHeight());
}

void CSPanelScoxpPreview::buttonClicked(juce::Button* button) {
    if (button == &fCancel) {
        End(kResultCancel);
    } else if (button == &fConfirm) {
        End(kResultConfirm);
    }
}

void CSPanelScoxpPreview::sliderValueChanged(juce::Slider* slider) {
    if (slider != &fSlider) return;
    const double value = fSlider.getValue();
    // Converting a NaN or an infinity to an integer is undefined, so such a value is dropped
    // first.
    if (!std::isfinite(value)) return;
    GoToPage(static_cast<int64_t>(value), false);
}

void CSPanelScoxpPreview::controllerChanged(JCController* controller) {
    if (controller == &fPrev) {
        // Widened before subtracting: from page 1 this gives 0, which GoToPage clamps, where
        // unsigned arithmetic would wrap to a huge page.
        GoToPage(static_cast<int64_t>(fCurrentPage) - 1, true);
    } else if (controller == &fNext) {
        GoToPage(static_cast<int64_t>(fCurrentPage) + 1, true);
    }
}

// Only the key code is compared, so modifiers make no difference. An arrow counts as handled even
// on the first or last page and is not passed on to the parents.
bool CSPanelScoxpPreview::keyPressed(const juce::KeyPress& key) {
    if (key.getKeyCode() == juce::KeyPress::leftKey) {
        GoToPage(static_cast<int64_t>(fCurrentPage) - 1, true);
        return true;
    }
    if (key.getKeyCode() == juce::KeyPress::rightKey) {
        GoToPage(static_cast<int64_t>(fCurrentPage) + 1, true);
        return true;
    }
    return false;
}

// Outside a DialogWindow only the result is stored.
void CSPanelScoxpPreview::End(int result) {
    fResult = result;
    if (auto* dialog = findParentComponentOfClass<juce::DialogWindow>()) {
        dialog->exitModalState(result);
    }
}

// Asks for 1.2 times the picture's width and 1.6 times its height, leaving space for the controls
// below. A 1000 by 500 picture asks for 1200 by 800; in a work area 1000 wide the width is held to
// 984, provided the minimum is no larger.
juce::Rectangle<int> CSScoxpPreviewSize(const ZGSize& picture,
                                        const juce::Rectangle<int>& workArea) {
    // A huge or odd job must not ask for a window that puts its buttons off the screen.
    const auto side = [](double v, int minimum, int room) {
        // Keeps the upper limit from dropping below the lower one, as std::clamp requires; on a
        // very small screen the minimum wins over the room available.
        const int most = std::max(minimum, room);
        if (!std::isfinite(v)) return minimum;
        // Clamping while still a double brings a huge value into range before the conversion to
        // int.
        return static_cast<int>(
            std::clamp(v, static_cast<double>(minimum), static_cast<double>(most)));
    };
    const int width = side(picture.width * 1.2, CSPanelScoxpPreview::kMinWidth,
                           workArea.getWidth() - kFrameMargin);
    const int height = side(picture.height * 1.6, CSPanelScoxpPreview::kMinHeight,
                            workArea.getHeight() - kJCTitleBarHeight - kFrameMargin);
    return {0, 0, width, height};
}

bool DoSDialogScoxpPreview(const ZKScoxpParam& param, const juce::Component* parent) {
    WKLocaleSetDomain(kLocaleDomain);
    auto panel = std::make_unique<CSPanelScoxpPreview>(param);
    // Used as it stands when no primary display is reported.
    juce::Rectangle<int> workArea(0, 0, CSPanelScoxpPreview::kMaxSide,
                                  CSPanelScoxpPreview::kMaxSide);
    if (const juce::Displays::Display* display =
            juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()) {
        workArea = display->userArea;
    }
    const ZGRect bounds = param.ImageCtxBounds();
    // The size must be set before the dialog runs, since parentHierarchyChanged reads it as the
    // one to restore.
    panel->setBounds(CSScoxpPreviewSize({bounds.Width(), bounds.Height()}, workArea));
    juce::DialogWindow::LaunchOptions options;
    // The unique_ptr keeps ownership, so the panel has to live until RunDialog has returned.
    options.content.setNonOwned(panel.get());
    options.dialogTitle = Localised("Export Preview");
    options.dialogBackgroundColour = juce::Colours::lightgrey;
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = true;
    options.componentToCentreAround =
        parent != nullptr ? const_cast<juce::Component*>(parent)->getTopLevelComponent() : nullptr;
    panel->RefreshPanelPreview(true);
    const int result = JCGetResponder().RunDialog(options);
    panel.reset();
    return result != 0;
}
