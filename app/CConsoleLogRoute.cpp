#include "app/CConsoleLogRoute.h"

void CConsoleLogRoute::Attach(Sink* sink) {
    fOpen.store(false, std::memory_order_release);
    fSink = sink;
    if (sink == nullptr) return;
    // What an earlier console left unshown belongs to it, not to this one.
    fStack.Take();
    fOpen.store(true, std::memory_order_release);
}

bool CConsoleLogRoute::Log(const char* text, bool onMainThread) {
    if (text == nullptr || text[0] == 0) return false;
    if (onMainThread) {
        if (fSink == nullptr) return false;
        fSink->LogMainThreadLine(text);
        return true;
    }
    if (!fOpen.load(std::memory_order_acquire)) return false;
    return fStack.Push(text);
}
