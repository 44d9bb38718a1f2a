/*
 * Drives a ruler bar with synthetic mouse events and checks the messages it sends, the selection
 * it keeps and the pixels it draws. The fixture completes the bar in a window, gives it a map
 * range of 0 to 1000 and attaches a recorder; the tests then press, drag and release along the bar
 * and compare what was heard. The modifier keys at the press pick the gesture. The last test
 * compares two bars with the renderer byte for byte, then looks for the selection's band in a
 * picture of the whole window.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "GuiTestSupport.h"
#include "NativeDrawingProbe.h"
#include "graphics/rulebar/ZGRulebarRender.h"
#include "widgets/rulebar/JCRulebar.h"

namespace {

using juce::ModifierKeys;

constexpr unsigned kRBST = JCRulebar::kMessagePlayStart;
constexpr unsigned kRBSC = JCRulebar::kMessageScrub;
constexpr unsigned kRBSL = JCRulebar::kMessageSelection;

// One message, with the bar's mouse position in map units at the time it came. The doubles are
// compared exactly, which works because the expected positions are whole numbers.
struct Heard {
    unsigned message;
    double value;
    double mouseMap;
    bool operator==(const Heard&) const = default;
};

// Lets gtest print a failed comparison readably; it must stay in Heard's namespace to be found.
// The message number is four characters packed highest byte first.
std::ostream& operator<<(std::ostream& out, const Heard& h) {
    const char code[5] = {static_cast<char>(h.message >> 24), static_cast<char>(h.message >> 16),
                          static_cast<char>(h.message >> 8), static_cast<char>(h.message), 0};
    return out << code << " " << h.value << " @" << h.mouseMap;
}

class Recorder : public JCRulebar::Listener {
public:
    void rulebarChanged(JCRulebar* bar, const JCRulebar::MessArgs* args) override {
        heard.push_back({args->message, args->value, bar->GetMouseMapPosition()});
    }
    std::vector<Heard> heard;
};

// A window that is never on the screen, holding the bar with its view completed.
class RulebarTest : public ::testing::Test {
protected:
    // Can be called again within a test, each time replacing the bar. The recorder is attached
    // last, so it hears nothing of the setup.
    void Make(int width, int height) {
        bar = std::make_unique<JCRulebar>();
        bar->setBounds(0, 0, width, height);
        window.addAndMakeVisible(*bar);
        ASSERT_TRUE(bar->completeCreationIfNeeded());
        bar->SetMapRange(0, 1000, false);
        bar->listeners.add(&recorder);
    }
    void TearDown() override { window.removeAllChildren(); }

    // A horizontal bar 1000 pixels long over the map range 0..1000: pixel x is map x.
    void Press(int kind, int at, int keys) {
        // Each event carries the left button, the release included. The 5 only places the point
        // within the bar's thickness.
        const ModifierKeys mods(keys | ModifierKeys::leftButtonModifier);
        const juce::Point<int> point = bar->IsVertical() ? juce::Point<int>(5, at)
                                                         : juce::Point<int>(at, 5);
        DeliverMouse(*bar, kind, point, mods);
    }
    std::vector<double> Selection() const {
        double b = -1, e = -1;
        const bool has = bar->GetMapSelection(&b, &e);
        return has ? std::vector<double>{b, e} : std::vector<double>{};
    }

    juce::TopLevelWindow window{"rulebars", false};
    std::unique_ptr<JCRulebar> bar;
    Recorder recorder;
};

constexpr int kNone = 0;
constexpr int kShift = ModifierKeys::shiftModifier;
constexpr int kAlt = ModifierKeys::altModifier;
constexpr int kCmd = ModifierKeys::commandModifier;

struct Step {
    int kind;  // 4 down, 5 drag, 6 up
    int at;
};

// The keys are held for all the steps. The messages must match in number and order, so an extra
// one fails the case just as a missing one does.
struct GestureCase {
    const char* what;
    bool live;
    std::vector<double> before;  // the selection before; empty for none
    int keys;
    std::vector<Step> steps;
    std::vector<Heard> heard;
    std::vector<double> after;
};

// In gestures that change the selection, live notification adds a message for each step that moved
// something, and the release sends its own either way. Dragging to where the mouse already is adds
// none: 100, 100, 150, 150, 200 gives messages at 150 and 200, then 200 again for the release.
TEST_F(RulebarTest, Gestures) {
    // Shift moves the closer end: at 140 the begin is 40 away and the end 60, so the begin moves;
    // at 150 both are 50 away and the end wins. Alt keeps the width: a press at 500 centres
    // 100..200 to 450..550, and 20 pixels more make 470..570. From a press at 150, the drag to 130
    // takes 20 off both ends, giving 80..180.
    const GestureCase cases[] = {
        {"define, live notify off: one message at the release",
         false, {}, kNone,
         {{4, 100}, {5, 100}, {5, 150}, {5, 150}, {5, 200}, {6, 200}},
         {{kRBSL, 0, 200}},
         {100, 200}},
        {"define, live notify on: one more for every step that moved",
         true, {}, kNone,
         {{4, 100}, {5, 100}, {5, 150}, {5, 150}, {5, 200}, {6, 200}},
         {{kRBSL, 0, 150}, {kRBSL, 0, 200}, {kRBSL, 0, 200}},
         {100, 200}},
        {"a click without movement clears the selection",
         false, {100, 200}, kNone,
         {{4, 300}, {6, 300}},
         {{kRBSL, 0, 300}},
         {}},
        {"shift near the end moves the end",
         false, {100, 200}, kShift,
         {{4, 190}, {5, 260}, {6, 260}},
         {{kRBSL, 0, 260}},
         {100, 260}},
        {"shift at the middle (a tie) moves the end",
         true, {100, 200}, kShift,
         {{4, 150}, {6, 150}},
         {{kRBSL, 0, 150}, {kRBSL, 0, 150}},
         {100, 150}},
        {"shift nearer the begin moves the begin",
         false, {100, 200}, kShift,
         {{4, 140}, {5, 60}, {6, 60}},
         {{kRBSL, 0, 60}},
         {60, 200}},
        {"shift without a selection defines one",
         false, {}, kShift,
         {{4, 300}, {5, 350}, {6, 350}},
         {{kRBSL, 0, 350}},
         {300, 350}},
        {"alt outside the selection recentres it, then follows the mouse",
         true, {100, 200}, kAlt,
         {{4, 500}, {5, 520}, {6, 520}},
         {{kRBSL, 0, 500}, {kRBSL, 0, 520}, {kRBSL, 0, 520}},
         {470, 570}},
        {"alt inside the selection drags it",
         false, {100, 200}, kAlt,
         {{4, 150}, {5, 130}, {6, 130}},
         {{kRBSL, 0, 130}},
         {80, 180}},
        {"alt without a selection does nothing",
         false, {}, kAlt,
         {{4, 150}, {5, 130}, {6, 130}},
         {},
         {}},
        {"command starts playing at the press",
         false, {100, 200}, kCmd,
         {{4, 420}, {5, 430}, {6, 430}},
         {{kRBST, 0, 420}},
         {100, 200}},
        {"command and alt scrub while pressed",
         false, {}, kCmd | kAlt,
         {{4, 300}, {5, 310}, {5, 310}, {5, 330}, {6, 330}},
         {{kRBSC, 1, 300}, {kRBSC, 1, 310}, {kRBSC, 1, 330}, {kRBSC, 0, 330}},
         {}},
        {"command with shift is another set: define",
         false, {}, kCmd | kShift,
         {{4, 10}, {5, 20}, {6, 20}},
         {{kRBSL, 0, 20}},
         {10, 20}},
    };
    for (const GestureCase& c : cases) {
        Make(1000, 20);
        ASSERT_FALSE(bar->IsVertical());
        bar->SetLiveSelectionNotify(c.live);
        if (!c.before.empty()) bar->SetMapSelection(c.before[0], c.before[1], false);
        for (const Step& s : c.steps) Press(s.kind, s.at, c.keys);
        EXPECT_EQ(recorder.heard, c.heard) << c.what;
        EXPECT_EQ(Selection(), c.after) << c.what;
        EXPECT_EQ(bar->GetMode(), JCRulebar::kModeNone) << c.what;
        // The recorder outlives each case's bar, so it is emptied by hand, or the next case would
        // find these messages too.
        recorder.heard.clear();
        window.removeAllChildren();
    }
}

TEST_F(RulebarTest, ModeIsChosenAtThePressAndKeptUntilTheRelease) {
    Make(1000, 20);
    bar->SetMapSelection(100, 200, false);
    // 150 lies inside 100..200, so alt starts a drag, and the 20 pixels to 170 shift both ends by
    // 20. Choosing the mode anew at each step would go wrong here, as alt is no longer held.
    Press(4, 150, kAlt);
    EXPECT_EQ(bar->GetMode(), JCRulebar::kModeDrag);
    // Keys released during the gesture change nothing.
    Press(5, 170, kNone);
    EXPECT_EQ(bar->GetMode(), JCRulebar::kModeDrag);
    Press(6, 170, kNone);
    EXPECT_EQ(bar->GetMode(), JCRulebar::kModeNone);
    EXPECT_EQ(Selection(), (std::vector<double>{120, 220}));
}

TEST_F(RulebarTest, VerticalBarsCountFromTheBottom) {
    Make(20, 500);
    ASSERT_TRUE(bar->IsVertical());
    // 1000 map units over 500 pixels make two units per pixel, counted from the bottom edge: y 499
    // is (500 − 499) × 2 = 2. Command reports the position without touching the selection.
    const struct {
        int y;
        double map;
    } cases[] = {{499, 2}, {450, 100}, {1, 998}};
    for (const auto& c : cases) {
        Press(4, c.y, kCmd);
        Press(6, c.y, kCmd);
        ASSERT_FALSE(recorder.heard.empty());
        EXPECT_EQ(recorder.heard.back(), (Heard{kRBST, 0, c.map})) << c.y;
    }
    // A selection dragged upwards grows upwards in map units.
    Press(4, 450, kNone);
    Press(5, 400, kNone);
    Press(6, 400, kNone);
    EXPECT_EQ(Selection(), (std::vector<double>{100, 200}));
}

TEST_F(RulebarTest, DisabledSelectionIgnoresTheMouse) {
    Make(1000, 20);
    // Set before disabling, because a disabled bar ignores this call as well.
    bar->SetMapSelection(100, 200, false);
    bar->SetSelectionEnabled(false);
    for (int keys : {kNone, kShift, kAlt, kCmd, kCmd | kAlt}) {
        Press(4, 300, keys);
        Press(5, 350, keys);
        Press(6, 350, keys);
    }
    EXPECT_TRUE(recorder.heard.empty());
    EXPECT_EQ(Selection(), (std::vector<double>{100, 200}));
    bar->SetMapSelection(1, 5, false);  // ignored too
    EXPECT_EQ(Selection(), (std::vector<double>{100, 200}));
}

TEST_F(RulebarTest, RangesAndSelectionsAreOrderedAndAtLeastOneUnit) {
    Make(1000, 20);
    double b = 0, e = 0;
    // A width of 0.4 is widened to one unit from the begin, and ends given backwards are swapped.
    bar->SetMapSelection(10, 10.4, false);
    EXPECT_EQ(Selection(), (std::vector<double>{10, 11}));
    bar->SetMapSelection(30, 20, false);
    EXPECT_EQ(Selection(), (std::vector<double>{20, 30}));
    // Equal ends mean no selection; they are not widened as the pair 10 and 10.4 was.
    bar->SetMapSelection(7, 7, false);
    EXPECT_FALSE(bar->GetMapSelection(&b, &e));
    EXPECT_EQ(b, 0);
    EXPECT_EQ(e, 0);
    bar->SetMapRange(5, 5.2, false);
    bar->GetMapRange(&b, &e);
    EXPECT_EQ(b, 5);
    EXPECT_EQ(e, 6);
    bar->SetMapRange(9, 3, false);
    bar->GetMapRange(&b, &e);
    EXPECT_EQ(b, 3);
    EXPECT_EQ(e, 9);
}

TEST_F(RulebarTest, StyleChangeKeepsTheSelectionsRulerValues) {
    Make(1000, 20);
    bar->SetRulebarStyle(kZGRulebarStyle_TimeSec, false);
    bar->SetRulerSelection(1.5, 2.5, false);
    // The map values are saved because the style change rescales them. The ruler still reads 1.5
    // and 2.5, but now in milliseconds, a thousandth of the time, hence the division by 1000
    // below.
    double mapBegin = 0, mapEnd = 0, r0 = 0, r1 = 0;
    ASSERT_TRUE(bar->GetMapSelection(&mapBegin, &mapEnd));
    ASSERT_TRUE(bar->GetRulerSelection(&r0, &r1));
    EXPECT_DOUBLE_EQ(r0, 1.5);
    EXPECT_DOUBLE_EQ(r1, 2.5);

    bar->SetRulebarStyle(kZGRulebarStyle_TimeMillisec, true);
    double b = 0, e = 0;
    ASSERT_TRUE(bar->GetRulerSelection(&b, &e));
    EXPECT_DOUBLE_EQ(b, 1.5);
    EXPECT_DOUBLE_EQ(e, 2.5);
    ASSERT_TRUE(bar->GetMapSelection(&b, &e));
    EXPECT_DOUBLE_EQ(b, mapBegin / 1000.0);
    EXPECT_DOUBLE_EQ(e, mapEnd / 1000.0);
}

TEST_F(RulebarTest, AListenerDeletingTheBarStopsTheOthers) {
    Make(1000, 20);
    // Destroys the bar from inside its own notification, while its mouse handling is still
    // running; nothing on the way out may touch the bar or call its other listeners.
    struct Deleter : JCRulebar::Listener {
        std::unique_ptr<JCRulebar>* owned = nullptr;
        void rulebarChanged(JCRulebar*, const JCRulebar::MessArgs*) override { owned->reset(); }
    } deleter;
    deleter.owned = &bar;
    Recorder first;
    bar->listeners.remove(&recorder);
    // Added before the deleter, yet expected to hear nothing, which holds only if the deleter is
    // called first.
    bar->listeners.add(&first);
    bar->listeners.add(&deleter);
    // Dangles once the release has been delivered; after that only the emptied owner may be
    // examined.
    JCRulebar* raw = bar.get();
    Press(4, 10, kNone);
    // The release sends 'RBSL', whose first listener deletes the bar.
    DeliverMouse(*raw, 6, {10, 5}, ModifierKeys(ModifierKeys::leftButtonModifier));
    EXPECT_EQ(bar, nullptr);
    EXPECT_TRUE(first.heard.empty());
}

// The bar's snapshot against the renderer drawing into a bitmap of the same size.
void ExpectPixelsOfRenderer(JCRulebar& bar, bool vertical) {
    const juce::Image shot = Snapshot(bar);
    ZGBitmap bitmap(static_cast<uint32_t>(bar.getWidth()), static_cast<uint32_t>(bar.getHeight()),
                    kZGBitmapOptionZeroFill);
    double b = 0, e = 0, s0 = 0, s1 = 0;
    bar.GetMapRange(&b, &e);
    bar.GetMapSelection(&s0, &s1);
    const ZGRect rect{0, 0, static_cast<double>(bar.getWidth()),
                      static_cast<double>(bar.getHeight())};
    const auto draw = vertical ? &ZGRulebarRender::DrawVerticalRulebar
                               : &ZGRulebarRender::DrawHorizontalRulebar;
    draw(bitmap.GetContextOfBitmap(), bar.GetRulebarStyle(), rect, ZGInterval{b, e},
         ZGInterval{s0, s1}, kZGRulebarFlagNoFrame, kZGRulebarTextFontDefault,
         kZGRulebarColorsDefault);
    // No tolerance: the bar has to draw as the renderer does with exactly the flags, font and
    // colours given here.
    EXPECT_EQ(LargestByteDifference(shot, bitmap), 0) << (vertical ? "vertical" : "horizontal");
}

TEST(JCRulebarPixels, BarsDrawAsTheRendererAndShowTheSelectionWhereTheRangePutsIt) {
    juce::TopLevelWindow window("rulebars", false);
    window.setSize(640, 260);
    JCRulebar horizontal, vertical;
    horizontal.setBounds(40, 0, 600, 24);
    vertical.setBounds(0, 24, 40, 236);
    window.addAndMakeVisible(horizontal);
    window.addAndMakeVisible(vertical);
    JCNativeComponent::completeCreationOnAllChildren(&window, nullptr, false);
    ASSERT_TRUE(vertical.IsVertical());
    ASSERT_FALSE(horizontal.IsVertical());
    // The style goes first, since a later change of style would keep the ruler values and could
    // rescale a selection set in map units.
    horizontal.SetRulebarStyle(kZGRulebarStyle_TimeSec, false);
    horizontal.SetMapRange(0, 6000, false);
    horizontal.SetMapSelection(1500, 3000, false);
    vertical.SetRulebarStyle(kZGRulebarStyle_FreqHertz, false);
    vertical.SetMapRange(0, 2000, false);
    vertical.SetMapSelection(500, 1000, false);

    ExpectPixelsOfRenderer(horizontal, false);
    ExpectPixelsOfRenderer(vertical, true);

    window.setOpaque(false);  // a top-level window is opaque, but this one paints nothing itself
    const juce::Image shot = Snapshot(window);
    // On a light page, as the bars would sit in a window.
    juce::Image page(juce::Image::RGB, shot.getWidth(), shot.getHeight(), true);
    {
        // The inner scope ends the drawing before the page is saved.
        juce::Graphics g(page);
        g.fillAll(juce::Colour(236, 236, 236));
        g.drawImageAt(shot, 0, 0);
    }
    SaveScreenshot(page, "rulebars");

    // The selection's colour along the horizontal bar's lower rows: map 1500..3000 of 0..6000
    // over 600 pixels is columns 150..300 of the bar, 190..340 of the window.
    const juce::Colour band(200, 200, 200);
    // Finds the outermost columns of the band's exact colour on row 21 of the 24-pixel bar. Both
    // stay -1, and fail the checks, if there is none.
    int first = -1, last = -1;
    for (int x = 0; x < 640; ++x) {
        if (shot.getPixelAt(x, 21) == band) {
            if (first < 0) first = x;
            last = x;
        }
    }
    // The right edge, 340, is exclusive, so the last column is 339; one pixel is allowed for
    // rounding.
    EXPECT_NEAR(first, 190, 1);
    EXPECT_NEAR(last, 339, 1);
    // Along the vertical bar, counted from its bottom: map 500..1000 of 0..2000 over 236 pixels
    // is 59..118 pixels up, rows 260 − 118 .. 260 − 59 of the window.
    int top = -1, bottom = -1;
    // y grows downwards, so the first hit belongs to the upper map value, 1000, and the last to
    // 500, just above row 201.
    for (int y = 24; y < 260; ++y) {
        if (shot.getPixelAt(36, y) == band) {
            if (top < 0) top = y;
            bottom = y;
        }
    }
    EXPECT_NEAR(top, 142, 1);
    EXPECT_NEAR(bottom, 200, 1);
    window.removeAllChildren();
}

}  // namespace
