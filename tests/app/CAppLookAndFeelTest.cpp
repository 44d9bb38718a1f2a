// The application's two looks: fonts, scroll bars, and the small look's toggle buttons and group
// outlines by their pixels.
#include "app/CAppLookAndFeel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "GuiTestSupport.h"
#include "widgets/controls/JCPushButton.h"

namespace {

class AppLookAndFeel : public testing::Test {
protected:
    void SetUp() override {
        juce::LookAndFeel::setDefaultLookAndFeel(&CAppLookAndFeelGetDefault());
    }
    void TearDown() override { juce::LookAndFeel::setDefaultLookAndFeel(nullptr); }
};

// A panel with a text editor and a scrolling area at the first level and the same again two
// levels down.
struct Panel {
    juce::Component root;
    juce::TextEditor editor;
    juce::Viewport viewport;
    juce::Component middle;
    juce::Component inner;
    juce::TextEditor nestedEditor;
    juce::Viewport nestedViewport;
    juce::Label label;
    JCPushButton button{"Play", 0};
    JCPushButton nestedButton{"Stop", 0};

    Panel() {
        for (JCPushButton* b : {&button, &nestedButton}) b->setZuttonTextFont(juce::Font(22.0f));
        for (juce::TextEditor* e : {&editor, &nestedEditor}) {
            e->setFont(juce::Font(22.0f));
            e->setText("some text");
        }
        root.addAndMakeVisible(editor);
        root.addAndMakeVisible(viewport);
        root.addAndMakeVisible(middle);
        root.addAndMakeVisible(label);
        root.addAndMakeVisible(button);
        inner.addAndMakeVisible(nestedButton);
        middle.addAndMakeVisible(inner);
        inner.addAndMakeVisible(nestedEditor);
        inner.addAndMakeVisible(nestedViewport);
    }
};

TEST_F(AppLookAndFeel, JuceDefaultFontIsTheGraphicsLibrarysSansSerif) {
    const juce::Font font(14.0f);
    ASSERT_NE(font.getTypefacePtr(), nullptr);
    EXPECT_EQ(font.getTypefacePtr()->getName(), "DejaVu Sans");
    // The default font and the small one, 1 point smaller, of the same family.
    EXPECT_EQ(kCAppLookAndFeelFontSmall().getHeight(),
              kCAppLookAndFeelFontDefault().getHeight() - 1.0f);
    EXPECT_EQ(kCAppLookAndFeelFontDefault().getTypefacePtr()->getName(), "DejaVu Sans");
    EXPECT_EQ(&kCAppLookAndFeelFontSmall(), &kCAppLookAndFeelFontSmall());
}

TEST_F(AppLookAndFeel, ScrollBarsAndFontsOfTheTwoLooks) {
    CAppLookAndFeel& look = CAppLookAndFeelGetDefault();
    CAppLookAndFeelSmall& small = CAppLookAndFeelGetSmall();
    EXPECT_TRUE(look.areScrollbarButtonsVisible());
    EXPECT_EQ(look.getDefaultScrollbarWidth(), 18);
    EXPECT_EQ(kCAppLookAndFeelScrollbarThickness, 18);
    EXPECT_FALSE(small.areScrollbarButtonsVisible());
    EXPECT_EQ(small.getDefaultScrollbarWidth(), 12);

    juce::TextButton button("OK");
    juce::Label label;
    juce::ComboBox combo;
    const float smallHeight = kCAppLookAndFeelFontSmall().getHeight();
    EXPECT_EQ(small.getTextButtonFont(button, 20).getHeight(), smallHeight);
    EXPECT_EQ(small.getLabelFont(label).getHeight(), smallHeight);
    EXPECT_EQ(small.getComboBoxFont(combo).getHeight(), smallHeight);
    EXPECT_EQ(small.getPopupMenuFont().getHeight(), smallHeight);

    // A scrolling area takes its thickness from its look.
    juce::Viewport viewport;
    EXPECT_EQ(viewport.getScrollBarThickness(), 18);
    CAppLookAndFeelSetup(&viewport, kCAppLookAndFeelSmall);
    EXPECT_EQ(&viewport.getLookAndFeel(), &small);
    EXPECT_EQ(viewport.getScrollBarThickness(), 12);
    CAppLookAndFeelSetup(&viewport, 7);
    EXPECT_EQ(&viewport.getLookAndFeel(), &look);
    viewport.setLookAndFeel(nullptr);
}

TEST_F(AppLookAndFeel, TheSmallKindReachesNestedEditorsButtonsAndScrollingAreas) {
    struct Case {
        CAppLookAndFeelKind kind;
        bool recursive;
        float fontHeight, nestedFontHeight;  // of the text editors and push buttons
        int viewportThickness, nestedViewportThickness;
    };
    const float smallH = kCAppLookAndFeelFontSmall().getHeight();
    const float defaultH = kCAppLookAndFeelFontDefault().getHeight();
    const Case cases[] = {
        {kCAppLookAndFeelSmall, true, smallH, smallH, 12, 12},
        {kCAppLookAndFeelSmall, false, smallH, 22.0f, 12, 18},
        // The default kind gives the default font and leaves scroll bars as they are.
        {kCAppLookAndFeelDefault, true, defaultH, defaultH, 18, 18},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << (c.recursive ? " recursive" : ""));
        Panel panel;
        CAppLookAndFeelSetupAllChildren(&panel.root, c.kind, c.recursive);
        EXPECT_EQ(panel.editor.getFont().getHeight(), c.fontHeight);
        EXPECT_EQ(panel.nestedEditor.getFont().getHeight(), c.nestedFontHeight);
        EXPECT_EQ(panel.button.getZuttonTextFont().getHeight(), c.fontHeight);
        EXPECT_EQ(panel.nestedButton.getZuttonTextFont().getHeight(), c.nestedFontHeight);
        EXPECT_EQ(panel.viewport.getScrollBarThickness(), c.viewportThickness);
        EXPECT_EQ(panel.nestedViewport.getScrollBarThickness(), c.nestedViewportThickness);
        // The text already there takes the font too, not only what is typed next: it is as
        // high as the same text written in that font.
        juce::TextEditor reference;
        reference.setFont(juce::Font(c.fontHeight));
        reference.setText("some text");
        for (juce::TextEditor* e : {&panel.editor, &reference}) e->setSize(200, 40);
        EXPECT_EQ(panel.editor.getTextHeight(), reference.getTextHeight());
    }
}

