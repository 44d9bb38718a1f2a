/*
 * Turns the three navigation buttons' clicks into a single change message and composes the label's
 * text from a selection or a layer. A click arrives at controllerChanged, which stores the
 * matching command, notifies the header's own listeners and then clears the command, so a listener
 * has to read it inside its callback. The label is written separately by the two refresh methods,
 * and nothing of the selection or layer passed in is kept.
 */
#include "app/rubrics/CRubricNavHeader.h"

#include "app/CAppResources.h"
#include "objects/layers/ZKObjectLayer.h"
#include "objects/layers/ZKObjectLayerFore.h"
#include "objects/plugin/WKServices.h"
#include "objects/plugin/ZKClass.h"
#include "objects/shapes/ZKObjectMarker.h"
#include "objects/shapes/ZKObjectSymbol.h"
#include "tree/selections/ZKTreeSel.h"
#include "widgets/conversions/JCConversions.h"

namespace {

// The domain is set before each lookup, so the result does not depend on which domain was selected
// last.
const char* Localised(const char* text) {
    WKLocaleSetDomain("Application");
    return WKLocaleGetString(text);
}

juce::String LocalisedString(const char* text) {
    return ZK2JCString(ZKString(Localised(text)));
}

// Whether the class is the one of the ID or derives from it; false when either is missing.
bool IsOfClass(const ZKClass* cls, ZKClassID id) {
    const ZKClass* base = ZKClassOfID(id);
    return cls != nullptr && base != nullptr && cls->IsKindOf(base);
}

}  // namespace

CRubricNavHeader::CRubricNavHeader()
    : fPrevious(kJCImage_NavigPrev, 0), fCurrent(kJCImage_NavigCurr, 0), fNext(kJCImage_NavigNext, 0) {
    fPrevious.setTooltip(LocalisedString("Select Previous"));
    fCurrent.setTooltip(LocalisedString("Go To Selection"));
    fNext.setTooltip(LocalisedString("Select Next"));
    for (JCPushButton* button : {&fPrevious, &fCurrent, &fNext}) {
        button->listeners.add(this);
        addAndMakeVisible(button);
    }
    addAndMakeVisible(fLabel);
    fLabel.setText(LocalisedString("No Selection"), juce::dontSendNotification);
}

// Undoes the registrations of the constructor before the buttons, which are members, are
// destroyed.
CRubricNavHeader::~CRubricNavHeader() {
    for (JCPushButton* button : {&fPrevious, &fCurrent, &fNext}) button->listeners.remove(this);
}

// The kind comes from the class the selected nodes have in common: three symbols give "3 Symbols
// Selected", while a mix with no common layer, symbol or marker class falls back to "Objects".
juce::String CRubricNavHeader::DescribeTreeSel(const ZKTreeSel& selection) {
    const size_t count = selection.Nodes().size();
    if (count == 0) return LocalisedString("No Selection");
    const ZKClass* common = selection.CommonBaseClass();
    const char* singular = "Object";
    const char* plural = "Objects";
    if (IsOfClass(common, ZKObjectLayer::_ClassID())) {
        singular = "Layer";
        plural = "Layers";
    } else if (IsOfClass(common, ZKObjectSymbol::_ClassID())) {
        singular = "Symbol";
        plural = "Symbols";
    } else if (IsOfClass(common, ZKObjectMarker::_ClassID())) {
        singular = "Marker";
        plural = "Markers";
    }
    // The formats come from the locale, so they are filled by replacing their conversions rather
    // than handed to printf.
    if (count == 1) {
        const juce::String word = LocalisedString(singular);
        const juce::String format = LocalisedString("1 %s Selected");
        return format.replaceFirstOccurrenceOf("%s", word);
    }
    // Each placeholder is replaced by its own text, so a translation may put the word before the
    // number.
    const juce::String word = LocalisedString(plural);
    const juce::String format = LocalisedString("%u %s Selected");
    return format.replaceFirstOccurrenceOf("%u", juce::String(static_cast<juce::uint64>(count)))
        .replaceFirstOccurrenceOf("%s", word);
}

void CRubricNavHeader::RefreshInfoForCurrentTreeSel(const ZKTreeSel& selection) {
    fLabel.setText(DescribeTreeSel(selection), juce::dontSendNotification);
}

void CRubricNavHeader::RefreshInfoForCurrentEditedLayer(const ZKObjectLayerFore* layer) {
    const juce::String text =
        layer != nullptr ? ZK2JCString(layer->kallGetName()) : LocalisedString("No Selection");
    fLabel.setText(text, juce::dontSendNotification);
}

void CRubricNavHeader::controllerChanged(JCController* controller) {
    if (controller == &fPrevious) {
        fCommand = kCmdSelectPrevious;
    } else if (controller == &fCurrent) {
        fCommand = kCmdGoToSelection;
    } else if (controller == &fNext) {
        fCommand = kCmdSelectNext;
    } else {
        // A change from any other controller sends no message and leaves the command at 0.
        return;
    }
    sendHasChangedMessage();
    fCommand = 0;
}

void CRubricNavHeader::mouseEvent(const JCMouseEvent&) {}

// Fixed positions, independent of the bar's width. Neighbouring buttons overlap by one pixel: the
// first ends at 161 + 30 = 191 and the second starts at 190.
void CRubricNavHeader::resized() {
    fLabel.setBounds(8, 4, 148, 24);
    fPrevious.setBounds(161, 5, 30, 23);
    fCurrent.setBounds(190, 5, 23, 23);
    fNext.setBounds(212, 5, 30, 23);
}
