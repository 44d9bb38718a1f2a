/*
 * Decides, just before a copy, whether the selection is a lone vector symbol, and overwrites the
 * stored brush and pen either way, so no style of an earlier copy remains.
 */
#include "tree/selections/ZKTreePasteboard.h"

#include "objects/shapes/ZKObjectSymbolVect.h"
#include "tree/selections/ZKTreeSel.h"

ZKTreePasteboard ZKTreePasteboard::sShared;

ZKTreePasteboard::ZKTreePasteboard() : ZKTreeSelCache(0) {}

bool ZKTreePasteboard::SignalHandlerIsCopying(const ZKTreeSel& selection) {
    const ZKObject* object =
        selection.Objects().size() == 1 ? selection.Objects().front() : nullptr;
    fHasSymbolStyle = object != nullptr && object->IsKindOf(ZKObjectSymbolVect::_Class());
    if (fHasSymbolStyle) {
        // The unchecked cast relies on the IsKindOf test above.
        const auto* symbol = static_cast<const ZKObjectSymbolVect*>(object);
        fBrush = symbol->GetBrush();
        fPen = symbol->GetPen();
    } else {
        fBrush = kZGNullBrush;
        fPen = kZGNullPen;
    }
    return fHasSymbolStyle;
}
