// The program "Zonoscribe": JUCE's application start with the one application object.
#include "app/CApplication.h"

START_JUCE_APPLICATION(CApplication)
