/*
 * Supplies a window body whose boxes hold renderers that write calls they hear into one shared
 * log, so that tests can compare call order as plain strings. The body makes the boxes, each box
 * makes and owns its two renderers, and all get the same log pointer; a log that is not null must
 * outlive them, since their destructors write to it. Layout follows the same path: the body turns
 * ratios into box bounds and each box divides its own among its children.
 */
#include "tests/views/ViewsTestSupport.h"

#include <cmath>

#include "graphics/drawing/ZGContext.h"
#include "kernel/values/ZKValueArray.h"
#include "kernel/values/ZKValueHelpers.h"
#include "objects/plugin/ZKGUIEvent.h"

RecordingRenderer::RecordingRenderer(WKDocument* document, CBWindow* window, std::string name,
                                     CallLog* log, juce::Colour colour)
    : CBRenderer(document, window, kCBScaleZoomable, 0),
      fName(std::move(name)),
      fLog(log),
      fColour(colour) {}

RecordingRenderer::~RecordingRenderer() {
    Note("delete");
}

// A null log makes the view silent. An entry reads like "idle:box0.left"; const methods can add
// one because the log lies behind a pointer.
void RecordingRenderer::Note(const std::string& call) const {
    if (fLog != nullptr) fLog->push_back(call + ":" + fName);
}

void RecordingRenderer::ApplyUserSettingsToRenderer(const ZKDictionary& settings) {
    fSettings = settings;
    double x = 0.0;
    double y = 0.0;
    // Both coordinates must be read before the origin moves; the settings are stored either way.
    if (ZKValueGetasFloat64(settings.GetValue("OriginX"), &x, false) &&
        ZKValueGetasFloat64(settings.GetValue("OriginY"), &y, false))
        GetScale().SetCurrentMapOrigin({x, y}, nullptr);
}

// Hands back the dictionary last applied, not the present state: an origin moved since then does
// not show in it.
void RecordingRenderer::GrabUserSettingsFromRenderer(ZKDictionary* settings) const {
    *settings = fSettings;
}

bool RecordingRenderer::OnMenuUpdate(int commandID, juce::ApplicationCommandInfo&) const {
    Note("menu" + std::to_string(commandID));
    return false;
}

void RecordingRenderer::ListenToGandler(const ZKTreeActionParam&) {
    Note("gandler");
}

void RecordingRenderer::idlingCallbackSub() {
    Note("idle");
}

void RecordingRenderer::OnRendStateUpdateItems() {
    Note("items");
}

void RecordingRenderer::OnRendStateUpdateBounds(bool) {
    // The refresh that shows an object edit sees whether the edit is still going on.
    if (IsChangeInProgress()) ++fHeardInProgress;
    GetScale().SetGlobalMapBounds({0.0, 0.0, 10000.0, 1000.0}, true);
}

void RecordingRenderer::OnRendStateRedrawItems(const ZGContext& context, const ZGRect&,
                                               unsigned int, unsigned int) {
    context.ClearPixels(ZGColor{fColour.getRed(), fColour.getGreen(), fColour.getBlue(), 255});
}

int RecordingRenderer::ApplyTreeActionPostTreatment(int, const ZKTreeSel&) const {
    return 0;
}

void RecordingRenderer::OnEditingTreeSelObjectsContent(const ZKGUIEvent& event,
                                                       const ZKTreeSel& selection) {
    Note(event.inProgress != 0 ? "editing-in-progress" : "editing");
    CBRenderer::OnEditingTreeSelObjectsContent(event, selection);
}

void RecordingRenderer::OnClosing() {
    Note("close");
    CBRenderer::OnClosing();
}

TestBox::TestBox(WKDocument* document, CBWindow* window, int number, CallLog* log)
    : CBWindBox(document, window),
      fLog(log),
      fName("box" + std::to_string(number)),
      fResizer(window, this),
      fSeparator(window, this) {
    fLeft = std::make_unique<RecordingRenderer>(document, window, fName + ".left", log,
                                                juce::Colour(0xFF3060A0));
    fRight = std::make_unique<RecordingRenderer>(document, window, fName + ".right", log,
                                                 juce::Colour(0xFFE8E0C8));
    AddRenderer(fLeft.get());
    AddRenderer(fRight.get());
    addAndMakeVisible(fSeparator);
    addAndMakeVisible(fResizer);
}

