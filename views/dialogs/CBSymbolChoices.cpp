#include "views/dialogs/CBSymbolChoices.h"

#include <algorithm>

ZKSymbolProp sCurrentSymbolProp = kZKSymbolPropForm | kZKSymbolPropBrush | kZKSymbolPropPen;
CBRandomParam sCurrentRandomParam;

double VariationFromMenuIndex(int index) {
    static constexpr double kVariations[] = {0.1, 0.4, 0.8};
    return kVariations[std::clamp(index, 0, 2)];
}

bool DoBDialogPasteReplace_GetCurrentParam(ZKSymbolProp* properties) {
    if (properties != nullptr) *properties = sCurrentSymbolProp;
    return sCurrentSymbolProp != 0;
}

bool DoBDialogRandomSymbols_GetCurrentParam(ZKSymbolProp* properties, double* variation) {
    if (properties != nullptr) *properties = sCurrentRandomParam.properties;
    if (variation != nullptr) *variation = VariationFromMenuIndex(sCurrentRandomParam.variationIndex);
    return sCurrentRandomParam.properties != 0;
}
