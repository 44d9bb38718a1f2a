// The rubrics' manager over windows that record what they are asked.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/rubrics/CRubrics.h"

namespace {

// A window of rubrics that shows one of its numbers at a time.
class FakeWindow : public CRubricWindowPort {
public:
    FakeWindow(std::vector<int> numbers, bool visible, int current)
        : fNumbers(std::move(numbers)), fCurrent(current), fVisible(visible) {}

    bool IsRubricVisible(int number) const override {
        return fVisible && number != 0 && fCurrent == number;
    }
    void SetRubricVisible(int number, bool show) override {
        if (number == 0 || !Holds(number)) return;
        if (show) fCurrent = number;
        fVisible = show;
    }
    void HoldVisibility() override {
        ++holds;
        fHeld = fVisible;
        fVisible = false;
    }
    void RestoreVisibility() override {
        ++restores;
        fVisible = fHeld;
        fHeld = false;
    }
    bool Visible() const { return fVisible; }
    int Current() const { return fCurrent; }
    void Close() { fVisible = false; }

    int holds = 0;
    int restores = 0;

private:
    bool Holds(int number) const {
        for (int held : fNumbers)
            if (held == number) return true;
        return false;
    }

    std::vector<int> fNumbers;
    int fCurrent;
    bool fVisible;
    bool fHeld = false;
};

class FakeRubric : public CRubricRefreshPort {
public:
    explicit FakeRubric(std::vector<std::string>* log, std::string name, ZKTreeSel model = {})
        : fLog(log), fName(std::move(name)), fModel(model) {}
    void NotifyForceRefresh() override { fLog->push_back(fName); }
    ZKTreeSel GetCurrentShapeModel() const override { return fModel; }

private:
    std::vector<std::string>* fLog;
    std::string fName;
    ZKTreeSel fModel;
};

// The two windows as the application builds them: the player alone, then the other three
// showing the libraries.
class RubricsTest : public ::testing::Test {
protected:
    void SetUp() override {
        rubrics.AddRubricWindow(&player);
        rubrics.AddRubricWindow(&others);
    }

    CRubrics rubrics;
    FakeWindow player{{CRubrics::kPlayer}, true, CRubrics::kPlayer};
    FakeWindow others{{CRubrics::kInspector, CRubrics::kNavigation, CRubrics::kLibraries},
                      true,
                      CRubrics::kLibraries};
};

TEST_F(RubricsTest, VisibilityByNumber) {
    EXPECT_TRUE(rubrics.IsVisible(CRubrics::kPlayer));
    EXPECT_FALSE(rubrics.IsVisible(CRubrics::kInspector));
    EXPECT_FALSE(rubrics.IsVisible(CRubrics::kNavigation));
    EXPECT_TRUE(rubrics.IsVisible(CRubrics::kLibraries));

    // Toggling the inspector switches the second window to it, then hides the window.
    rubrics.ToggleVisible(CRubrics::kInspector);
    EXPECT_TRUE(others.Visible());
    EXPECT_EQ(others.Current(), CRubrics::kInspector);
    EXPECT_FALSE(rubrics.IsVisible(CRubrics::kLibraries));
    rubrics.ToggleVisible(CRubrics::kInspector);
    EXPECT_FALSE(others.Visible());
    EXPECT_TRUE(player.Visible());

    // Hiding a rubric that a window does not show hides that window all the same.
    rubrics.SetVisible(CRubrics::kLibraries, true);
    rubrics.SetVisible(CRubrics::kNavigation, false);
    EXPECT_FALSE(others.Visible());

    // Numbers no window holds change nothing.
    rubrics.SetVisible(0, true);
    rubrics.SetVisible(9999, true);
    EXPECT_FALSE(others.Visible());
    EXPECT_TRUE(player.Visible());
}

TEST_F(RubricsTest, NestedHoldsTouchTheWindowsOnlyAtTheEnds) {
    others.Close();
    EXPECT_EQ(rubrics.HoldVisibility(), 1);
    EXPECT_EQ(rubrics.HoldVisibility(), 2);
    EXPECT_EQ(player.holds, 1);
    EXPECT_FALSE(player.Visible());

    // While held: nothing shows, nothing is answered visible.
    rubrics.SetVisible(CRubrics::kInspector, true);
    rubrics.ToggleVisible(CRubrics::kPlayer);
    EXPECT_FALSE(rubrics.IsVisible(CRubrics::kPlayer));
    EXPECT_FALSE(others.Visible());

    rubrics.RestoreVisibility();
    EXPECT_FALSE(player.Visible());
    EXPECT_EQ(player.restores, 0);
    rubrics.RestoreVisibility();
    EXPECT_TRUE(player.Visible());
    // Closed before the hold: still closed.
    EXPECT_FALSE(others.Visible());
    EXPECT_EQ(rubrics.GetHoldCount(), 0);

    rubrics.RestoreVisibility();
    EXPECT_EQ(player.restores, 1);
    EXPECT_EQ(rubrics.GetHoldCount(), 0);
    EXPECT_EQ(rubrics.HoldVisibility(), 1);
}

TEST_F(RubricsTest, RefreshRequestsReachTheRubricsThatExist) {
    std::vector<std::string> log;
    // Without rubrics: nothing, and the null selection.
    rubrics.NotifyRefreshPlayer();
    rubrics.NotifyRefreshInspector();
    rubrics.NotifyRefreshLibraries();
    EXPECT_EQ(rubrics.GetCurrentShapeModel().TreeSelID(), kZKNullTreeSel.TreeSelID());

    FakeRubric inspector(&log, "inspector");
    FakeRubric navigation(&log, "navigation");
    rubrics.SetRubrics(nullptr, &inspector, &navigation, nullptr);
    rubrics.NotifyRefreshPlayer();
    rubrics.NotifyRefreshLibraries();
    rubrics.NotifyRefreshInspector();
    EXPECT_EQ(log, (std::vector<std::string>{"inspector", "navigation"}));

    FakeRubric player(&log, "player");
    FakeRubric libraries(&log, "libraries");
    rubrics.SetRubrics(&player, nullptr, nullptr, &libraries);
    log.clear();
    rubrics.NotifyRefreshInspector();
    rubrics.NotifyRefreshPlayer();
    rubrics.NotifyRefreshLibraries();
    EXPECT_EQ(log, (std::vector<std::string>{"player", "libraries"}));
}

}  // namespace
