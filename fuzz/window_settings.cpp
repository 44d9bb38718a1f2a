// Window settings as documents store them. Input: any bytes, read as a settings dictionary in the
// binary form and in both XML forms; each that loads is applied to a window body of boxes with
// two renderers each, laid out at three sizes and grabbed back. Whatever the input, the body
// holds 1 to 9 boxes whose ratios are finite, positive and sum to 1, and the settings grabbed say
// the same.
//
// The same settings are then applied to a Score's window body over a small Score (its default
// layers, a second symbol layer, symbols and markers): the boxes' separators ("SepPos"), the
// layer views' "Scroll" and "Zoom" and the layer columns' "NStates" and "EditedID". The body is
// laid out at three sizes, each view and column painted and given its idle call. Whatever the
// input, every view's zoom stays within the scale's limits over finite map bounds, and every
// column edits a fore layer that it shows really visible, or none.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include <juce_gui_basics/juce_gui_basics.h>

#include "engine/documents/WKTreeHandler.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/tree_documents.h"
#include "graphics/drawing/ZGContext.h"
#include "graphics/images/ZGBitmap.h"
#include "kernel/system/ZKStatus.h"
#include "kernel/text/ZKString.h"
#include "kernel/values/ZKDictionary.h"
#include "kernel/values/ZKValueArray.h"
#include "kernel/values/ZKValueHelpers.h"
#include "objects/layers/ZKObjectLayerFore.h"
#include "objects/layers/ZKObjectLayerMarker.h"
#include "objects/layers/ZKObjectLayerSymbol.h"
#include "objects/shapes/ZKObjectMarker.h"
#include "objects/shapes/ZKObjectShape.h"
#include "tests/tree/TreeTestClasses.h"
#include "tests/views/ViewsTestSupport.h"
#include "tree/core/ZKTree.h"
#include "tree/nodes/ZKNode.h"
#include "tree/states/ZKNodeNState.h"
#include "views/base/CBRendScale.h"
#include "views/score/CSRendCtrl.h"
#include "views/score/CSRendLayer.h"
#include "views/score/CSWindBox.h"
#include "views/score/CSWindow.h"

