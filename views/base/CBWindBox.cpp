/*
 * Keeps a list of renderers as child components of one box and holds a use of the document for the
 * box's whole life. Settings make a round trip: grabbing stores the ratio and one dictionary per
 * renderer in list order, and applying hands them back by index. The renderers must therefore be
 * added in the same order before settings are applied.
 */
#include "views/base/CBWindBox.h"

#include <cmath>

#include "engine/documents/WKDocument.h"
#include "kernel/values/ZKDictionary.h"
#include "kernel/values/ZKValueArray.h"
#include "kernel/values/ZKValueHelpers.h"
#include "views/base/CBRenderer.h"

namespace {

const char* const kKeyRatio = "Ratio";
const char* const kKeyRenderers = "Renderers";

}  // namespace

CBWindBox::CBWindBox(WKDocument* document, CBWindow* window)
    : fDocument(document),
      fTree(document != nullptr ? document->Tree() : nullptr),
      fWindow(window) {
    if (fDocument != nullptr) fDocument->RetainUse();
}

CBWindBox::~CBWindBox() {
    // Whoever releases the last use deletes the document, so fDocument may be gone after this.
    if (fDocument != nullptr && fDocument->ReleaseUse() <= 0) fDocument->Delete();
}

void CBWindBox::ApplyUserSettingsToWindBox(const ZKDictionary& settings) {
    const ZKValue& ratio = settings.GetValue(kKeyRatio);
    double value = 0.0;
    const bool isNumber = ratio.Type() == kZKValueTypeFloat || ratio.Type() == kZKValueTypeInteger;
    // Settings come from files: a ratio that is not a usable share would break every layout.
    if (isNumber && ratio.GetasFloat(&value, true) && std::isfinite(value) && value > 0.0)
        fRatio = value;
    const ZKValueArray* renderers = settings.GetValue(kKeyRenderers).GetasZKValueArray();
    const ZKDictionary empty;
    // A renderer without a saved entry is still called: with three renderers and two entries, the
    // third gets the empty dictionary.
    for (int i = 0; i < fRenderers.size(); ++i) {
        const ZKDictionary* entry = nullptr;
        if (renderers != nullptr && static_cast<size_t>(i) < renderers->size())
            entry = (*renderers)[static_cast<size_t>(i)].GetasZKDictionary();
        fRenderers[i]->ApplyUserSettingsToRenderer(entry != nullptr ? *entry : empty);
    }
}

void CBWindBox::GrabUserSettingsFromWindBox(ZKDictionary* settings) const {
    settings->SetValue(kKeyRatio, ZKValueSetasFloat64(fRatio));
    ZKValueArray renderers;
    for (const CBRenderer* renderer : fRenderers) {
        ZKDictionary entry;
        renderer->GrabUserSettingsFromRenderer(&entry);
        ZKValue value;
        value.SetasZKDictionary(std::move(entry));
        renderers.push_back(std::move(value));
    }
    settings->SetValue(kKeyRenderers, ZKValueSetasZKValueArray(renderers));
}

void CBWindBox::AddRenderer(CBRenderer* renderer) {
    // A renderer listed twice would save two entries and shift those after it.
    if (renderer == nullptr || fRenderers.contains(renderer)) return;
    addAndMakeVisible(renderer);
    fRenderers.add(renderer);
}

void CBWindBox::RemoveRenderer(CBRenderer* renderer) {
    // Later renderers move down one index, and so does the settings entry each one matches.
    fRenderers.removeFirstMatchingValue(renderer);
    removeChildComponent(renderer);
}
