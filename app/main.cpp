// The program "Zonoscribe": JUCE's application start with the one application object. The
// arguments are kept as their bytes first: JUCE hands the application only its own text of them,
// in which a name that is not UTF-8 already reads as another name.
#include "app/CApplication.h"

JUCE_CREATE_APPLICATION_DEFINE(CApplication)

int main(int argc, char* argv[]) {
    CApplication::KeepProgramArguments(argc, argv);
    juce::JUCEApplicationBase::createInstance = &juce_CreateApplication;
    return juce::JUCEApplicationBase::main(argc, const_cast<const char**>(argv));
}
