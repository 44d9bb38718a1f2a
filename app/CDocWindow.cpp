#include "app/CDocWindow.h"

#include <algorithm>
#include <climits>

#include "app/CApplication.h"
#include "app/CCommands.h"
#include "app/CCommonMenuBar.h"
#include "app/CDocument.h"
#include "app/CMenuBarHelpers.h"
#include "app/rubrics/CRubrics.h"
#include "engine/commands/WKGandler.h"
#include "engine/commands/WKGandlerParam.h"
#include "engine/documents/WKDocumentMgr.h"
#include "kernel/values/ZKDictionary.h"
#include "kernel/values/ZKValueHelpers.h"
#include "views/base/CBWindow.h"
#include "views/library/CLWindow.h"
#include "views/score/CSWindow.h"
#include "widgets/windows/JCWindowPlacement.h"

namespace {

const char* const kKeyWindow = "Window";
const char* const kKeyBounds = "Bounds";
const char* const kKeyPosX = "PosX";
const char* const kKeyPosY = "PosY";
const char* const kKeyWidth = "Width";
const char* const kKeyHeight = "Height";

// Where a new window goes: the top left corner of its screen, inside the margins.
constexpr unsigned int kPlaceNewWindow = 3;

CDocWindow::BodyMaker& Maker() {
    static CDocWindow::BodyMaker maker;
    return maker;
}

bool IsSilent() {
    return CApplication::sShared != nullptr && CApplication::sShared->IsCommandManagerSilent();
}

// The content shown while a document type has no body.
class CEmptyBody : public juce::Component {
public:
    void paint(juce::Graphics& g) override { g.fillAll(juce::Colours::white); }
};

// An integer setting that fits an int; false for a missing or unusable one.
bool ReadInt(const ZKDictionary& bounds, const char* key, int* out) {
    long long value = 0;
    if (!bounds.ContainsKey(key) || !bounds.GetValue(key).GetasInteger(&value, true)) return false;
    if (value < INT_MIN || value > INT_MAX) return false;
    *out = static_cast<int>(value);
    return true;
}

}  // namespace

void CDocWindow::SetBodyMaker(BodyMaker maker) {
    Maker() = std::move(maker);
}

CDocWindow::CDocWindow(CDocument* document)
    : juce::DocumentWindow("Untitled", juce::Colours::lightgrey, juce::DocumentWindow::allButtons,
                           false),
      CDocCommandTarget(document),
      fDocument(document) {
    // Set before the window reaches the desktop: on the desktop, each of them makes the system's
    // window anew and brings it to the front, which puts it on the screen, blank and titled
    // "Untitled", however hidden the window is, until its document is ready (or for ever, when
    // the document fails to open).
    setUsingNativeTitleBar(true);
    setResizable(true, false);
    addToDesktop();
    setWantsKeyboardFocus(true);
    setMouseClickGrabsKeyboardFocus(true);

    const bool score = document->DocumentType() == kWKDocumentTypeScore;
    fMenuBar = std::make_unique<CCommonMenuBar>(score ? CCommonMenuBar::kKindScore
                                                      : CCommonMenuBar::kKindLibrary);
    fMenuBar->AttachToWindow(this);
    // Never narrower than the bar's names: a clipped bar would hide the Window and Help menus.
    int barWidth = 0;
    if (auto* bar = dynamic_cast<juce::MenuBarComponent*>(getMenuBarComponent())) {
        const juce::StringArray names = fMenuBar->getMenuBarNames();
        for (int i = 0; i < names.size(); ++i) {
            barWidth += getLookAndFeel().getMenuBarItemWidth(*bar, i, names[i]);
        }
    }
    const int minimumWidth = juce::jmax(score ? 640 : 320, barWidth);
    const int minimumHeight = score ? 480 : 240;
    setResizeLimits(minimumWidth, minimumHeight, 8192, 8192);
    JCWindowOnScreen::SetBoundsWithScreenRatio(this, score ? 0.65 : 0.2, 0.5, kPlaceNewWindow,
                                               minimumWidth, minimumHeight, false);
    // Below the application's main window, whose menu bar and message it would cover otherwise,
    // and no lower than the work area's bottom margin: on a short display the window gives up
    // height, its minimum too, rather than hide its info bar below the screen's edge; with no
    // room at all below it, it stays inside the work area, over the main window.
    if (const CAppMainWindow* main =
            CApplication::sShared != nullptr ? CApplication::sShared->GetMainWindow() : nullptr;
        main != nullptr && main->isVisible() && getY() < main->getBottom()) {
        const juce::Rectangle<int> work = JCWindowOnScreen::GetParentScreenBounds(this);
        const int room =
            work.getBottom() - JCWindowOnScreen::sCurrWindowMarginY - main->getBottom();
        if (room >= kJCWindowMinimumSide) {
            const int height = std::min(getHeight(), room);
            setResizeLimits(minimumWidth, std::min(minimumHeight, height), 8192, 8192);
            setBounds(getX(), main->getBottom(), getWidth(), height);
        }
    }
    if (Maker()) {
        fBody = Maker()(*document, *this);
    } else if (score) {
        fBody = new CSWindow(document, this);
    } else {
        fBody = new CLWindow(document, this);
    }
    if (fBody != nullptr) {
        setContentOwned(fBody, false);
    } else {
        setContentOwned(new CEmptyBody, false);
    }
    FinishSetupCommandTarget();
    if (!score) CRubrics::sShared.NotifyRefreshLibraries();
    CMenuBarHelpers::AddToMenuWindows(this);
}

