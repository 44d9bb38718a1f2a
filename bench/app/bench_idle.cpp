// One pass of the widget layer's idle centre over 20 clients beside a plain loop making the same 20
// virtual calls on the same clients: what the centre's bookkeeping (slot and period tests, the
// client's own dispatch to its callback) costs per pass.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/app/IdleBenchClients.h"
#include "widgets/idle/JCIdlingCenter.h"

namespace {

constexpr int kClients = 20;

std::vector<std::unique_ptr<JCIdlingClient>> MakeClients() {
    std::vector<std::unique_ptr<JCIdlingClient>> clients;
    for (int i = 0; i < kClients; ++i) clients.push_back(MakeCountingIdleClient());
    return clients;
}

// Every client was called once an iteration, or the figure measures something else.
void CheckCalls(benchmark::State& state,
                const std::vector<std::unique_ptr<JCIdlingClient>>& clients) {
    for (const auto& client : clients) {
        if (CountedIdleCalls(*client) != static_cast<long>(state.iterations())) {
            state.SkipWithError("a client was not called once an iteration");
            return;
        }
    }
}

void BM_IdlePassOf20Clients(benchmark::State& state) {
    const auto clients = MakeClients();
    for (const auto& client : clients) client->giveMeIdling(true);
    for (auto _ : state) JCIdlingCenter::sShared.doGlobalIdling();
    for (const auto& client : clients) client->giveMeIdling(false);
    CheckCalls(state, clients);
}
BENCHMARK(BM_IdlePassOf20Clients);

void BM_PlainLoopOf20VirtualCalls(benchmark::State& state) {
    const auto clients = MakeClients();
    std::vector<JCIdlingClient*> list;
    for (const auto& client : clients) list.push_back(client.get());
    for (auto _ : state) {
        for (JCIdlingClient* client : list) client->idlingCallback();
        benchmark::ClobberMemory();
    }
    CheckCalls(state, clients);
}
BENCHMARK(BM_PlainLoopOf20VirtualCalls);

}  // namespace
