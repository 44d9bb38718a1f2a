/*
 * Starts JUCE's GUI once per GoogleTest program and gives the cases ways to send mouse events, run
 * the message loop and read pixels. DeliverMouse calls a component's callbacks directly, while
 * SendThroughPeer enters at the window's peer, so that JUCE finds the target itself. Snapshots are
 * painted on the spot; posted messages and window repaints wait until a helper runs the loop. The
 * helpers are for running cases, since the GUI starts in the environment's SetUp.
 */
#include "GuiTestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <map>
#include <memory>
#include <string>

#include "tests/kernel/FileTestSupport.h"

namespace {

// Built on first use, so no order of static initialisation matters; SetUp fills it and
// EnvironmentAtGuiStart reads it.
std::map<std::string, std::string>& StartEnvironment() {
    static std::map<std::string, std::string> sVariables;
    return sVariables;
}

// One GUI initialiser for the whole program, made when the cases run (not when they are listed).
class JuceGuiEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        // JUCE's start asks the desktop's settings of a child process, which inherits the
        // environment as it is then: the test folders come first, whichever global environment
        // registered first.
        PrepareTestFolders();
        for (char** entry = environ; *entry != nullptr; ++entry) {
            const std::string text = *entry;
            const size_t equals = text.find('=');
            // The split is at the first equals sign, so A=b=c stores b=c under A.
            if (equals != std::string::npos) {
                StartEnvironment()[text.substr(0, equals)] = text.substr(equals + 1);
            }
        }
        // JUCE installs its X error handlers only in an application, as the program is. Without
        // them the first window put on a display without a window manager ends the process:
        // JUCE sets properties through atoms that only a window manager creates, and Xlib's
        // default handler exits on the error that follows.
        juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* {
            // The pointer being set is what marks the program as an application; no application
            // object is needed.
            return nullptr;
        };
        fGui = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
    }
    void TearDown() override { fGui.reset(); }

private:
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> fGui;
};

// Registered during static initialisation, early enough for SetUp to run before the first case.
// GoogleTest owns the environment and deletes it.
[[maybe_unused]] ::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new JuceGuiEnvironment);

}  // namespace

std::string EnvironmentAtGuiStart(const char* name) {
    const auto found = StartEnvironment().find(name);
    return found != StartEnvironment().end() ? found->second : std::string();
}

juce::MouseEvent MakeMouseEvent(juce::Component& component, juce::Point<int> at,
                                juce::ModifierKeys mods, int clicks) {
    const juce::Time now = juce::Time::getCurrentTime();
    // Position and press position are the same point, as are both times, so a drag made here
    // reports no distance from its start.
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at.toFloat(), mods,
                            juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                            &component, &component, now, at.toFloat(), now, clicks, false);
}

void DeliverMouse(juce::Component& component, int kind, juce::Point<int> at,
                  juce::ModifierKeys mods) {
    const juce::MouseEvent event = MakeMouseEvent(component, at, mods, kind == 7 ? 2 : 1);
    // The callbacks are called without JUCE's own hit test or enabled check, so refusing an event
    // is up to the component. An unknown kind fails the running case.
    switch (kind) {
        case 1: component.mouseEnter(event); break;
        case 2: component.mouseMove(event); break;
        case 3: component.mouseExit(event); break;
        case 4: component.mouseDown(event); break;
        case 5: component.mouseDrag(event); break;
        case 6: component.mouseUp(event); break;
        case 7: component.mouseDoubleClick(event); break;
        default: FAIL() << "no mouse kind " << kind;
    }
}

std::unique_ptr<juce::DocumentWindow> ShowInWindow(const char* name, juce::Component& content,
                                                   juce::Point<int> topLeft) {
    auto window = std::make_unique<juce::DocumentWindow>(name, juce::Colours::white, 0, true);
    // The window takes the content's size, so the content must be sized before this call, and it
    // must outlive the window.
    window->setContentNonOwned(&content, true);
    window->setTopLeftPosition(topLeft);
    window->setVisible(true);
    return window;
}

void PumpMessages(int milliseconds) {
    juce::MessageManager::getInstance()->runDispatchLoopUntil(milliseconds);
}

::testing::AssertionResult HandlePostedMessages(int deadlineMilliseconds) {
    // The flag is shared because the marker can still run after a missed deadline, when this
    // function's locals are gone.
    auto handled = std::make_shared<bool>(false);
    juce::MessageManager::callAsync([handled] { *handled = true; });
    return WaitUntil("the messages posted so far", [handled] { return *handled; },
                     deadlineMilliseconds);
}

juce::Image Snapshot(juce::Component& component, float scale) {
    return component.createComponentSnapshot(component.getLocalBounds(), true, scale);
}

std::string SaveScreenshot(const juce::Image& image, const std::string& name) {
    const juce::File folder(ZONO_SCREENSHOT_DIR);
    folder.createDirectory();
    const juce::File file = folder.getChildFile(juce::String(name) + ".png");
    // A FileOutputStream appends to an existing file, so an earlier picture has to go first.
    file.deleteFile();
    juce::FileOutputStream out(file);
    juce::PNGImageFormat png;
    EXPECT_TRUE(out.openedOk() && png.writeImageToStream(image, out)) << name;
    return file.getFullPathName().toStdString();
}

juce::Colour PixelAt(const juce::Image& image, int x, int y) {
    return image.getPixelAt(x, y);
}

void SendThroughPeer(juce::ComponentPeer& peer, juce::Point<float> inPeer,
                     juce::ModifierKeys mods) {
    juce::ModifierKeys::currentModifiers = mods;
    // JUCE works out press, drag or release from how the buttons differ from the event before, so
    // a gesture ends with a call that holds no button.
    peer.handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, inPeer, mods,
                          juce::MouseInputSource::defaultPressure,
                          juce::MouseInputSource::defaultOrientation,
                          juce::Time::currentTimeMillis());
}

class WindowUnderPointer::Window : public juce::Component {
public:
    void paint(juce::Graphics& g) override {
        g.fillAll(juce::Colours::orange);
        painted = true;
    }
    bool painted = false;
};

WindowUnderPointer::WindowUnderPointer() : fWindow(std::make_unique<Window>()) {
    constexpr int kSide = 40;
    const juce::Point<int> pointer = juce::Desktop::getMousePosition();
    fWindow->setInterceptsMouseClicks(false, false);
    // Centred on the pointer as it is now: at (100, 100) the window covers 80 to 119 both ways. It
    // does not follow later moves.
    fWindow->setBounds(pointer.x - kSide / 2, pointer.y - kSide / 2, kSide, kSide);
    fWindow->addToDesktop(juce::ComponentPeer::windowIsTemporary |
                          juce::ComponentPeer::windowIgnoresMouseClicks);
    fWindow->setVisible(true);
}

// Defined here because unique_ptr needs the complete Window to delete it.
WindowUnderPointer::~WindowUnderPointer() = default;

bool WindowUnderPointer::WaitForPaints(int paints, int milliseconds) {
    constexpr int kStep = 10;
    for (int i = 0; i < paints; ++i) {
        fWindow->painted = false;
        fWindow->repaint();
        // The limit is counted in steps of 10, so 25 allows three steps for a paint.
        for (int waited = 0; !fWindow->painted && waited < milliseconds; waited += kStep)
            PumpMessages(kStep);
        if (!fWindow->painted) return false;
    }
    return true;
}
