// The windows and dialogs on a short display and on a display at scale 2, each on a display of
// the case's own: every control of theirs stands inside the work area, apart from the others,
// and the ones a scrolling area holds are reached by the wheel and take a click. One case a
// process.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "app/CApplication.h"
#include "app/CCommonMenuBar.h"
#include "app/CDocWindow.h"
#include "app/CDocument.h"
#include "app/CPanelProviders.h"
#include "app/CUtilWindow.h"
#include "engine/commands/WKCommands.h"
#include "export/ZKScoxpMgr.h"
#include "export/ZKScoxpParam.h"
#include "export/ui/CSPanelScoxp.h"
#include "tests/app/AppHarness.h"
#include "tests/app/OwnDisplay.h"
#include "tests/kernel/FileTestSupport.h"
#include "views/score/CSWindow.h"
#include "widgets/dialogs/JCResponder.h"

namespace {

struct SmallScreen {
    const char* name;
    int width;
    int height;
    float scale;
};

std::ostream& operator<<(std::ostream& out, const SmallScreen& screen) {
    return out << screen.name;
}

const SmallScreen kScreens[] = {
    {"Short1024x600", 1024, 600, 1.0f},
    {"Scale2On1920x1080", 1920, 1080, 2.0f},
};

juce::Rectangle<int> WorkArea() {
    const juce::Displays::Display* display =
        juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    return display != nullptr ? display->userArea : juce::Rectangle<int>();
}

// The component's place on the screen, in the same units as the work area.
juce::Rectangle<int> OnScreen(const juce::Component& component) {
    return component.getScreenBounds();
}

void ExpectInside(const juce::Rectangle<int>& area, const juce::Component& component,
                  const std::string& what) {
    EXPECT_TRUE(area.contains(OnScreen(component)))
        << what << " at " << OnScreen(component).toString() << " outside " << area.toString();
}

void ExpectApart(const std::vector<std::pair<std::string, const juce::Component*>>& parts) {
    for (size_t i = 0; i < parts.size(); ++i) {
        for (size_t j = i + 1; j < parts.size(); ++j) {
            EXPECT_FALSE(OnScreen(*parts[i].second).intersects(OnScreen(*parts[j].second)))
                << parts[i].first << " " << OnScreen(*parts[i].second).toString() << " over "
                << parts[j].first << " " << OnScreen(*parts[j].second).toString();
        }
    }
}

// The point's window's peer receives the mouse event as the display sends it: in the display's
// pixels, which the global scale makes that many times the components' units.
juce::Point<float> InPeer(juce::ComponentPeer& peer, juce::Component& component,
                          juce::Point<int> at) {
    const float scale = juce::Desktop::getInstance().getGlobalScaleFactor();
    return peer.globalToLocal(component.localPointToGlobal(at).toFloat() * scale);
}

void SendMouse(juce::Component& component, juce::Point<int> at, juce::ModifierKeys mods,
               juce::int64 time) {
    juce::ComponentPeer* peer = component.getPeer();
    ASSERT_NE(peer, nullptr);
    juce::ModifierKeys::currentModifiers = mods;
    peer->handleMouseEvent(
        juce::MouseInputSource::InputSourceType::mouse, InPeer(*peer, component, at), mods,
        juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time);
    juce::ModifierKeys::currentModifiers = {};
}

void ClickCentre(juce::Component& component) {
    const juce::Point<int> centre = component.getLocalBounds().getCentre();
    constexpr int kPressLength = 20;
    const juce::int64 time = juce::Time::currentTimeMillis();
    SendMouse(component, centre, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier), time);
    SendMouse(component, centre, juce::ModifierKeys(), time + kPressLength);
}

// The wheel turned once, downwards, with the pointer at that point of the component.
void WheelDownAt(juce::Component& component, juce::Point<int> at) {
    juce::ComponentPeer* peer = component.getPeer();
    ASSERT_NE(peer, nullptr);
    juce::MouseWheelDetails wheel{};
    wheel.deltaY = -0.5f;
    peer->handleMouseWheel(juce::MouseInputSource::InputSourceType::mouse,
                           InPeer(*peer, component, at), juce::Time::currentTimeMillis(), wheel);
}

// The part of the component its window draws: its place on the screen cut by each parent's.
juce::Rectangle<int> ShownOnScreen(const juce::Component& component) {
    juce::Rectangle<int> shown = component.getScreenBounds();
    for (const juce::Component* parent = component.getParentComponent(); parent != nullptr;
         parent = parent->getParentComponent()) {
        shown = shown.getIntersection(parent->getScreenBounds());
    }
    return shown;
}

