/*
 * Runs passes of the shared centre by hand and checks which clients each pass calls, in what
 * order, and how a client's period holds back its calls. The usual client writes its name to a
 * journal owned by the fixture, then runs an action that a test may set to add, remove or destroy
 * clients while the pass is under way. Tests compare the names journalled by a pass with those
 * expected. Time stands still until a test moves the fake clock, so the results do not depend on
 * real time.
 */
#include "kernel/threads/ZKIdlingCenter.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kernel/threads/ZKIdlingClient.h"

namespace {

// The time the centre measures periods on, in microseconds; set by the tests.
double sFakeNow = 0.0;
double FakeClock() {
    return sFakeNow;
}

// A client that records its calls in a shared journal and then runs an optional action.
class Client : public ZKIdlingClient {
public:
    // The false makes the client leave the centre when it is destroyed; StaticClient below passes
    // true and stays listed. The journal is borrowed and must outlive the client.
    Client(std::string name, std::vector<std::string>* journal)
        : ZKIdlingClient("test client", false), fName(std::move(name)), fJournal(journal) {}

    void DoIdling() override {
        fJournal->push_back(fName);
        // Runs after the name is recorded, so a client that removes itself still shows in that
        // pass's journal.
        if (fAction) fAction();
    }

    std::function<void()> fAction;

private:
    std::string fName;
    std::vector<std::string>* fJournal;
};

// Every test starts and ends with an empty shared centre on a fake clock.
class ZKIdlingCenterTest : public ::testing::Test {
protected:
    void SetUp() override {
        sFakeNow = 0.0;
        ZKIdlingCenter::sShared.SetClock(&FakeClock);
    }
    void TearDown() override {
        // The centre is shared by all the tests, so a client left registered here would be called
        // in the next one.
        for (auto& client : fClients) client->GiveMeIdling(false);
        fClients.clear();
        ZKIdlingCenter::sShared.SetClock(nullptr);
    }

    // The client is not registered yet. The pointer stays valid as fClients grows, because the
    // vector moves only the owning pointers; TearDown ends it.
    Client* Make(const std::string& name) {
        fClients.push_back(std::make_unique<Client>(name, &fJournal));
        return fClients.back().get();
    }

    Client* MakeRegistered(const std::string& name) {
        Client* client = Make(name);
        client->GiveMeIdling(true);
        return client;
    }

    // One pass; returns the names called.
    std::vector<std::string> Pass() {
        // Cleared first, so that the result holds this pass alone; it is returned as a copy, which
        // later passes leave untouched.
        fJournal.clear();
        ZKIdlingCenter::sShared.DoGlobalIdling();
        return fJournal;
    }

