/*
 * Both entries ignore their arguments and answer false at once.
 */
#include "export/ui/CScoxpPrintStuff.h"

bool DoDialogPageSetup(const juce::Component*) {
    return false;
}

bool DoDialogPrintAndPrint(const ZKScoxpParam&, bool*, const juce::Component*) {
    return false;
}
