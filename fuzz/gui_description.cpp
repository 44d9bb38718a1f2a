// Panel and control descriptions come from every object class, plug-ins included: any text must
// read into complete records with at most one logged error, and the bounds that the records give
// must be the numbers read, rounded, within the int range.
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "objects/gui/ZKGUIDescLanguage.h"

namespace {

// A position or size read: finite, within the limit, and rounded to its nearest int or, past
// the int range, to the range's end on its side.
void CheckPixels(double value) {
    if (!(std::fabs(value) <= kZKGUIPixelsLimit)) std::abort();
    const int rounded = ZKGUIRoundPixels(value);
    if (value >= INT_MAX) {
        if (rounded != INT_MAX) std::abort();
    } else if (value <= INT_MIN) {
        if (rounded != INT_MIN) std::abort();
    } else if (!(std::fabs(rounded - value) <= 0.5)) {
        std::abort();
    }
}

void CheckSize(double width, double height) {
    if (!(width >= 0) || !(height >= 0)) std::abort();
    CheckPixels(width);
    CheckPixels(height);
}

}  // namespace

// The whole text is read as a panel description and each of its lines as a control description.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    ZKGUIPanelFields panel;
    ZKGUIReadPanelDescription(ZKString(input.data(), static_cast<unsigned int>(input.size())),
                              &panel);
    CheckSize(panel.width, panel.height);

    for (size_t start = 0; start <= input.size();) {
        size_t end = input.find('\n', start);
        if (end == std::string_view::npos) end = input.size();
        const std::string_view line = input.substr(start, end - start);
        start = end + 1;
        ZKGUICtrlFields control;
        ZKGUIReadControlDescription(ZKString(line.data(), static_cast<unsigned int>(line.size())),
                                    &control);
        CheckPixels(control.x);
        CheckPixels(control.y);
        CheckSize(control.width, control.height);
        if (!std::isfinite(control.rangeMin) || !std::isfinite(control.rangeMax)) std::abort();
        if (control.precision < -1 || control.precision > 16) std::abort();
        const ZKGUIKindInfo* kind = ZKGUIFindKindByCode(control.kind);
        if (control.kind != 0 && kind == nullptr) std::abort();
        if ((kind == nullptr || !kind->hasValue) && control.precision != -1) std::abort();
    }
    return 0;
}
