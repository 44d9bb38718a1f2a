/*
 * Runs a dialog that edits a map rectangle through two rows of fields, each giving a start, an end
 * and a length, in seconds for the upper row and in hertz for the lower. The panel works on its
 * own cleaned copy of the rectangle. A committed field goes through TakeField, which changes one
 * axis of the copy and refills that row from it, so the three fields of a row agree.
 * DoSDialogZoomEdit reads the copy once the dialog has ended and writes the caller's rectangle
 * only for a confirmed result that has an area.
 */
#include "views/dialogs/CSPanelZoomEdit.h"

#include <algorithm>
#include <cmath>

#include "objects/plugin/WKServices.h"
#include "views/dialogs/CBDialogRun.h"
#include "widgets/dialogs/JCDialogKeys.h"
#include "widgets/windows/JCWindowPlacement.h"

namespace {

constexpr char kLocaleDomain[] = "Application";
constexpr unsigned int kTopLeft = kJCBindLeft | kJCBindTop;
constexpr unsigned int kBottomRight = kJCBindRight | kJCBindBottom;
constexpr int kResultCancel = 0;
constexpr int kResultConfirm = 1;
constexpr int kTimeDecimals = 2;
// Map units: hundredths of a second across, 50 Hz up.
constexpr double kSecondsPerUnit = 0.01;
constexpr double kHertzPerUnit = 50.0;

struct FieldDesign {
    const char* label;
    juce::Justification justification;
    JCTextEditFormat format;
    int labelX, labelWidth, fieldX, y;
};

// The order must follow the Field enum: the same index picks the design, the label and the field,
// and the time fields must come first because "up to kDuration" is the test for the time row.
const FieldDesign kDesigns[CSPanelZoomEdit::kFieldCount] = {
    {"Time (HMS)", juce::Justification::centredRight, kJCTextEditFormatTimeHMSPositive, 10, 120,
     138, 24},
    {"To", juce::Justification::centred, kJCTextEditFormatTimeHMSPositive, 226, 30, 264, 24},
    {"Duration", juce::Justification::centredRight, kJCTextEditFormatTimeHMSPositive, 352, 80, 440,
     24},
    {"Frequency (Hz)", juce::Justification::centredRight, kJCTextEditFormatIntegerPositive, 10, 120,
     138, 72},
    {"To", juce::Justification::centred, kJCTextEditFormatIntegerPositive, 226, 30, 264, 72},
    {"Interval", juce::Justification::centredRight, kJCTextEditFormatIntegerPositive, 352, 80, 440,
     72},
};

// A coordinate that is a number and not below 0: what a typed value or a caller's rectangle
// that is not finite would otherwise carry into the view's scale.
double Sane(double v) {
    // The finite test is needed as well as the maximum, which would let infinity through. NaN and
    // infinity become 0, and so does -3.
    return std::isfinite(v) ? std::max(0.0, v) : 0.0;
}

}  // namespace

CSPanelZoomEdit::CSPanelZoomEdit(const ZGRect& rect)
    : fRect{Sane(rect.x0), Sane(rect.y0), Sane(rect.x1), Sane(rect.y1)} {
    // An inverted rectangle is collapsed, not swapped: x from 300 to 100 becomes 300 to 300. From
    // here on the end is not below the start, a rule that TakeField keeps.
    fRect.x1 = std::max(fRect.x1, fRect.x0);
    fRect.y1 = std::max(fRect.y1, fRect.y0);
    for (int i = 0; i < kFieldCount; ++i) {
        const FieldDesign& design = kDesigns[i];
        JCLabel& label = fLabels[static_cast<size_t>(i)];
        label.setText(CBLocalised(design.label), juce::dontSendNotification);
        label.setJustificationType(design.justification);
        addAndMakeVisible(label);
        auto& field = fFields[static_cast<size_t>(i)];
        field = std::make_unique<JCTextEditor>(design.format, 0);
        // Two decimals of a second are one map unit of 0.01 s.
        if (i <= kDuration) field->setFloatPrecision(kTimeDecimals);
        field->addListener(this);
        addAndMakeVisible(*field);
    }
    fCancel.setButtonText(CBLocalised("Cancel"));
    fOk.setButtonText(CBLocalised("Ok"));
    for (juce::TextButton* button : {&fCancel, &fOk}) {
        button->addListener(this);
        addAndMakeVisible(button);
    }
    JCDialogKeys::SetButtons(fCancel, fOk);
    // Needs all the fields to exist, since FieldAt dereferences them.
    RefreshAll();
}

void CSPanelZoomEdit::RefreshAll() {
    RefreshValuesX();
    RefreshValuesY();
}

// The length is not stored but worked out from the two edges: 100 and 350 units show as 1, 3.5 and
// 2.5 seconds.
void CSPanelZoomEdit::RefreshValuesX() {
    FieldAt(kTimeStart).setValueLow(fRect.x0 * kSecondsPerUnit, false);
    FieldAt(kTimeEnd).setValueLow(fRect.x1 * kSecondsPerUnit, false);
    FieldAt(kDuration).setValueLow((fRect.x1 - fRect.x0) * kSecondsPerUnit, false);
}