namespace {

void CheckRatios(const BoxesBody& body) {
    const int count = body.GetWindBoxCount();
    Check(count >= 1 && count <= kCBWindBoxMaxCount);
    double sum = 0.0;
    for (double ratio : body.Ratios()) {
        Check(std::isfinite(ratio) && ratio > 0.0);
        sum += ratio;
    }
    Check(std::fabs(sum - 1.0) < 1e-9);
}

void ApplyLayOutGrab(WKDocument* document, const ZKDictionary& settings) {
    BoxesBody body(document, nullptr, nullptr);
    body.ApplyUserSettingsToWindow(settings);
    CheckRatios(body);
    for (const juce::Rectangle<int> size :
         {juce::Rectangle<int>(0, 0, 400, 600), juce::Rectangle<int>(0, 0, 120, 0),
          juce::Rectangle<int>(0, 0, 1280, 90)}) {
        body.setBounds(size);
        for (RecordingRenderer* renderer : body.Renderers()) {
            // As the native view reports its size once the box is laid out.
            renderer->nativeViewResized({static_cast<double>(renderer->getWidth()),
                                         static_cast<double>(renderer->getHeight())});
            const ZGRect& r = renderer->GetScale().GetCurrentMapBounds();
            Check(std::isfinite(r.x0) && std::isfinite(r.y0) && std::isfinite(r.x1) &&
                  std::isfinite(r.y1));
        }
        body.DoWindBoxResizing(0, -7);
        body.DoWindBoxResizingEnd(0);
        CheckRatios(body);
    }
    ZKDictionary grabbed;
    body.GrabUserSettingsFromWindow(&grabbed);
    const ZKValueArray* boxes = grabbed.GetValue("Boxes").GetasZKValueArray();
    Check(boxes != nullptr && boxes->size() == static_cast<size_t>(body.GetWindBoxCount()));
    for (const ZKValue& box : *boxes) {
        const ZKDictionary* entry = box.GetasZKDictionary();
        Check(entry != nullptr);
        double ratio = 0.0;
        Check(ZKValueGetasFloat64(entry->GetValue("Ratio"), &ratio, false));
        Check(std::isfinite(ratio) && ratio > 0.0);
    }
    body.idlingCallback();
}

ZKNode* AddToScore(WKDocument* document, ZKObject* object, ZKNode* parent) {
    Check(object != nullptr && parent != nullptr);
    Check(document->TreeHandler().DoEasyAddNewObject(&object, parent->Object(),
                                                     kZKLinkModeLastChild) == 0);
    Check(object != nullptr && object->Node() != nullptr);
    return object->Node();
}

ZKNode* FirstLayerOfKind(WKDocument* document, ZKClassQCast kind) {
    for (ZKNode* node : document->Tree()->Nodes())
        if (node->Object() != nullptr && node->Object()->IsKindOf(kind)) return node;
    return nullptr;
}

// A new Score's layers, a second symbol layer, a few symbols in each and two markers.
WKDocument* MakeScore() {
    RegisterTreeTestDocuments();
    auto* document = new WKDocument(kWKDocumentTypeScore, kWKDocumentFlagNotRegistered);
    Check(document->OnDocumentNew("Fuzz", 0, true) == 0);
    ZKNode* symbols = FirstLayerOfKind(document, ZKObjectLayerSymbol::_ClassQCastFlag());
    ZKNode* markers = FirstLayerOfKind(document, ZKObjectLayerMarker::_ClassQCastFlag());
    Check(symbols != nullptr && markers != nullptr && symbols->Parent() != nullptr);
    ZKNode* second = AddToScore(document, ZKNew<ZKObjectLayerSymbol>(nullptr), symbols->Parent());
    for (int k = 0; k < 4; ++k) {
        ZKObject* symbol = ZKNew<CTestVectSymbol>(nullptr);
        Check(symbol != nullptr);
        ZKObjectShape::SetMapBounds(symbol, {30.0 * k, 20.0, 30.0 * k + 20.0, 60.0 + k});
        AddToScore(document, symbol, k % 2 == 0 ? symbols : second);
    }
    for (const double x : {50.0, 250.0})
        AddToScore(document, ZKNew<ZKObjectMarker>("-pos:(%g;0)", x), markers);
    return document;
}

void CheckScoreBox(CSWindBox& box) {
    CSRendLayer& view = *box.GetRendLayer();
    CSRendCtrl& column = *box.GetRendCtrl();
    for (CBRenderer* renderer :
         {static_cast<CBRenderer*>(&column), static_cast<CBRenderer*>(&view)}) {
        const int width = renderer->getWidth();
        const int height = renderer->getHeight();
        Check(width >= 0 && height >= 0);
        // As the native view reports its size once the box is laid out, then paints.
        renderer->nativeViewResized({static_cast<double>(width), static_cast<double>(height)});
        renderer->RefreshIfNeeded();
        if (width > 0 && height > 0) {
            ZGBitmap picture(static_cast<uint32_t>(std::min(width, 400)),
                             static_cast<uint32_t>(std::min(height, 300)), kZGBitmapOptionZeroFill);
            renderer->nativeViewPaint(picture.GetContextOfBitmap());
        }
        renderer->idlingCallbackSub();
        renderer->RefreshIfNeeded();
    }
    const CBRendScale& scale = view.GetScale();
    const ZGPoint zoom = scale.GetCurrentZoomRatio();
    Check(zoom.x >= kScaleZoomMinX && zoom.x <= kScaleZoomMax);
    Check(zoom.y >= kScaleZoomMinY && zoom.y <= kScaleZoomMax);
    const ZGRect& r = scale.GetCurrentMapBounds();
    Check(std::isfinite(r.x0) && std::isfinite(r.y0) && std::isfinite(r.x1) && std::isfinite(r.y1));
    // The edited layer: none, or a fore layer the column shows really visible.
    const ZKNode* edited = column.GetCurrentEditedLayer();
    Check((edited == nullptr) == (column.GetCurrentEditedLayerID() == kZKNullNodeID));
    if (edited != nullptr) {
        Check(edited->Object() != nullptr &&
              edited->Object()->IsKindOf(ZKObjectLayerFore::_ClassQCastFlag()));
        Check(edited->NState().IsRealvis(column.GetNSClient()));
        Check(edited->ID() == column.GetCurrentEditedLayerID());
    }
}

void ApplyToScoreBody(WKDocument* score, const ZKDictionary& settings) {
    CSWindow body(score, nullptr);
    body.ApplyUserSettingsToWindow(settings);
    const int count = body.GetWindBoxCount();
    Check(count >= 1 && count <= kCBWindBoxMaxCount);
    for (const juce::Rectangle<int> size :
         {juce::Rectangle<int>(0, 0, 640, 480), juce::Rectangle<int>(0, 0, 120, 0),
          juce::Rectangle<int>(0, 0, 1280, 200)}) {
        body.setBounds(size);
        body.ResizeWindowContent();
        for (int i = 0; i < count; ++i)
            CheckScoreBox(*body.GetScoreWindBox(static_cast<unsigned int>(i)));
    }
    body.idlingCallback();
    for (int i = 0; i < count; ++i)
        CheckScoreBox(*body.GetScoreWindBox(static_cast<unsigned int>(i)));
    ZKDictionary grabbed;
    body.GrabUserSettingsFromWindow(&grabbed);
    const ZKValueArray* boxes = grabbed.GetValue("Boxes").GetasZKValueArray();
    Check(boxes != nullptr && boxes->size() == static_cast<size_t>(count));
}

// JUCE for the whole run, with one body of each kind made and destroyed inside its
// construction: JUCE's own statics (the list of objects deleted at shutdown, the leak counters of
// the classes the bodies use) are then made before it is complete and so outlive its shutdown at
// exit.
struct JuceForInputs {
    JuceForInputs(WKDocument* document, WKDocument* score) {
        ApplyLayOutGrab(document, BoxSettings({1.0}));
        ApplyToScoreBody(score, BoxSettings({1.0}));
    }
    juce::ScopedJuceInitialiser_GUI gui;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static WKDocument* const document =
        new WKDocument(kWKDocumentTypeLibrary, kWKDocumentFlagNotRegistered);
    static WKDocument* const score = MakeScore();
    static const JuceForInputs juce(document, score);

    ZKDictionary binary;
    const ZKFile file(data, static_cast<unsigned int>(size));
    if (binary.ReadFromFile(file) == kZKNoErr) {
        ApplyLayOutGrab(document, binary);
        ApplyToScoreBody(score, binary);
    }

    const ZKString text(reinterpret_cast<const char*>(data), static_cast<unsigned int>(size));
    for (const bool plist : {true, false}) {
        ZKDictionary xml;
        int line = -1;
        if (xml.LoadFromXmlString(text, plist, &line) == kZKNoErr) {
            ApplyLayOutGrab(document, xml);
            ApplyToScoreBody(score, xml);
        }
    }
    // Nothing but the program itself holds the documents between inputs.
    Check(document->UseCount() == 1);
    Check(score->UseCount() == 1);
    return 0;
}
