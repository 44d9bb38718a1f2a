/*
 * Sets the seven switches together or from a parameter text, and runs one installed step after
 * each change of the global instance. The step takes no argument, so it has to read gWKLib itself.
 * A local instance goes through the same code but never reaches the step.
 */
#include "engine/env/WKLibBasicOptions.h"

#include "engine/env/WKParametersString.h"
#include "kernel/text/ZKStringForms.h"

namespace {

// Constant-initialised, so that gWKLib's own construction, whenever it runs, finds it null.
constinit WKLibBasicOptions::HandOver sHandOver = nullptr;

}  // namespace

WKLibBasicOptions gWKLib;

WKLibBasicOptions::WKLibBasicOptions() {
    SetAll(true);
}

void WKLibBasicOptions::SetAll(bool on) {
    fRealTime = on;
    fHostIdle = on;
    fUndoRedo = on;
    fWaveform = on;
    fPersistIDs = on;
    fStdPaths = on;
    fTempFileCache = on;
    HandOverToSound();
}

// Only stores the step and does not run it; switches set earlier are handed over at the next
// change of gWKLib.
void WKLibBasicOptions::SetHandOver(HandOver step) {
    sHandOver = step;
}

void WKLibBasicOptions::HandOverToSound() const {
    if (this == &gWKLib && sHandOver != nullptr) sHandOver();
}

int WKLibBasicOptions::SetupForCompleteApplication() {
    SetAll(true);
    return 0;
}

void WKLibBasicOptions::Reset() {
    SetAll(false);
}

int WKLibBasicOptions::SetupFromParametersString(const char* text) {
    SetAll(false);
    struct Switch {
        const char* name;
        bool* flag;
    };
    const Switch switches[] = {{"RealTime", &fRealTime},
                               {"HostIdle", &fHostIdle},
                               {"UndoRedo", &fUndoRedo},
                               {"Waveform", &fWaveform},
                               {"PersistIDs", &fPersistIDs}};
    WKParseParametersString(text, [&](const ZKString& name, const ZKString& value) {
        for (const Switch& entry : switches) {
            if (name != entry.name) continue;
            return strGetasBool(value.c_str(), entry.flag, *entry.flag)
                       ? WKParameterOutcome::kSet
                       : WKParameterOutcome::kWrongValue;
        }
        return WKParameterOutcome::kUnknown;
    });
    // The hand-over inside SetAll ran while every switch was off, so a text that turns RealTime on
    // needs this second one.
    HandOverToSound();
    return 0;
}