class AppSmallScreen : public ::testing::TestWithParam<SmallScreen> {
protected:
    void SetUp() override {
        PrepareHarnessFolders();
        ASSERT_TRUE(fDisplay.Started()) << fDisplay.Failure();
        fHarness = std::make_unique<AppHarness>();
        juce::Desktop::getInstance().setGlobalScaleFactor(GetParam().scale);
        ASSERT_EQ(fHarness->Start(), 0);
        ASSERT_TRUE(fHarness->WaitUntilStarted());
        const juce::Rectangle<int> work = WorkArea();
        // The display the case asked for, in the units the windows are placed in.
        ASSERT_EQ(work.getWidth(), juce::roundToInt(GetParam().width / GetParam().scale));
        ASSERT_EQ(work.getHeight(), juce::roundToInt(GetParam().height / GetParam().scale));
    }
    void TearDown() override {
        if (fHarness != nullptr) {
            EXPECT_TRUE(fHarness->Quit(0x2000));
        }
        fHarness.reset();
    }

    OwnDisplay fDisplay{GetParam().width, GetParam().height};
    std::unique_ptr<AppHarness> fHarness;
};

// The Loaded Sounds window, by its command: inside the work area, with its buttons on the screen
// and apart.
TEST_P(AppSmallScreen, TheLoadedSoundsWindowFitsWithEveryButtonOnTheScreen) {
    juce::ApplicationCommandManager& commands = *fHarness->App().GetCommandManager();
    EXPECT_TRUE(commands.invokeDirectly(kWKCmdID_ApplicationShowProviders, false));
    ASSERT_TRUE(fHarness->WaitFor("the Loaded Sounds window on the display", [] {
        return GetWindowProviders() != nullptr && GetWindowProviders()->isShowing();
    }));
    CUtilWindow& window = *GetWindowProviders();
    auto* panel = dynamic_cast<CPanelProviders*>(window.getContentComponent());
    ASSERT_NE(panel, nullptr);
    const juce::Rectangle<int> work = WorkArea();
    ExpectInside(work, window, "the window");
    ExpectInside(work, panel->GetTable(), "the list");
    const std::vector<std::pair<std::string, const juce::Component*>> buttons = {
        {"+", &panel->GetPlusButton()},
        {"-", &panel->GetMinusButton()},
        {"Replace...", &panel->GetReplaceButton()},
        {"Reveal", &panel->GetRevealButton()},
        {"the list", &panel->GetTable()}};
    for (const auto& [name, button] : buttons) {
        EXPECT_TRUE(button->isShowing()) << name;
        ExpectInside(work, *button, name);
    }
    ExpectApart(buttons);
    // The user can still make it taller than the display leaves: its minimum fits.
    const juce::ComponentBoundsConstrainer* limits = window.getConstrainer();
    ASSERT_NE(limits, nullptr);
    EXPECT_LE(limits->getMinimumWidth(), work.getWidth());
    EXPECT_LE(limits->getMinimumHeight(), work.getHeight());
}

// A new Score's window below the main window ends above the work area's bottom, its info bar
// on the screen.
TEST_P(AppSmallScreen, ANewScoresWindowShowsItsInfoBarOnTheScreen) {
    CDocument* document = fHarness->NewScoreWithoutSound();
    ASSERT_NE(document, nullptr);
    CDocWindow* window = document->GetDocWindow();
    ASSERT_NE(window, nullptr);
    auto* body = dynamic_cast<CSWindow*>(window->GetBody());
    ASSERT_NE(body, nullptr);
    ASSERT_TRUE(fHarness->WaitFor("the Score's info bar on the display",
                                  [&] { return body->GetInfoBar().isShowing(); }));
    const juce::Rectangle<int> work = WorkArea();
    ExpectInside(work, *window, "the Score's window");
    ExpectInside(work, body->GetInfoBar(), "the info bar");
    EXPECT_GT(body->GetInfoBar().getHeight(), 0);
    const CAppMainWindow* main = fHarness->App().GetMainWindow();
    ASSERT_NE(main, nullptr);
    EXPECT_FALSE(window->getBounds().intersects(main->getBounds()))
        << window->getBounds().toString() << " over the main window "
        << main->getBounds().toString();
    const juce::ComponentBoundsConstrainer* limits = window->getConstrainer();
    ASSERT_NE(limits, nullptr);
    EXPECT_LE(limits->getMinimumHeight(), window->getHeight());
}

// What the export's settings dialog showed: whether it was found, and whether a click reached
// "High Resolution" once the wheel had brought it into sight.
struct ExportSeen {
    bool found = false;
    bool highResolutionClicked = false;
};