TestBox::~TestBox() {
    // AddRenderer was given raw pointers, so they are withdrawn before the renderers go. The
    // explicit resets fix the log order as right, left, then the box; left to the members' own
    // destruction, the renderers would be noted after the box.
    RemoveRenderer(fRight.get());
    RemoveRenderer(fLeft.get());
    fRight.reset();
    fLeft.reset();
    if (fLog != nullptr) fLog->push_back("delete:" + fName);
}

// Uses the size alone, as children are placed in the box's own coordinates. In 200 × 100 the
// renderers are 86 high: the left covers 0 to 59, one pixel stays free, and the right starts at 61
// with width 139. The resizer starts at 186.
void TestBox::ResizeWindBox(const juce::Rectangle<int>& bounds) {
    const int w = bounds.getWidth();
    const int h = std::max(0, bounds.getHeight() - kStripHeight);
    fLeft->setBounds(0, 0, std::min(kLeftWidth, w), h);
    fRight->setBounds(kLeftWidth + 1, 0, std::max(0, w - kLeftWidth - 1), h);
    fSeparator.setBounds(0, h, std::max(0, w - kStripHeight), kStripHeight);
    fResizer.setBounds(w - kStripHeight, h, kStripHeight, kStripHeight);
}

BoxesBody::BoxesBody(WKDocument* document, juce::TopLevelWindow* window, CallLog* log)
    : CBWindow(document, window), fLog(log) {}

CBWindBox* BoxesBody::CreateWindBoxSelf() {
    // The number only grows, so a box made after another was removed does not reuse its name in
    // the log.
    return new TestBox(GetDocument(), this, fCreated++, fLog);
}

void BoxesBody::NotifyWindBoxesHasChanged() {
    Layout();
}

void BoxesBody::resized() {
    Layout();
}

void BoxesBody::Layout() {
    const int count = GetWindBoxCount();
    const int height = getHeight();
    int y = 0;
    double sum = 0.0;
    for (int i = 0; i < count; ++i) {
        CBWindBox* box = GetWindBox(i);
        sum += box->GetRatio();
        // Each bottom is rounded from the running sum, so rounding errors do not add up: three
        // thirds of 100 end at 33, 67 and 100. The last box ends at the body's height even when
        // the ratios do not sum to 1.
        const int bottom = i + 1 == count ? height : static_cast<int>(std::lround(sum * height));
        // Ratios summing to more than 1 can put y past the last bottom; the box then gets height
        // 0, not a negative one.
        const juce::Rectangle<int> bounds(0, y, getWidth(), std::max(0, bottom - y));
        box->setBounds(bounds);
        box->ResizeWindBox(bounds);
        y = bounds.getBottom();
    }
}

std::vector<double> BoxesBody::Ratios() const {
    std::vector<double> ratios;
    for (int i = 0; i < GetWindBoxCount(); ++i) ratios.push_back(GetWindBox(i)->GetRatio());
    return ratios;
}

std::vector<int> BoxesBody::Heights() const {
    std::vector<int> heights;
    for (int i = 0; i < GetWindBoxCount(); ++i) heights.push_back(GetWindBox(i)->getHeight());
    return heights;
}

std::vector<RecordingRenderer*> BoxesBody::Renderers() const {
    std::vector<RecordingRenderer*> renderers;
    for (int i = 0; i < GetWindBoxCount(); ++i) {
        renderers.push_back(&Box(i).Left());
        renderers.push_back(&Box(i).Right());
    }
    return renderers;
}

ZKDictionary BoxSettings(const std::vector<double>& ratios,
                         const std::vector<std::vector<ZKDictionary>>& renderers) {
    ZKValueArray boxes;
    for (size_t i = 0; i < ratios.size(); ++i) {
        ZKDictionary box;
        if (!std::isnan(ratios[i])) box.SetValue("Ratio", ZKValueSetasFloat64(ratios[i]));
        // The ratios set the number of boxes. A box beyond the end of the renderers gets no
        // "Renderers" key, while an empty inner list still stores an empty array.
        if (i < renderers.size()) {
            ZKValueArray list;
            for (const ZKDictionary& d : renderers[i]) {
                ZKValue v;
                v.SetasZKDictionary(d);
                list.push_back(std::move(v));
            }
            box.SetValue("Renderers", ZKValueSetasZKValueArray(list));
        }
        ZKValue v;
        v.SetasZKDictionary(std::move(box));
        boxes.push_back(std::move(v));
    }
    ZKDictionary settings;
    settings.SetValue("Boxes", ZKValueSetasZKValueArray(boxes));
    return settings;
}