void CSPanelZoomEdit::RefreshValuesY() {
    FieldAt(kFreqStart).setValueLow(fRect.y0 * kHertzPerUnit, false);
    FieldAt(kFreqEnd).setValueLow(fRect.y1 * kHertzPerUnit, false);
    FieldAt(kInterval).setValueLow((fRect.y1 - fRect.y0) * kHertzPerUnit, false);
}

void CSPanelZoomEdit::resized() {
    const JCAutoResizer resizer({0, 0, kDesignWidth, kDesignHeight}, getLocalBounds(), 0);
    for (int i = 0; i < kFieldCount; ++i) {
        const FieldDesign& d = kDesigns[i];
        resizer.SetBounds(&fLabels[static_cast<size_t>(i)], d.labelX, d.y, d.labelWidth, 24,
                          kTopLeft);
        resizer.SetBounds(fFields[static_cast<size_t>(i)].get(), d.fieldX, d.y, 80, 24, kTopLeft);
    }
    resizer.SetBounds(&fCancel, 340, 120, 96, 24, kBottomRight);
    resizer.SetBounds(&fOk, 448, 120, 96, 24, kBottomRight);
}

// Finds the field by its address and ignores an editor that is not one of the six. A start or end
// keeps the value typed and pushes the opposite edge if they would cross; a length keeps the start
// and moves the end.
void CSPanelZoomEdit::TakeField(juce::TextEditor& editor) {
    int field = 0;
    while (field < kFieldCount && fFields[static_cast<size_t>(field)].get() != &editor) ++field;
    if (field == kFieldCount) return;
    // A text that is no value changes nothing: the row shows the values again.
    double typed = 0.0;
    if (fFields[static_cast<size_t>(field)]->readTypedValue(&typed)) {
        const double v = Sane(typed);
        // 2.5 s is 250 units across and 440 Hz is 8.8 units up. Both are worked out here, and each
        // case uses the one for its own axis.
        const double x = v / kSecondsPerUnit;
        const double y = v / kHertzPerUnit;
        switch (field) {
            case kTimeStart:
                fRect.x0 = x;
                // With 100 to 200 units, a start of 3 s gives 300 to 300 instead of a negative
                // width.
                fRect.x1 = std::max(fRect.x1, fRect.x0);
                break;
            case kTimeEnd:
                fRect.x1 = x;
                fRect.x0 = std::min(fRect.x0, fRect.x1);
                break;
            case kDuration:
                fRect.x1 = fRect.x0 + x;
                break;
            case kFreqStart:
                fRect.y0 = y;
                fRect.y1 = std::max(fRect.y1, fRect.y0);
                break;
            case kFreqEnd:
                fRect.y1 = y;
                fRect.y0 = std::min(fRect.y0, fRect.y1);
                break;
            // Only kInterval is left here, as an unknown editor has already returned.
            default:
                fRect.y1 = fRect.y0 + y;
                break;
        }
    }
    // The row is refilled even after a text that could not be read, and its other two fields
    // follow the new value.
    if (field <= kDuration)
        RefreshValuesX();
    else
        RefreshValuesY();
}

void CSPanelZoomEdit::textEditorFocusLost(juce::TextEditor& editor) {
    TakeField(editor);
}

void CSPanelZoomEdit::textEditorReturnKeyPressed(juce::TextEditor& editor) {
    TakeField(editor);
}

void CSPanelZoomEdit::buttonClicked(juce::Button* button) {
    if (button == &fCancel) {
        End(kResultCancel);
    } else if (button == &fOk) {
        End(kResultConfirm);
    }
}

// Rect() stays readable after this, and Result() is -1 until one of the buttons has come through
// here.
void CSPanelZoomEdit::End(int result) {
    fResult = result;
    CBEndPanelDialog(*this, result);
}

bool DoSDialogZoomEdit(ZGRect* rect, const juce::Component* near) {
    if (rect == nullptr) return false;
    // The domain is set before the panel is built because the constructor already localises its
    // labels.
    WKLocaleSetDomain(kLocaleDomain);
    auto panel = std::make_unique<CSPanelZoomEdit>(*rect);
    panel->setSize(CSPanelZoomEdit::kDesignWidth, CSPanelZoomEdit::kDesignHeight);
    const int result = CBRunPanelDialog(*panel, CBLocalised("Zoom Values"), near);
    // Copied before the panel goes, as Rect() refers to a member of it.
    const ZGRect edited = panel->Rect();
    panel.reset();
    // A rectangle without width or height would leave the scale nothing to show: the view stays
    // as it was.
    if (result == 0 || edited.IsEmpty()) return false;
    *rect = edited;
    return true;
}
