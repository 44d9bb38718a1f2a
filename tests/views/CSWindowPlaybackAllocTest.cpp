// The score window's playback ticks allocate nothing: the idle work of a nine-box window (the
// window's and every renderer's) while the player plays, off the desktop, after a warm-up tick.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "sound/player/WKSoundPlayer.h"
#include "tests/engine/CommandScore.h"
#include "tests/sound/AllocationCounter.h"
#include "tests/views/ViewsTestSupport.h"
#include "views/score/CSWindow.h"

namespace {

class ScoreWindowPlayback : public CommandScore {
protected:
    void TearDown() override {
        window.reset();
        CommandScore::TearDown();
    }
    std::unique_ptr<CSWindow> window;
};

TEST_F(ScoreWindowPlayback, HundredTicksOfNineBoxesAllocateNothing) {
    window = std::make_unique<CSWindow>(score, nullptr);
    window->ApplyUserSettingsToWindow(BoxSettings(std::vector<double>(9, 1.0 / 9)));
    window->setSize(1200, 900);
    ASSERT_EQ(window->GetWindBoxCount(), 9);
    WKSoundPlayer* player = window->GetPlayer();
    ASSERT_NE(player, nullptr);
    player->SetUserPlay(true);
    // The start costs a full redraw and the first cursors: both before counting.
    window->idlingCallback();
    window->idlingCallback();
    const unsigned int cursors = window->GetCursorUpdateCount();
    const unsigned int redraws = window->GetFullRedrawCount();
    uint64_t calls = 0;
    {
        AllocationCounter counter;
        for (int i = 0; i < 100; ++i) window->idlingCallback();
        calls = counter.Count();
    }
    EXPECT_EQ(calls, 0u);
    EXPECT_EQ(window->GetCursorUpdateCount(), cursors + 100);
    EXPECT_EQ(window->GetFullRedrawCount(), redraws);
    player->SetUserPlay(false);
}

}  // namespace
