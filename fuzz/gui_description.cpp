// Panel and control descriptions come from every object class, plug-ins included: any text must
// read into complete records with at most one logged error.
#include <cstdint>
#include <cstdlib>

#include "objects/gui/ZKGUIDescLanguage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const ZKString text(reinterpret_cast<const char*>(data), static_cast<unsigned int>(size));
    ZKGUIPanelFields panel;
    ZKGUIReadPanelDescription(text, &panel);
    if (panel.width < 0 || panel.height < 0) std::abort();

    ZKGUICtrlFields control;
    ZKGUIReadControlDescription(text, &control);
    if (control.width < 0 || control.height < 0) std::abort();
    if (control.precision < -1 || control.precision > 16) std::abort();
    const ZKGUIKindInfo* kind = ZKGUIFindKindByCode(control.kind);
    if (control.kind != 0 && kind == nullptr) std::abort();
    if ((kind == nullptr || !kind->hasValue) && control.precision != -1) std::abort();
    return 0;
}
