// Library window settings as Libraries store them. Input: any bytes, read as a settings dictionary
// in the binary form and in both XML forms; each that loads is applied to a library window body
// over a Library of folders and markers, laid out at three sizes, each view painted, and the
// settings grabbed back. Whatever the input, the body holds 1 to 9 boxes with finite, positive
// ratios and heights of zero or more, every view's thumbnail step stays within 1…12 with finite
// map bounds, and the settings grabbed say the same.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include <juce_gui_basics/juce_gui_basics.h>

#include "engine/documents/WKDocument.h"
#include "engine/start/WKLibStart.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/tree_documents.h"
#include "graphics/drawing/ZGContext.h"
#include "graphics/images/ZGBitmap.h"
#include "kernel/system/ZKStatus.h"
#include "kernel/text/ZKString.h"
#include "kernel/values/ZKDictionary.h"
#include "kernel/values/ZKValueArray.h"
#include "kernel/values/ZKValueHelpers.h"
#include "views/library/CLWindBox.h"
#include "views/library/CLWindow.h"

namespace {

void CheckView(CLRenderer& view) {
    Check(view.GetContentDimension() >= kCLContentDimMin &&
          view.GetContentDimension() <= kCLContentDimMax);
    const ZGRect& r = view.GetScale().GetCurrentMapBounds();
    Check(std::isfinite(r.x0) && std::isfinite(r.y0) && std::isfinite(r.x1) && std::isfinite(r.y1));
}

void ApplyLayOutPaint(WKDocument* document, const ZKDictionary& settings) {
    CLWindow body(document, nullptr);
    body.ApplyUserSettingsToWindow(settings);
    const int count = body.GetWindBoxCount();
    Check(count >= 1 && count <= kCBWindBoxMaxCount);
    for (const juce::Rectangle<int> size :
         {juce::Rectangle<int>(0, 0, 330, 600), juce::Rectangle<int>(0, 0, 120, 0),
          juce::Rectangle<int>(0, 0, 1280, 90)}) {
        body.setBounds(size);
        for (int i = 0; i < count; ++i) {
            CLWindBox& box = *body.GetLibraryBox(i);
            Check(std::isfinite(box.GetRatio()) && box.GetRatio() > 0.0);
            Check(box.getHeight() >= 0);
            CLRenderer& view = box.GetRenderer();
            const int width = view.getWidth();
            const int height = view.getHeight();
            Check(width >= 0 && height >= 0);
            // As the native view reports its size once the box is laid out, then paints.
            view.nativeViewResized({static_cast<double>(width), static_cast<double>(height)});
            view.RefreshIfNeeded();
            CheckView(view);
            if (width > 0 && height > 0) {
                ZGBitmap picture(static_cast<uint32_t>(std::min(width, 400)),
                                 static_cast<uint32_t>(std::min(height, 300)),
                                 kZGBitmapOptionZeroFill);
                view.nativeViewPaint(picture.GetContextOfBitmap());
            }
        }
    }
    ZKDictionary grabbed;
    body.GrabUserSettingsFromWindow(&grabbed);
    const ZKValueArray* boxes = grabbed.GetValue("Boxes").GetasZKValueArray();
    Check(boxes != nullptr && boxes->size() == static_cast<size_t>(count));
    for (const ZKValue& box : *boxes) {
        const ZKDictionary* entry = box.GetasZKDictionary();
        Check(entry != nullptr);
        const ZKValueArray* renderers = entry->GetValue("Renderers").GetasZKValueArray();
        Check(renderers != nullptr && renderers->size() == 1);
        const ZKDictionary* view = (*renderers)[0].GetasZKDictionary();
        Check(view != nullptr);
        long long zoom = 0;
        Check(view->GetValue("Zoom").GetasInteger(&zoom, false));
        Check(zoom >= kCLContentDimMin && zoom <= kCLContentDimMax);
    }
    body.idlingCallback();
}

WKDocument* MakeLibrary() {
    RegisterTreeTestDocuments();
    auto* document = new WKDocument(kWKDocumentTypeLibrary, kWKDocumentFlagNotRegistered);
    // The folders and markers of the default shapes (no plug-in symbol class is loaded here).
    Check(WKLibStart::BuildTreeOfDefaultShapes(document) == 0);
    return document;
}

// JUCE for the whole run, with one body made and destroyed inside its construction: JUCE's own
// statics are then made before it is complete and so outlive its shutdown at exit.
struct JuceForInputs {
    explicit JuceForInputs(WKDocument* document) { ApplyLayOutPaint(document, ZKDictionary()); }
    juce::ScopedJuceInitialiser_GUI gui;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static WKDocument* const document = MakeLibrary();
    static const JuceForInputs juce(document);

    ZKDictionary binary;
    const ZKFile file(data, static_cast<unsigned int>(size));
    if (binary.ReadFromFile(file) == kZKNoErr) ApplyLayOutPaint(document, binary);

    const ZKString text(reinterpret_cast<const char*>(data), static_cast<unsigned int>(size));
    for (const bool plist : {true, false}) {
        ZKDictionary xml;
        int line = -1;
        if (xml.LoadFromXmlString(text, plist, &line) == kZKNoErr) ApplyLayOutPaint(document, xml);
    }
    // Nothing but the program itself holds the document between inputs.
    Check(document->UseCount() == 1);
    return 0;
}
