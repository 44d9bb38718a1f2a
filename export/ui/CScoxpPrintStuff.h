#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class ZKScoxpParam;

// Page setup and printing: the entries exist for the menus and the export's user interface, and
// report failure; no dialog appears and nothing is printed.
bool DoDialogPageSetup(const juce::Component* parent);
// The printed flag is left as it is.
bool DoDialogPrintAndPrint(const ZKScoxpParam& param, bool* printed, const juce::Component* parent);
