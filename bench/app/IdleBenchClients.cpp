/*
 * Supplies an idle client that only counts its calls, its type hidden from the benchmark.
 */
#include "bench/app/IdleBenchClients.h"

#include "widgets/idle/JCIdlingCenter.h"

namespace {

class CountingClient : public JCIdlingClient {
public:
    void idlingCallback() override { ++fCalls; }
    long fCalls = 0;
};

}  // namespace

std::unique_ptr<JCIdlingClient> MakeCountingIdleClient() {
    return std::make_unique<CountingClient>();
}

long CountedIdleCalls(const JCIdlingClient& client) {
    // Unchecked cast: another kind of client is undefined behaviour.
    return static_cast<const CountingClient&>(client).fCalls;
}