// The columns and rows where the picture differs from the background colour.
juce::Rectangle<int> InkBounds(const juce::Image& image, juce::Colour background, int x0, int x1) {
    int left = image.getWidth(), right = -1, top = image.getHeight(), bottom = -1;
    for (int y = 0; y < image.getHeight(); ++y) {
        for (int x = x0; x < x1; ++x) {
            if (PixelAt(image, x, y) != background) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    return right < 0 ? juce::Rectangle<int>()
                     : juce::Rectangle<int>(left, top, right - left + 1, bottom - top + 1);
}

// A component that paints a solid background and then the button on it.
class OnBackground : public juce::Component {
public:
    explicit OnBackground(juce::Component& child) {
        addAndMakeVisible(child);
        setSize(child.getWidth(), child.getHeight());
    }
    void paint(juce::Graphics& g) override { g.fillAll(juce::Colours::white); }
};

TEST_F(AppLookAndFeel, SmallToggleButtonsDrawABoxOfAtMost16AndAHalfPixels) {
    CAppLookAndFeelSmall& small = CAppLookAndFeelGetSmall();
    const float side = std::min(kCAppLookAndFeelFontSmall().getHeight(), 15.0f) * 1.1f;
    ASSERT_LE(side, 16.5f);
    for (const int height : {20, 48}) {
        SCOPED_TRACE(height);
        juce::ToggleButton button;
        button.setLookAndFeel(&small);
        button.setToggleState(true, juce::dontSendNotification);
        button.setBounds(0, 0, 160, height);
        OnBackground back(button);

        button.setButtonText("");
        const juce::Image box = Snapshot(back);
        const juce::Rectangle<int> ink = InkBounds(box, juce::Colours::white, 0, 160);
        // The box from x = 4, centred vertically, never taller or wider than its side.
        EXPECT_GE(ink.getX(), 3);
        EXPECT_LE(ink.getRight(), 4 + static_cast<int>(std::ceil(side)) + 1);
        EXPECT_LE(ink.getHeight(), static_cast<int>(std::ceil(side)) + 2);
        EXPECT_LE(std::abs(ink.getCentreY() - height / 2), 1);

        button.setButtonText("Loop the sound");
        const juce::Image withText = Snapshot(back);
        SaveScreenshot(withText, "app_small_toggle_" + std::to_string(height));
        // The text only right of the box, from (int) side + 5, in the small font's height.
        int leftmost = 160;
        int textTop = height, textBottom = -1;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < 160; ++x) {
                if (PixelAt(withText, x, y) != PixelAt(box, x, y)) {
                    leftmost = std::min(leftmost, x);
                    textTop = std::min(textTop, y);
                    textBottom = std::max(textBottom, y);
                }
            }
        }
        EXPECT_GE(leftmost, static_cast<int>(side) + 5);
        EXPECT_LE(leftmost, static_cast<int>(side) + 8);
        EXPECT_LE(textBottom - textTop + 1,
                  static_cast<int>(std::ceil(kCAppLookAndFeelFontSmall().getHeight())));

        // Disabled, the text is drawn at half opacity: lighter than enabled.
        button.setEnabled(false);
        const juce::Image disabled = Snapshot(back);
        float darkest = 1.0f, darkestDisabled = 1.0f;
        for (int y = 0; y < height; ++y) {
            for (int x = static_cast<int>(side) + 5; x < 160; ++x) {
                darkest = std::min(darkest, PixelAt(withText, x, y).getBrightness());
                darkestDisabled =
                    std::min(darkestDisabled, PixelAt(disabled, x, y).getBrightness());
            }
        }
        EXPECT_GT(darkestDisabled, darkest + 0.2f);
        button.setLookAndFeel(nullptr);
    }
}