CDocWindow::~CDocWindow() {
    // Kiosk mode must not outlive its component; a window going away is not brought forward.
    juce::Desktop& desktop = juce::Desktop::getInstance();
    if (desktop.getKioskModeComponent() == this) desktop.setKioskModeComponent(nullptr, true);
    CMenuBarHelpers::RemoveFromMenuWindows(this);
    if (fDocument->DocumentType() != kWKDocumentTypeScore) {
        CRubrics::sShared.NotifyRefreshLibraries();
    }
    fMenuBar->DetachFromWindow(this);
    // The body holds a use of the document and goes before the document does.
    clearContentComponent();
    fBody = nullptr;
}

void CDocWindow::SetFullScreen(bool on) {
    juce::Desktop& desktop = juce::Desktop::getInstance();
    if (on) {
        if (desktop.getKioskModeComponent() != nullptr) return;
        desktop.setKioskModeComponent(this, false);
    } else if (desktop.getKioskModeComponent() == this) {
        desktop.setKioskModeComponent(nullptr, true);
        toFront(true);
        grabKeyboardFocus();
    }
}

bool CDocWindow::IsFullScreen() const {
    return juce::Desktop::getInstance().getKioskModeComponent() == this;
}

void CDocWindow::GrabUserSettingsFromDocWindow(ZKDictionary* settings) const {
    ZKDictionary window;
    const juce::Rectangle<int> bounds = getBounds();
    ZKDictionary placed;
    placed.SetValue(kKeyPosX, ZKValueSetasSInt(bounds.getX()));
    placed.SetValue(kKeyPosY, ZKValueSetasSInt(bounds.getY()));
    placed.SetValue(kKeyWidth, ZKValueSetasSInt(bounds.getWidth()));
    placed.SetValue(kKeyHeight, ZKValueSetasSInt(bounds.getHeight()));
    window.SetValue(kKeyBounds, ZKValueSetasZKDictionary(placed));
    if (fBody != nullptr) fBody->GrabUserSettingsFromWindow(&window);
    settings->SetValue(kKeyWindow, ZKValueSetasZKDictionary(window));
}