    using Names = std::vector<std::string>;
    std::vector<std::string> fJournal;
    std::vector<std::unique_ptr<Client>> fClients;
};

TEST_F(ZKIdlingCenterTest, CallsEveryClientInRegistrationOrder) {
    for (const char* name : {"a", "b", "c"}) MakeRegistered(name);
    EXPECT_EQ(Pass(), (Names{"a", "b", "c"}));
    EXPECT_EQ(Pass(), (Names{"a", "b", "c"}));
}

TEST_F(ZKIdlingCenterTest, RegistersOnceAndRefusesDuplicates) {
    Client* a = Make("a");
    a->GiveMeIdling(true);
    a->GiveMeIdling(true);
    EXPECT_TRUE(a->IsIdlingRegistered());
    // A client already listed and a null pointer both get false, and neither adds an entry: the
    // pass below calls a just once.
    EXPECT_FALSE(ZKIdlingCenter::sShared.AddClient(a));
    EXPECT_FALSE(ZKIdlingCenter::sShared.AddClient(nullptr));
    EXPECT_EQ(Pass(), (Names{"a"}));
    a->GiveMeIdling(false);
    EXPECT_FALSE(ZKIdlingCenter::sShared.IsClient(a));
    EXPECT_TRUE(Pass().empty());
}

TEST_F(ZKIdlingCenterTest, ClientRemovingItselfIsNotCalledAgainAndOthersStillAre) {
    MakeRegistered("a");
    Client* b = MakeRegistered("b");
    MakeRegistered("c");
    // The removal happens while b is being called, and c, which stands behind it, must still get
    // its turn in the same pass.
    b->fAction = [b] { b->GiveMeIdling(false); };
    EXPECT_EQ(Pass(), (Names{"a", "b", "c"}));
    EXPECT_EQ(Pass(), (Names{"a", "c"}));
    EXPECT_FALSE(ZKIdlingCenter::sShared.IsClient(b));
}

TEST_F(ZKIdlingCenterTest, ClientRemovedBeforeItsTurnIsSkipped) {
    Client* a = MakeRegistered("a");
    Client* b = MakeRegistered("b");
    MakeRegistered("c");
    // On the second pass this runs again, so removing a client that is already out must do no
    // harm.
    a->fAction = [b] { b->GiveMeIdling(false); };
    EXPECT_EQ(Pass(), (Names{"a", "c"}));
    EXPECT_FALSE(ZKIdlingCenter::sShared.IsClient(b));
    EXPECT_EQ(Pass(), (Names{"a", "c"}));
}

TEST_F(ZKIdlingCenterTest, ClientDestroyedDuringAPassLeavesIt) {
    Client* a = MakeRegistered("a");
    // Kept out of fClients so that the action can destroy it in mid-pass. Its destructor must take
    // it out of the running pass, or the centre would call a dead object.
    auto doomed = std::make_unique<Client>("doomed", &fJournal);
    doomed->GiveMeIdling(true);
    MakeRegistered("c");
    a->fAction = [&doomed] { doomed.reset(); };
    EXPECT_EQ(Pass(), (Names{"a", "c"}));
    EXPECT_EQ(Pass(), (Names{"a", "c"}));
}

TEST_F(ZKIdlingCenterTest, ClientAddedDuringAPassIsFirstCalledOnTheNextAfterTheOthers) {
    Client* a = MakeRegistered("a");
    MakeRegistered("b");
    Client* late = Make("late");
    a->fAction = [a, late] {
        // Joins behind b while the pass is running, yet must wait for the next pass for its first
        // call.
        late->GiveMeIdling(true);
        a->fAction = nullptr;
    };
    EXPECT_EQ(Pass(), (Names{"a", "b"}));
    EXPECT_TRUE(ZKIdlingCenter::sShared.IsClient(late));
    EXPECT_EQ(Pass(), (Names{"a", "b", "late"}));
}

TEST_F(ZKIdlingCenterTest, ClientAddedAndRemovedInOnePassIsNeverCalled) {
    Client* a = MakeRegistered("a");
    Client* b = MakeRegistered("b");
    Client* brief = Make("brief");
    a->fAction = [brief] { brief->GiveMeIdling(true); };
    b->fAction = [brief] { brief->GiveMeIdling(false); };
    EXPECT_EQ(Pass(), (Names{"a", "b"}));
    EXPECT_FALSE(ZKIdlingCenter::sShared.IsClient(brief));
    // With both actions cleared, the next pass would show brief if its short registration had left
    // anything behind.
    a->fAction = nullptr;
    b->fAction = nullptr;
    EXPECT_EQ(Pass(), (Names{"a", "b"}));
}

TEST_F(ZKIdlingCenterTest, ClientRemovedAndAddedAgainInOnePassMovesToTheEnd) {
    Client* a = MakeRegistered("a");
    MakeRegistered("b");
    // By now a has had its call, so registering again must not earn it a second one in this pass;
    // it only loses its place ahead of b.
    a->fAction = [a] {
        a->GiveMeIdling(false);
        a->GiveMeIdling(true);
        a->fAction = nullptr;
    };
    EXPECT_EQ(Pass(), (Names{"a", "b"}));
    EXPECT_EQ(Pass(), (Names{"b", "a"}));
}

TEST_F(ZKIdlingCenterTest, NestedPassDoesNothing) {
    Client* a = MakeRegistered("a");
    Client* b = MakeRegistered("b");
    // A client whose work runs an event loop that ticks the centre again, and removes a client.
    a->fAction = [a, b] {
        // Must return without calling anyone: a still has this action set, so calling it again
        // would recurse without end.
        ZKIdlingCenter::sShared.DoGlobalIdling();
        b->GiveMeIdling(false);
        // Tried once more with b just removed, since a nested pass must not upset the outer one,
        // which still has to skip b.
        ZKIdlingCenter::sShared.DoGlobalIdling();
        a->fAction = nullptr;
    };
    EXPECT_EQ(Pass(), (Names{"a"}));
    EXPECT_EQ(Pass(), (Names{"a"}));
}

TEST_F(ZKIdlingCenterTest, CallsAClientWithAPeriodOnlyOnceItHasElapsed) {
    // Passes 50 ms apart, a little late as timers are.
    constexpr double kPassMicroSec = 50001.0;
    MakeRegistered("every");
    Client* slow = MakeRegistered("slow");
    slow->SetIdlingPeriod(0.2);
    std::vector<int> slowPasses;
    for (int pass = 0; pass < 20; ++pass) {
        // With a period of 200000 microseconds, pass 3 at 150003 is too early and pass 4 at 200004
        // is due. The next period counts from that call, so pass 8 at 400008 is due again.
        sFakeNow = pass * kPassMicroSec;
        const Names called = Pass();
        ASSERT_EQ(called.front(), "every");
        // The client without a period is called on each pass, so a second name can only be the
        // slow one.
        if (called.size() == 2) slowPasses.push_back(pass);
    }
    // Due at once on the first pass, then every fourth.
    EXPECT_EQ(slowPasses, (std::vector<int>{0, 4, 8, 12, 16}));
}

TEST_F(ZKIdlingCenterTest, ANewClientWithAPeriodIsCalledOnItsFirstPassInAYoungProcess) {
    // The clock counts from the process's start: less than one period has passed when a client
    // registers at 0, 1 ms or 100 ms with a period of 250 ms.
    for (double startMicroSec : {0.0, 1000.0, 100000.0}) {
        SCOPED_TRACE(startMicroSec);
        sFakeNow = startMicroSec;
        Client* client = MakeRegistered("young");
        client->SetIdlingPeriod(0.25);
        // Due although the clock reads less than one period: a client never called must not be
        // treated as if it had been called at time 0.
        EXPECT_EQ(Pass(), (Names{"young"}));
        sFakeNow = startMicroSec + 200000.0;
        EXPECT_TRUE(Pass().empty());
        // Exactly one period after the first call, which already counts as elapsed. For a start at
        // 100000 the calls come at 100000 and 350000, with none at 300000.
        sFakeNow = startMicroSec + 250000.0;
        EXPECT_EQ(Pass(), (Names{"young"}));
        client->GiveMeIdling(false);
    }
}

TEST_F(ZKIdlingCenterTest, PeriodIsNeverNegativeAndZeroForgetsTheLastCall) {
    Client* a = MakeRegistered("a");
    a->SetIdlingPeriod(-1.0);
    EXPECT_EQ(a->GetIdlingPeriod(), 0.0);

    a->SetIdlingPeriod(1.0);
    sFakeNow = 1000000.0;
    EXPECT_EQ(Pass(), (Names{"a"}));
    sFakeNow = 1500000.0;
    EXPECT_TRUE(Pass().empty());
    // Period 0 forgets the call at 1 s, so the client is due at once, and next 1 s after that.
    a->SetIdlingPeriod(0.0);
    a->SetIdlingPeriod(1.0);
    EXPECT_EQ(Pass(), (Names{"a"}));
    // Only 0.9 s after the call at 1.5 s, so not due; counted from the forgotten call at 1 s, it
    // would have been.
    sFakeNow = 2400000.0;
    EXPECT_TRUE(Pass().empty());
}

TEST_F(ZKIdlingCenterTest, UnregisteringForgetsTheLastCall) {
    Client* a = Make("a");
    a->SetIdlingPeriod(1.0);
    a->GiveMeIdling(true);
    sFakeNow = 1000000.0;
    EXPECT_EQ(Pass(), (Names{"a"}));
    a->GiveMeIdling(false);
    a->GiveMeIdling(true);
    // Only 0.1 s after the last call, well within the period of 1 s, yet the client is due because
    // registering again starts afresh.
    sFakeNow = 1100000.0;
    EXPECT_EQ(Pass(), (Names{"a"}));
}

TEST_F(ZKIdlingCenterTest, StaticClientLeavesTheCentreAloneWhenDestroyed) {
    class StaticClient : public ZKIdlingClient {
    public:
        StaticClient() : ZKIdlingClient("static client", true) {}
        void DoIdling() override {}
    };
    // Destroyed in storage that stays ours, so the centre can be asked about the address after.
    alignas(StaticClient) unsigned char storage[sizeof(StaticClient)];
    auto* client = new (storage) StaticClient();
    client->GiveMeIdling(true);
    ZKIdlingClient* address = client;
    // The list still holds the address after this, so no pass may run until RemoveClient has taken
    // it out.
    client->~StaticClient();
    EXPECT_TRUE(ZKIdlingCenter::sShared.IsClient(address));
    ZKIdlingCenter::sShared.RemoveClient(address);
    EXPECT_FALSE(ZKIdlingCenter::sShared.IsClient(address));
}

}  // namespace