TEST_F(AppLookAndFeel, SmallGroupOutlinesPlaceTheTitleInTheSmallFont) {
    CAppLookAndFeelSmall& small = CAppLookAndFeelGetSmall();
    juce::GroupComponent group("group", "Channels");
    group.setLookAndFeel(&small);
    group.setColour(juce::GroupComponent::outlineColourId, juce::Colours::black);
    group.setColour(juce::GroupComponent::textColourId, juce::Colours::red);
    group.setBounds(0, 0, 200, 100);
    OnBackground back(group);
    const juce::Image image = Snapshot(back);
    SaveScreenshot(image, "app_small_group");

    const juce::Font& font = kCAppLookAndFeelFontSmall();
    const int top = juce::roundToInt(font.getAscent() - 3.0f);
    // The top edge right of the title, 2 pixels thick, around the small font's ascent − 3.
    bool edge = false;
    for (int y = top - 1; y <= top + 1; ++y) {
        edge = edge || PixelAt(image, 150, y).getBrightness() < 0.3f;
    }
    EXPECT_TRUE(edge);
    // The title's red text lies inside a box as high as the small font, left-placed after the
    // corner and the gap.
    int redTop = 100, redBottom = -1, redLeft = 200;
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 200; ++x) {
            const juce::Colour c = PixelAt(image, x, y);
            if (c.getRed() > 150 && c.getGreen() < 120 && c.getBlue() < 120) {
                redTop = std::min(redTop, y);
                redBottom = std::max(redBottom, y);
                redLeft = std::min(redLeft, x);
            }
        }
    }
    ASSERT_GE(redBottom, 0);
    EXPECT_LT(redBottom, static_cast<int>(std::ceil(font.getHeight())));
    EXPECT_GE(redLeft, 3 + 5 + 4);
    // The line leaves a gap for the title.
    const int titleMiddle = redLeft + 10;
    EXPECT_GT(PixelAt(image, titleMiddle, top).getBrightness(), 0.3f);

    // Disabled, outline and title at half alpha.
    group.setEnabled(false);
    const juce::Image disabled = Snapshot(back);
    EXPECT_GT(PixelAt(disabled, 150, top).getBrightness(),
              PixelAt(image, 150, top).getBrightness());
    group.setLookAndFeel(nullptr);
}

// The columns of the picture holding dark pixels (text), between x0 and x1, rows y0 to y1.
std::vector<bool> DarkColumns(const juce::Image& image, int x0, int x1, int y0, int y1) {
    std::vector<bool> dark(static_cast<size_t>(image.getWidth()), false);
    for (int x = x0; x < x1; ++x)
        for (int y = y0; y < y1; ++y)
            if (PixelAt(image, x, y).getBrightness() < 0.5f) dark[static_cast<size_t>(x)] = true;
    return dark;
}

