#pragma once

#include "engine/documents/WKTreeHandler.h"

// The choices of the paste-replace and randomize setups, remembered for the process's lifetime:
// the plain commands run with them without asking.
//
// The paste-replace properties (all three at start).
extern ZKSymbolProp sCurrentSymbolProp;

// The randomize choice: the properties and the index of the variation ("Small", "Medium",
// "Large").
struct CBRandomParam {
    ZKSymbolProp properties = kZKSymbolPropForm | kZKSymbolPropBrush | kZKSymbolPropPen;
    int variationIndex = 1;
};
extern CBRandomParam sCurrentRandomParam;

// The variation of a menu index, out-of-range indexes clamped to the ends.
double VariationFromMenuIndex(int index);

// The remembered choices; false when the properties are empty.
bool DoBDialogPasteReplace_GetCurrentParam(ZKSymbolProp* properties);
bool DoBDialogRandomSymbols_GetCurrentParam(ZKSymbolProp* properties, double* variation);