void CDocWindow::ApplyUserSettingsToDocWindow(const ZKDictionary& settings) {
    const ZKDictionary* window = settings.ContainsKey(kKeyWindow)
                                     ? settings.GetValue(kKeyWindow).GetasZKDictionary()
                                     : nullptr;
    // A new document has no settings: its body still makes its first box from empty ones.
    if (window == nullptr) {
        if (fBody != nullptr) fBody->ApplyUserSettingsToWindow(ZKDictionary());
        return;
    }
    const ZKDictionary* bounds = window->ContainsKey(kKeyBounds)
                                     ? window->GetValue(kKeyBounds).GetasZKDictionary()
                                     : nullptr;
    if (bounds != nullptr && !bounds->IsEmpty()) {
        juce::Rectangle<int> placed = getBounds();
        int value = 0;
        if (ReadInt(*bounds, kKeyPosX, &value)) placed.setX(value);
        if (ReadInt(*bounds, kKeyPosY, &value)) placed.setY(value);
        if (ReadInt(*bounds, kKeyWidth, &value)) placed.setWidth(value);
        if (ReadInt(*bounds, kKeyHeight, &value)) placed.setHeight(value);
        // Kept with the whole frame on a display, whatever a file said.
        JCWindowOnScreen::SetWindowBounds(this, placed);
    }
    if (fBody != nullptr) fBody->ApplyUserSettingsToWindow(*window);
}

void CDocWindow::NotifyGandlerListeners(const ZKTreeActionParam& param) {
    if (fBody != nullptr) fBody->ListenToGandler(param);
}

void CDocWindow::getCommandInfo(juce::CommandID id, juce::ApplicationCommandInfo& info) {
    CCommands::SetupCommandInfo(id, info, false);
    const bool answered = id != 0 && fBody != nullptr && fBody->OnMenuUpdate(id, info);
    if (!answered) CDocCommandTarget::getCommandInfo(id, info);
    if (IsSilent()) info.setActive(false);
}

bool CDocWindow::perform(const InvocationInfo& info) {
    if (IsSilent()) return false;
    if (info.commandID != 0 && fBody != nullptr && fBody->OnMenuCommand(info)) return true;
    return CDocCommandTarget::perform(info);
}

bool CDocWindow::keyPressed(const juce::KeyPress& key) {
    if (fBody != nullptr && fBody->OnKeyPressed(key)) return true;
    static const struct {
        int keyCode;
        int rubric;
    } kRubricKeys[] = {{juce::KeyPress::F2Key, CRubrics::kPlayer},
                       {juce::KeyPress::F3Key, CRubrics::kInspector},
                       {juce::KeyPress::F4Key, CRubrics::kNavigation},
                       {juce::KeyPress::F5Key, CRubrics::kLibraries}};
    for (const auto& entry : kRubricKeys) {
        if (key.getKeyCode() == entry.keyCode) {
            CRubrics::sShared.ToggleVisible(entry.rubric);
            return true;
        }
    }
    return false;
}

void CDocWindow::broughtToFront() {
    juce::DocumentWindow::broughtToFront();
    // X11 also reports a window brought to the front whenever the server configures it while it
    // stands topmost (moved or resized, by the user or by the program), whichever window holds
    // the keyboard: only the window that holds it is the user's. A window that the user brings
    // to the front gets the focus, and with it the activation below.
    if (isActiveWindow()) WKDocumentMgr::sShared.SetActiveDocument(fDocument);
}

void CDocWindow::activeWindowStatusChanged() {
    juce::DocumentWindow::activeWindowStatusChanged();
    if (!isActiveWindow()) return;
    WKDocumentMgr::sShared.SetActiveDocument(fDocument);
    // The user may come back from the program that rewrote the Score's sound.
    if (auto* score = dynamic_cast<CSWindow*>(fBody)) score->NotifyWindowActivated();
}

void CDocWindow::closeButtonPressed() {
    WKGandlerParam param(fDocument);
    // May delete this window.
    WKGandler::sShared.DoCmd_DocumentClose(param, true);
}
