// Window settings as documents store them. Input: any bytes, read as a settings dictionary in the
// binary form and in both XML forms; each that loads is applied to a window body of boxes with
// two renderers each, laid out at three sizes and grabbed back. Whatever the input, the body
// holds 1 to 9 boxes whose ratios are finite, positive and sum to 1, and the settings grabbed say
// the same.
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include <juce_gui_basics/juce_gui_basics.h>

#include "fuzz/fuzz_support.h"
#include "kernel/system/ZKStatus.h"
#include "kernel/text/ZKString.h"
#include "kernel/values/ZKDictionary.h"
#include "kernel/values/ZKValueArray.h"
#include "kernel/values/ZKValueHelpers.h"
#include "tests/views/ViewsTestSupport.h"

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

// JUCE for the whole run, with one body made and destroyed inside its construction: JUCE's own
// statics (the list of objects deleted at shutdown, the leak counters of the classes the bodies
// use) are then made before it is complete and so outlive its shutdown at exit.
struct JuceForInputs {
    explicit JuceForInputs(WKDocument* document) { ApplyLayOutGrab(document, BoxSettings({1.0})); }
    juce::ScopedJuceInitialiser_GUI gui;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static WKDocument* const document =
        new WKDocument(kWKDocumentTypeLibrary, kWKDocumentFlagNotRegistered);
    static const JuceForInputs juce(document);

    ZKDictionary binary;
    const ZKFile file(data, static_cast<unsigned int>(size));
    if (binary.ReadFromFile(file) == kZKNoErr) ApplyLayOutGrab(document, binary);

    const ZKString text(reinterpret_cast<const char*>(data), static_cast<unsigned int>(size));
    for (const bool plist : {true, false}) {
        ZKDictionary xml;
        int line = -1;
        if (xml.LoadFromXmlString(text, plist, &line) == kZKNoErr) ApplyLayOutGrab(document, xml);
    }
    // Nothing but the program itself holds the document between inputs.
    Check(document->UseCount() == 1);
    return 0;
}
