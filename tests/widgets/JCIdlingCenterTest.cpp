/*
 * Drives the shared idling centre by hand and checks which clients a pass calls, and in what
 * order. Clients write their names to a journal owned by the fixture, then run an optional action
 * that may register, remove or destroy clients in the middle of the pass. Time comes from a
 * variable the tests set, so periods are checked without waiting. The centre outlives the single
 * test, so clients have to be unregistered and the clock given back at the end.
 */
#include "widgets/idle/JCIdlingCenter.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/kernel/AllocationWatch.h"

namespace {

// The time the widget centre measures periods on, in microseconds; set by the tests.
double sNow = 0.0;
double FakeClock() {
    return sNow;
}
// The centre's clock runs in microseconds, so 1000.25 seconds become 1,000,250,000.
void SetSeconds(double seconds) {
    sNow = seconds * 1e6;
}

class Client : public JCIdlingClient {
public:
    Client(std::string name, std::vector<std::string>* journal)
        : fName(std::move(name)), fJournal(journal) {}
    // The name is written before the action runs, so a client that removes itself still appears in
    // the pass that called it.
    void idlingCallback() override {
        fJournal->push_back(fName);
        if (fAction) fAction();
    }
    std::function<void()> fAction;

private:
    std::string fName;
    // Not owned; the journal has to outlive the client.
    std::vector<std::string>* fJournal;
};

class JCIdlingCenterTest : public ::testing::Test {
protected:
    // The clock is replaced before any client registers, so no period is measured across two
    // different clocks.
    void SetUp() override {
        SetSeconds(1000.0);
        JCIdlingCenter::sShared.setClock(&FakeClock);
    }
    void TearDown() override {
        // This also reaches clients that were never registered or are already off, so switching
        // off twice has to be harmless.
        for (auto& client : fClients) client->giveMeIdling(false);
        JCIdlingCenter::sShared.setClock(nullptr);
    }
    // The fixture keeps ownership and the caller gets a plain pointer. It stays valid when
    // fClients grows, since the vector moves the owning pointers and not the clients.
    Client* Make(const std::string& name, bool registered = true) {
        fClients.push_back(std::make_unique<Client>(name, &fJournal));
        if (registered) fClients.back()->giveMeIdling(true);
        return fClients.back().get();
    }
    // Clears the journal first, so the result holds the names of this pass alone, in calling
    // order.
    std::vector<std::string> Pass() {
        fJournal.clear();
        JCIdlingCenter::sShared.doGlobalIdling();
        return fJournal;
    }
    using Names = std::vector<std::string>;
    std::vector<std::string> fJournal;
    std::vector<std::unique_ptr<Client>> fClients;
};

// The cases of the dispatcher's rules, each a script of steps over clients a, b, c and a late
// one, with the names each pass calls.
struct PassCase {
    const char* name;
    std::function<void(JCIdlingCenterTest&, Client*, Client*, Client*, Client*)> arrange;
    std::vector<std::vector<std::string>> passes;
};

// Runs each script against a fresh set of clients and compares two successive passes, since some
// changes take effect at once and others on the next pass.
TEST_F(JCIdlingCenterTest, KeepsTheRulesOfAPass) {
    const PassCase cases[] = {
        {"removed by its own callback",
         [](auto&, Client*, Client* b, Client*, Client*) {
             b->fAction = [b] { b->giveMeIdling(false); };
         },
         {{"a", "b", "c"}, {"a", "c"}}},
        {"removed by an earlier client",
         [](auto&, Client* a, Client* b, Client*, Client*) {
             // Client a comes before b, so b is already gone when its turn would come and is
             // missing from the first pass too.
             a->fAction = [b] { b->giveMeIdling(false); };
         },
         {{"a", "c"}, {"a", "c"}}},
        {"registered during a pass, twice",
         [](auto&, Client* a, Client*, Client*, Client* late) {
             // A client added during a pass waits for the next one. Registering it twice gives one
             // entry, so it appears once, at the end.
             a->fAction = [a, late] {
                 late->giveMeIdling(true);
                 late->giveMeIdling(true);
                 a->fAction = nullptr;
             };
         },
         {{"a", "b", "c"}, {"a", "b", "c", "late"}}},
        {"off then on calls a client with a period at once",
         [](auto&, Client* a, Client*, Client*, Client*) {
             // The clock stands still between the two passes, so a period of 250 would hold a back
             // in the second. Registering anew drops that wait and puts a behind b and c.
             a->setIdlingPeriod(250);
             a->fAction = [a] {
                 a->fAction = nullptr;
                 a->giveMeIdling(false);
                 a->giveMeIdling(true);
             };
         },
         {{"a", "b", "c"}, {"b", "c", "a"}}},
        {"a negative period calls on every pass",
         [](auto&, Client* a, Client*, Client*, Client*) { a->setIdlingPeriod(-5); },
         {{"a", "b", "c"}, {"a", "b", "c"}}},
    };
    for (const PassCase& c : cases) {
        SCOPED_TRACE(c.name);
        // All scripts share one test body, so the fixture is reset by hand. Clients are
        // unregistered before they are destroyed, and both happen before the next script's clients
        // join the shared centre.
        TearDown();
        fClients.clear();
        SetUp();
        Client* a = Make("a");
        Client* b = Make("b");
        Client* cc = Make("c");
        Client* late = Make("late", false);
        c.arrange(*this, a, b, cc, late);
        for (const auto& expected : c.passes) EXPECT_EQ(Pass(), expected);
    }
}

TEST_F(JCIdlingCenterTest, APeriodWaitsAtLeastItsLengthOnTheCentresClock) {
    Client* slow = Make("slow");
    slow->setIdlingPeriod(250);
    EXPECT_EQ(slow->getIdlingPeriod(), 250);
    // The period is in milliseconds and counts from the last call: 1000.24 is 240 ms after the
    // first and too early, 1000.26 is 260 ms and due. The wait then starts again there, so 1000.3
    // is only 40 ms on. A first call needs no wait.
    const struct {
        double seconds;
        bool called;
    } steps[] = {{1000.0, true}, {1000.1, false}, {1000.24, false}, {1000.26, true},
                 {1000.3, false}, {1000.6, true}, {1000.6, false}};
    for (const auto& step : steps) {
        SetSeconds(step.seconds);
        EXPECT_EQ(Pass(), step.called ? Names{"slow"} : Names{}) << step.seconds;
    }
}

TEST_F(JCIdlingCenterTest, AClientAddedAndRemovedInOnePassIsNeverCalled) {
    Client* a = Make("a");
    Client* b = Make("b");
    // Owned by the test and not by the fixture, so that b can destroy it during the pass.
    auto brief = std::make_unique<Client>("brief", &fJournal);
    Client* briefClient = brief.get();
    a->fAction = [briefClient] { briefClient->giveMeIdling(true); };
    // Removed and destroyed: a later walk through a stale entry would be a use after free.
    b->fAction = [&brief] { brief.reset(); };
    EXPECT_EQ(Pass(), (Names{"a", "b"}));
    EXPECT_FALSE(JCIdlingCenter::sShared.isClient(briefClient));
    // Client a's action still holds the pointer to the destroyed client and must not run again.
    a->fAction = nullptr;
    b->fAction = nullptr;
    EXPECT_EQ(Pass(), (Names{"a", "b"}));
}

TEST_F(JCIdlingCenterTest, WithoutClientsAPassChangesNothing) {
    EXPECT_TRUE(Pass().empty());
    Client* a = Make("a");
    EXPECT_TRUE(JCIdlingCenter::sShared.isClient(a));
    // A second registration and a null pointer are both refused with false.
    EXPECT_FALSE(JCIdlingCenter::sShared.addClient(a));
    EXPECT_FALSE(JCIdlingCenter::sShared.addClient(nullptr));
}

// Counts its calls and nothing more; writing names to a journal would itself allocate and spoil
// the measurement.
class Quiet : public JCIdlingClient {
public:
    void idlingCallback() override { ++fCalls; }
    int fCalls = 0;
};

TEST_F(JCIdlingCenterTest, APassOverTwentyClientsAllocatesNothing) {
    if (!AllocationWatch::Available()) GTEST_SKIP() << "no allocation hook in this build";
    std::vector<std::unique_ptr<Quiet>> clients;
    for (int i = 0; i < 20; ++i) {
        clients.push_back(std::make_unique<Quiet>());
        clients.back()->giveMeIdling(true);
    }
    // One pass ahead of the measurement, so that storage set up on first use is not counted.
    JCIdlingCenter::sShared.doGlobalIdling();
    size_t bytes = 0;
    {
        AllocationWatch watch;
        for (int pass = 0; pass < 10; ++pass) JCIdlingCenter::sShared.doGlobalIdling();
        bytes = watch.TotalBytes();
    }
    EXPECT_EQ(bytes, 0u);
    // One call from the pass before the watch and ten under it.
    for (const auto& client : clients) EXPECT_EQ(client->fCalls, 11);
    // These clients are not in fClients, so TearDown would not unregister them.
    for (const auto& client : clients) client->giveMeIdling(false);
}

}  // namespace