// A menu item's shortcut ends as far in from the item's right edge as its text starts from the
// left one, and the item is wider by that margin: text and shortcut keep apart.
TEST_F(AppLookAndFeel, MenuShortcutsStandAsFarFromTheRightEdgeAsTheTextFromTheLeft) {
    CAppLookAndFeel& look = CAppLookAndFeelGetDefault();
    for (CAppLookAndFeel* each :
         {&look, static_cast<CAppLookAndFeel*>(&CAppLookAndFeelGetSmall())}) {
        int width = 0;
        int height = 0;
        each->getIdealPopupMenuItemSize("Close Window   Ctrl+W", false, 0, width, height);
        ASSERT_GT(height, 10);
        juce::Image image(juce::Image::RGB, width, height, true);
        {
            juce::Graphics g(image);
            g.fillAll(juce::Colours::white);
            each->drawPopupMenuItem(g, image.getBounds(), false, true, false, false, false,
                                    "Close Window", "Ctrl+W", nullptr, nullptr);
        }
        SaveScreenshot(image, each == &look ? "app_menu_item" : "app_menu_item_small");
        const std::vector<bool> dark = DarkColumns(image, 0, width, 0, height);
        const auto first = std::find(dark.begin(), dark.end(), true);
        const auto last = std::find(dark.rbegin(), dark.rend(), true);
        ASSERT_NE(first, dark.end());
        const int left = static_cast<int>(first - dark.begin());
        const int right = static_cast<int>(last - dark.rbegin());
        EXPECT_EQ(left, CAppLookAndFeel::PopupMenuItemTextInset(height) + 1);
        EXPECT_NEAR(right, left, 2) << "the shortcut's margin is the text's";
        // The widest run of empty columns between them: the gap between text and shortcut.
        int gap = 0;
        int run = 0;
        for (int x = left; x < width - right; ++x) {
            run = dark[static_cast<size_t>(x)] ? 0 : run + 1;
            gap = std::max(gap, run);
        }
        EXPECT_GE(gap, juce::roundToInt(each->getPopupMenuFont().getStringWidthFloat("  ")));
    }
}

// A pop-up menu as it shows on the display: each row's shortcut clear of the right edge by as
// much as the text is of the left one.
TEST_F(AppLookAndFeel, APopUpMenuOnTheDisplayKeepsItsShortcutsOffItsRightEdge) {
    juce::Array<juce::Component*> before;
    for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
        before.add(juce::Desktop::getInstance().getComponent(i));
    juce::PopupMenu menu;
    const struct {
        const char* text;
        const char* shortcut;
    } items[] = {{"New Score", "Ctrl+N"},
                 {"Open...", "Ctrl+O"},
                 {"Close Window", "Ctrl+W"},
                 {"Save As...", "Shift+Ctrl+S"},
                 {"Quit", "Ctrl+Q"}};
    int id = 1;
    for (const auto& row : items) {
        juce::PopupMenu::Item item(row.text);
        item.itemID = id++;
        item.shortcutKeyDescription = row.shortcut;
        menu.addItem(item);
    }
    menu.showMenuAsync(juce::PopupMenu::Options().withTargetScreenArea({200, 150, 1, 1}));
    juce::Component* window = nullptr;
    ASSERT_TRUE(WaitUntil("the menu to show", [&] {
        for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i) {
            juce::Component* each = juce::Desktop::getInstance().getComponent(i);
            if (!before.contains(each) && each->isShowing()) window = each;
        }
        return window != nullptr;
    }));
    const juce::Image image = Snapshot(*window);
    SaveScreenshot(image, "app_popup_menu");
    juce::Component::SafePointer<juce::Component> shown(window);
    juce::PopupMenu::dismissAllActiveMenus();
    ASSERT_TRUE(WaitUntil("the menu to go", [&shown] { return shown == nullptr; }));

    // The menu's outline aside, rows of items down the picture.
    constexpr int kOutline = 2;
    const int w = image.getWidth();
    const std::vector<bool> dark =
        DarkColumns(image, kOutline, w - kOutline, kOutline, image.getHeight() - kOutline);
    const auto first = std::find(dark.begin(), dark.end(), true);
    const auto last = std::find(dark.rbegin(), dark.rend(), true);
    ASSERT_NE(first, dark.end());
    const int left = static_cast<int>(first - dark.begin());
    const int right = static_cast<int>(last - dark.rbegin());
    EXPECT_NEAR(right, left, 2) << "text " << left << " from the left edge, shortcuts " << right
                                << " from the right one";
    EXPECT_GE(right, 12);
}

}  // namespace
