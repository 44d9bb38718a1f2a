/*
 * Passes user-interface idle clients on to a kernel idling centre, answering null itself. Each
 * client is bound to the shared centre when constructed.
 */
#include "widgets/idle/JCIdlingCenter.h"

namespace {

constexpr double kSecondsPerMilliSec = 0.001;

}  // namespace

JCIdlingCenter JCIdlingCenter::sShared;

bool JCIdlingCenter::addClient(JCIdlingClient* client) {
    return client != nullptr && fCenter.AddClient(client);
}

void JCIdlingCenter::removeClient(JCIdlingClient* client) {
    if (client != nullptr) fCenter.RemoveClient(client);
}

bool JCIdlingCenter::isClient(const JCIdlingClient* client) const {
    return client != nullptr && fCenter.IsClient(client);
}

JCIdlingClient::JCIdlingClient()
    : ZKIdlingClient("widget idle client", false, JCIdlingCenter::sShared.kernelCenter()) {}

// Periods below 1 are stored as 0; 250 is passed on as 0.25 seconds.
void JCIdlingClient::setIdlingPeriod(int milliseconds) {
    fPeriodMs = milliseconds > 0 ? milliseconds : 0;
    SetIdlingPeriod(fPeriodMs * kSecondsPerMilliSec);
}
