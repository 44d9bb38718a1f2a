/*
 * Checks that a loop calls its function, with its data pointer, only while it is started. The loop
 * gets its timer from a back end installed for the whole class; the one here fires timers only
 * when a test asks, so nothing waits for real time. A timer is listed with the back end for as
 * long as it lives, which shows whether the loop has made or dropped one.
 */
#include "kernel/threads/ZKIdlingLoop.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// A back end whose timers the test fires by hand, as the application's timer would.
class ManualBackEnd : public ZKIdlingLoopBackEnd {
public:
    class Timer : public ZKIdlingLoopTimer {
    public:
        Timer(ManualBackEnd* owner, ZKIdlingLoop* loop, unsigned int periodMs)
            : fOwner(owner), fLoop(loop), fPeriodMs(periodMs) {
            fOwner->fTimers.push_back(this);
        }
        // The list only borrows its timers: whoever receives one from StartTimer owns it, and
        // destroying it takes it off the list.
        ~Timer() override { std::erase(fOwner->fTimers, this); }

        ManualBackEnd* fOwner;
        ZKIdlingLoop* fLoop;
        unsigned int fPeriodMs;
    };

    std::unique_ptr<ZKIdlingLoopTimer> StartTimer(ZKIdlingLoop& loop,
                                                  unsigned int periodMs) override {
        if (fRefuse) return nullptr;
        return std::make_unique<Timer>(this, &loop, periodMs);
    }

    void FireAll() {
        // Walks a copy, because a callback that stopped its loop would destroy a timer and change
        // fTimers during the walk.
        for (Timer* timer : std::vector<Timer*>(fTimers)) timer->fLoop->Fire();
    }

    bool fRefuse = false;
    std::vector<Timer*> fTimers;
};

class ZKIdlingLoopTest : public ::testing::Test {
protected:
    void SetUp() override { ZKIdlingLoop::SetBackEnd(&fBackEnd); }
    void TearDown() override { ZKIdlingLoop::SetBackEnd(nullptr); }

    static void Count(void* data) { ++*static_cast<int*>(data); }

    ManualBackEnd fBackEnd;
};

TEST_F(ZKIdlingLoopTest, FiresItsCallbackOnlyWhileStarted) {
    int count = 0;
    ZKIdlingLoop loop(&Count, &count, 40);
    EXPECT_FALSE(loop.IsRunning());
    EXPECT_TRUE(fBackEnd.fTimers.empty());

    EXPECT_TRUE(loop.Start());
    ASSERT_EQ(fBackEnd.fTimers.size(), 1u);
    EXPECT_EQ(fBackEnd.fTimers[0]->fPeriodMs, 40u);
    fBackEnd.FireAll();
    fBackEnd.FireAll();
    EXPECT_EQ(count, 2);

    loop.Stop();
    EXPECT_FALSE(loop.IsRunning());
    EXPECT_TRUE(fBackEnd.fTimers.empty());
    fBackEnd.FireAll();
    EXPECT_EQ(count, 2);
}

TEST_F(ZKIdlingLoopTest, StartingTwiceMakesOneTimer) {
    int count = 0;
    ZKIdlingLoop loop(&Count, &count, 10);
    EXPECT_TRUE(loop.Start());
    // Succeeds as the first call did, but keeps the running timer; a second one would double the
    // count below.
    EXPECT_TRUE(loop.Start());
    EXPECT_EQ(fBackEnd.fTimers.size(), 1u);
    fBackEnd.FireAll();
    EXPECT_EQ(count, 1);
}

TEST_F(ZKIdlingLoopTest, DestroyingARunningLoopStopsItsTimer) {
    int count = 0;
    {
        ZKIdlingLoop loop(&Count, &count, 10);
        ASSERT_TRUE(loop.Start());
    }
    EXPECT_TRUE(fBackEnd.fTimers.empty());
}

TEST_F(ZKIdlingLoopTest, StartFailsWithoutATimer) {
    int count = 0;
    ZKIdlingLoop loop(&Count, &count, 10);
    fBackEnd.fRefuse = true;
    EXPECT_FALSE(loop.Start());
    EXPECT_FALSE(loop.IsRunning());
    ZKIdlingLoop::SetBackEnd(nullptr);
    // The refusal is lifted, so this second failure comes from having no back end at all.
    fBackEnd.fRefuse = false;
    EXPECT_FALSE(loop.Start());
    EXPECT_TRUE(fBackEnd.fTimers.empty());
}

}  // namespace
