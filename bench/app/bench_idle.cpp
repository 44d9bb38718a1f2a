// One pass of the widget layer's idle centre over 20 clients beside a plain loop making the same 20
// virtual calls: what the centre's bookkeeping (period test, slot checks) costs per pass.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "widgets/idle/JCIdlingCenter.h"

namespace {

constexpr int kClients = 20;

class Client : public JCIdlingClient {
public:
    void idlingCallback() override { benchmark::DoNotOptimize(++fCalls); }
    long fCalls = 0;
};

// The same work reached through a plain virtual call.
class Plain {
public:
    virtual ~Plain() = default;
    virtual void idlingCallback() { benchmark::DoNotOptimize(++fCalls); }
    long fCalls = 0;
};

void BM_IdlePassOf20Clients(benchmark::State& state) {
    std::vector<std::unique_ptr<Client>> clients;
    for (int i = 0; i < kClients; ++i) {
        clients.push_back(std::make_unique<Client>());
        clients.back()->giveMeIdling(true);
    }
    for (auto _ : state) JCIdlingCenter::sShared.doGlobalIdling();
    for (const auto& client : clients) client->giveMeIdling(false);
}
BENCHMARK(BM_IdlePassOf20Clients);

void BM_PlainLoopOf20VirtualCalls(benchmark::State& state) {
    std::vector<std::unique_ptr<Plain>> clients;
    std::vector<Plain*> list;
    for (int i = 0; i < kClients; ++i) {
        clients.push_back(std::make_unique<Plain>());
        list.push_back(clients.back().get());
    }
    for (auto _ : state) {
        for (Plain* client : list) client->idlingCallback();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PlainLoopOf20VirtualCalls);

}  // namespace
