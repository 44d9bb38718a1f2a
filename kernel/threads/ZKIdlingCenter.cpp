#include "kernel/threads/ZKIdlingCenter.h"

#include "kernel/system/ZKSys.h"
#include "kernel/threads/ZKIdlingClient.h"

namespace {

constexpr unsigned int kClientsReserved = 20;
constexpr unsigned int kPendingReserved = 10;
constexpr double kSecondsPerMicroSec = 0.000001;

}  // namespace

ZKIdlingCenter ZKIdlingCenter::sShared;

ZKIdlingCenter::ZKIdlingCenter() : fClock(&ZKSys::GetCurrentApplicationTimeMicroSec) {
    fClients.reserve(kClientsReserved);
    fPending.reserve(kPendingReserved);
}

bool ZKIdlingCenter::AddClient(ZKIdlingClient* client) {
    if (client == nullptr || IsClient(client)) return false;
    if (fInPass) {
        fPending.push_back(client);
    } else {
        fClients.push_back(client);
    }
    return true;
}

void ZKIdlingCenter::RemoveClient(ZKIdlingClient* client) {
    if (client == nullptr) return;
    unsigned int index;
    if (!fClients.Find(client, &index)) {
        fPending.RemoveUniqueItem(client);
    } else if (fInPass) {
        fClients[index] = nullptr;
        fEmptiedSlots = true;
    } else {
        fClients.Remove(index, 1);
    }
}

bool ZKIdlingCenter::IsClient(const ZKIdlingClient* client) const {
    if (client == nullptr) return false;
    auto same = [client](const ZKIdlingClient* candidate) { return candidate == client; };
    return fClients.FindIf(same) || fPending.FindIf(same);
}

void ZKIdlingCenter::DoGlobalIdling() {
    if (fInPass || fClients.empty()) return;
    fInPass = true;
    // Clients added during the pass wait in fPending and those that leave only empty their slot,
    // so the array neither grows nor moves while it is walked: the slots walked are those that
    // existed when the pass began. A slot is read when its turn comes, after the calls before it,
    // which may have emptied it.
    ZKIdlingClient* const* const slots = fClients.data();
    const size_t count = fClients.size();
    for (size_t i = 0; i < count; ++i) {
        if (ZKIdlingClient* client = slots[i]) client->DoIdlingLow();
    }
    if (fEmptiedSlots) {
        fClients.RemoveItems(nullptr);
        fEmptiedSlots = false;
    }
    if (!fPending.empty()) {
        for (ZKIdlingClient* client : fPending) fClients.PushUniqueItem(client);
        fPending.clear();
    }
    fInPass = false;
}

void ZKIdlingCenter::SetClock(Clock clock) {
    fClock = clock != nullptr ? clock : &ZKSys::GetCurrentApplicationTimeMicroSec;
}

double ZKIdlingCenter::GetTimeSeconds() const {
    return fClock() * kSecondsPerMicroSec;
}
