#include "app/CConsoleTextStack.h"

#include <cstring>

#include "kernel/system/ZKSys.h"

namespace {

constexpr double kBusyPollMicroSec = 10.0;

}  // namespace

CConsoleTextStack::CConsoleTextStack()
    : fFilling(new char[kCapacity]), fTaken(new char[kCapacity]) {
    fFilling[0] = 0;
    fTaken[0] = 0;
}

void CConsoleTextStack::Acquire() {
    while (fBusy.test_and_set(std::memory_order_acquire)) ZKSys::SleepMicroSec(kBusyPollMicroSec);
}

bool CConsoleTextStack::Push(const char* text) {
    if (text == nullptr || text[0] == 0) return true;
    const size_t length = std::strlen(text);
    // A text longer than the buffer cannot fit whatever the stack holds; it is refused before
    // waiting, and its length no longer overflows the sums below.
    if (length >= kCapacity) return false;
    const auto textBytes = static_cast<uint32_t>(length);
    Acquire();
    const uint32_t used = fUsed.load(std::memory_order_relaxed);
    if (used + textBytes + 1 >= kCapacity) {
        Release();
        return false;
    }
    // The held texts lose their zero; the new text brings its own.
    const uint32_t at = used == 0 ? 0 : used - 1;
    std::memcpy(fFilling.get() + at, text, textBytes + 1);
    fUsed.store(at + textBytes + 1, std::memory_order_relaxed);
    Release();
    return true;
}

const char* CConsoleTextStack::Take(uint32_t* length) {
    if (length != nullptr) *length = 0;
    if (IsEmpty()) return nullptr;
    Acquire();
    const uint32_t used = fUsed.load(std::memory_order_relaxed);
    fFilling.swap(fTaken);
    fFilling[0] = 0;
    fUsed.store(0, std::memory_order_relaxed);
    Release();
    if (used == 0) return nullptr;
    if (length != nullptr) *length = used - 1;
    return fTaken.get();
}
