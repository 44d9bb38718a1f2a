/*
 * Assembles one pane of a library window from a renderer, two scrollbars, three command buttons
 * and a resizer. The constructor ties the scrollbars to the renderer and registers the renderer
 * with the base box, and the destructor undoes both. ResizeWindBox places the parts on the grid,
 * and clicks on the buttons travel to the renderer as view commands.
 */
#include "views/library/CLWindBox.h"

#include "app/CAppResources.h"
#include "engine/commands/WKCommands.h"
#include "widgets/windows/JCWindowPlacement.h"

namespace {

// The box's grid: 20 × 20 cells of 18 pixels at its design size.
constexpr int kGridCells = 20;
constexpr int kGridCellSize = 18;

void SetupBoxButton(JCPushButton& button, const juce::Image& image, CLWindBox* box) {
    button.setZuttonImage(image);
    button.setZuttonOptions(0);
    button.listeners.add(box);
    box->addAndMakeVisible(button);
}

}  // namespace

CLWindBox::CLWindBox(WKDocument* document, CBWindow* window)
    : CBWindBox(document, window),
      fRenderer(document, window),
      fGotoButton(kJCImage_CtrlGotoSel, kJCZuttonNoPressShift),
      fZoomOutButton(kJCImage_CtrlZoomOut, kJCZuttonNoPressShift),
      fZoomInButton(kJCImage_CtrlZoomIn, kJCZuttonNoPressShift),
      fScrollbarX(kJCOrientationHorizontal),
      fScrollbarY(kJCOrientationVertical),
      fResizer(window, this) {
    fRenderer.AttachScrollbars(&fScrollbarX, &fScrollbarY);
    AddRenderer(&fRenderer);
    SetupBoxButton(fGotoButton, kJCImage_CtrlGotoSel, this);
    SetupBoxButton(fZoomOutButton, kJCImage_CtrlZoomOut, this);
    SetupBoxButton(fZoomInButton, kJCImage_CtrlZoomIn, this);
    addAndMakeVisible(fScrollbarX);
    addAndMakeVisible(fScrollbarY);
    addAndMakeVisible(fResizer);
}

CLWindBox::~CLWindBox() {
    RemoveRenderer(&fRenderer);
    // The renderer is declared before the scrollbars and so is destroyed after them; clearing its
    // pointers keeps it from reaching scrollbars that are already gone.
    fRenderer.AttachScrollbars(nullptr, nullptr);
}

void CLWindBox::ResizeWindBox(const juce::Rectangle<int>& bounds) {
    // The children are placed relative to the box, so the origin of the bounds is dropped and
    // their size alone counts.
    const JCAutoResizer grid({0, 0, kGridCells, kGridCells}, bounds.withZeroOrigin(),
                             kGridCellSize);
    // At the design size the view covers 19 × 19 cells, 342 × 342 pixels, which leaves the last
    // row and column to the controls.
    grid.SetBounds(&fRenderer, 0, 0, 19, 19,
                   kJCBindLeft | kJCBindTop | kJCBindRight | kJCBindBottom);
    grid.SetBounds(&fGotoButton, 16, 19, 1, 1, kJCBindRight | kJCBindBottom);
    grid.SetBounds(&fZoomOutButton, 17, 19, 1, 1, kJCBindRight | kJCBindBottom);
    grid.SetBounds(&fZoomInButton, 18, 19, 1, 1, kJCBindRight | kJCBindBottom);
    grid.SetBounds(&fResizer, 19, 19, 1, 1, kJCBindRight | kJCBindBottom);
    // Takes cells 0 to 15 of the bottom row; the three buttons and the resizer fill cells 16 to
    // 19.
    grid.SetBounds(&fScrollbarX, 0, 19, 16, 1, kJCBindLeft | kJCBindRight | kJCBindBottom);
    grid.SetBounds(&fScrollbarY, 19, 0, 1, 19, kJCBindTop | kJCBindRight | kJCBindBottom);
}

void CLWindBox::controllerChanged(JCController* control) {
    int command = 0;
    JCPushButton* button = nullptr;
    if (control == &fGotoButton) {
        command = kWKCmdID_ViewGotoSel;
        button = &fGotoButton;
    } else if (control == &fZoomOutButton) {
        command = kWKCmdID_ViewZoomOut;
        button = &fZoomOutButton;
    } else if (control == &fZoomInButton) {
        command = kWKCmdID_ViewZoomIn;
        button = &fZoomInButton;
    }
    // A sender other than the three buttons is ignored.
    if (button == nullptr) return;
    if (!fRenderer.DoMenuCommand(command)) button->doZuttonBlink(2);
}