void LookAtExportDialog(juce::Component& dialog, ExportSeen* seen, const std::string& picture) {
    CSPanelScoxp* panel = nullptr;
    std::function<void(juce::Component&)> search = [&](juce::Component& c) {
        if (panel == nullptr) panel = dynamic_cast<CSPanelScoxp*>(&c);
        for (juce::Component* child : c.getChildren()) search(*child);
    };
    search(dialog);
    if (panel == nullptr) return;
    seen->found = true;
    const juce::Rectangle<int> work = WorkArea();
    ExpectInside(work, dialog, "the dialog");
    // Each group as far as the dialog draws it, apart from every button.
    std::vector<std::pair<std::string, const juce::Component*>> groups;
    std::function<void(juce::Component&)> findGroups = [&](juce::Component& c) {
        if (auto* group = dynamic_cast<juce::GroupComponent*>(&c);
            group != nullptr && group->isVisible() && !group->getBounds().isEmpty()) {
            groups.emplace_back(group->getText().toStdString(), group);
        }
        for (juce::Component* child : c.getChildren()) findGroups(*child);
    };
    findGroups(*panel);
    ASSERT_FALSE(groups.empty());
    std::vector<std::pair<std::string, const juce::Component*>> buttons;
    for (const char* text : {"Preview...", "Cancel", "Export..."}) {
        juce::Component* button = panel->FindChildByText(text);
        if (button == nullptr) {
            ADD_FAILURE() << "no " << text;
            continue;
        }
        ExpectInside(work, *button, text);
        buttons.emplace_back(text, button);
    }
    ExpectApart(buttons);
    for (const auto& [groupName, group] : groups) {
        for (const auto& [buttonName, button] : buttons) {
            EXPECT_FALSE(ShownOnScreen(*group).intersects(OnScreen(*button)))
                << "the group " << groupName << " " << ShownOnScreen(*group).toString() << " under "
                << buttonName << " " << OnScreen(*button).toString();
        }
    }

    auto* high = dynamic_cast<juce::Button*>(panel->FindChildByText("High Resolution (144 DPI)"));
    if (high == nullptr) {
        ADD_FAILURE() << "no High Resolution";
        return;
    }
    // The wheel over the first group's left edge, clear of its controls (a field there would take
    // the wheel), brings the last option into sight, whole.
    juce::Component& first = *const_cast<juce::Component*>(groups.front().second);
    constexpr int kInsideEdge = 6;
    const auto shown = [&] {
        return work.contains(OnScreen(*high)) && ShownOnScreen(*high) == OnScreen(*high);
    };
    const juce::uint32 deadline = juce::Time::getMillisecondCounter() + 10000;
    while (!shown() && juce::Time::getMillisecondCounter() < deadline) {
        const juce::Rectangle<int> before = OnScreen(*high);
        const juce::Rectangle<int> drawn = ShownOnScreen(first);
        const juce::Point<int> over = first.getLocalPoint(
            nullptr, juce::Point<int>(drawn.getX() + kInsideEdge, drawn.getCentreY()));
        WheelDownAt(first, over);
        juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
        if (OnScreen(*high) == before) break;
    }
    EXPECT_TRUE(shown()) << "High Resolution at " << OnScreen(*high).toString() << ", drawn at "
                         << ShownOnScreen(*high).toString() << ", the work area "
                         << work.toString();
    const juce::Image image = dialog.createComponentSnapshot(dialog.getLocalBounds(), true);
    std::filesystem::create_directories(ZONO_SCREENSHOT_DIR);
    // A stream onto an existing file writes after its end: an earlier run's picture goes first.
    const juce::File file(std::string(ZONO_SCREENSHOT_DIR) + "/" + picture);
    file.deleteFile();
    juce::FileOutputStream stream{file};
    juce::PNGImageFormat png;
    EXPECT_TRUE(stream.openedOk() && png.writeImageToStream(image, stream)) << picture;
    const bool before = high->getToggleState();
    ClickCentre(*high);
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    seen->highResolutionClicked = high->getToggleState() != before;
}

ZKScoxpParam ExportJob(const std::string& path) {
    return ZKScoxpParam(nullptr, ZKNSClientIDMake(1), ZKFilePath(path + ".zks"), {200.0, 100.0},
                        {0.0, 0.0, 100.0, 40.0}, {0.0, 0.0, 400.0, 40.0},
                        kZGRulebarStyle_TimeDefault, kZGRulebarStyle_FreqDefault);
}

// Export As Movie and Export As Images, shown for real: every button on the screen and apart
// from the groups, and the last option reached by the wheel and a click.
TEST_P(AppSmallScreen, TheExportDialogsShowEveryControlInsideTheScreen) {
    const RealDialogs real(*fHarness);
    const std::string screen = GetParam().name;
    for (const bool movie : {true, false}) {
        SCOPED_TRACE(movie ? "movie" : "images");
        ExportSeen seen;
        const std::string picture =
            std::string("small_screen_export_") + (movie ? "movie_" : "images_") + screen + ".png";
        PostKeyToModal(juce::KeyPress(juce::KeyPress::escapeKey), 10000,
                       [&seen, picture](juce::Component& dialog) {
                           LookAtExportDialog(dialog, &seen, picture);
                       });
        const ZKScoxpParam job = ExportJob(TestRoot() + "Small");
        if (movie) {
            ZKScoxpMgr::sShared.ExportAsMovie(job, nullptr);
        } else {
            ZKScoxpMgr::sShared.ExportAsImages(job, nullptr);
        }
        EXPECT_TRUE(seen.found);
        EXPECT_TRUE(seen.highResolutionClicked);
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, AppSmallScreen, ::testing::ValuesIn(kScreens),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
