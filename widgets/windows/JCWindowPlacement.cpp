/*
 * Works out where windows and child components go. The placing and fitting functions are plain
 * arithmetic on rectangles; JCWindowOnScreen feeds them a display's work area and sets the result
 * on a window. Three rectangles must be kept apart: the content, the JUCE window with its own
 * title bar and border around it, and the outer frame the system draws. JCAutoResizer stands alone
 * and maps a child laid out in a design rectangle to the current one.
 */
#include "widgets/windows/JCWindowPlacement.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kMaximumWindowSide = 8192;

// Halves go up, below zero as well: 5 at 1.5 gives 8, and -5 at 0.5 gives -2.
int RoundScaled(int value, double factor) {
    return static_cast<int>(std::floor(static_cast<double>(value) * factor + 0.5));
}

// The lower bound of a side: 80 for small minimums, else the minimum as far as the room allows.
int LowerSide(int minimum, int room) {
    // With a room of 200, a minimum of 60 gives 80 and one of 300 gives 200. The first case does
    // not look at the room, so 80 can exceed a very small one.
    return minimum <= kJCWindowMinimumSide ? kJCWindowMinimumSide : std::min(minimum, room);
}

// Beyond any display, yet far from int's limits.
constexpr int kFarCoordinate = 1 << 20;

// Applied before borders or title bar heights are added, so that those sums stay far from
// overflow. A negative side becomes 0.
juce::Rectangle<int> Held(const juce::Rectangle<int>& r) {
    return {std::clamp(r.getX(), -kFarCoordinate, kFarCoordinate),
            std::clamp(r.getY(), -kFarCoordinate, kFarCoordinate),
            std::clamp(r.getWidth(), 0, kFarCoordinate),
            std::clamp(r.getHeight(), 0, kFarCoordinate)};
}

juce::Rectangle<int> WindowBoundsForContent(juce::DocumentWindow& window,
                                            const juce::Rectangle<int>& content) {
    // With the native title bar the window is its content; JUCE's own title bar and frame
    // stand around it.
    return window.getContentComponentBorder().addedTo(content);
}

// What the system draws around a window: its title bar and borders as the window's peer reports
// them. While the system has not told them (a window never shown, or no window manager), a native
// title bar of kJCTitleBarHeight pixels is counted above the window, as the placements count it.
juce::BorderSize<int> SystemFrame(juce::DocumentWindow& window) {
    // JUCE's own title bar lies inside the window's bounds, so nothing is added for it.
    if (!window.isUsingNativeTitleBar()) return {};
    const juce::ComponentPeer* peer = window.getPeer();
    const auto reported =
        peer != nullptr ? peer->getFrameSizeIfPresent() : juce::ComponentPeer::OptionalBorderSize();
    // A frame of nothing is one not told yet, as JUCE takes it too.
    if (reported && (reported->getTopAndBottom() > 0 || reported->getLeftAndRight() > 0)) {
        return *reported;
    }
    return juce::BorderSize<int>(kJCTitleBarHeight, 0, 0, 0);
}

// Called before the window's bounds are set: JUCE applies new limits to the current bounds at
// once, and the placement must come last.
void ApplyLimits(juce::DocumentWindow& window, const juce::Rectangle<int>& workArea,
                 int minimumWidth, int minimumHeight) {
    window.setResizeLimits(LowerSide(minimumWidth, workArea.getWidth()),
                           LowerSide(minimumHeight, workArea.getHeight()), kMaximumWindowSide,
                           kMaximumWindowSide);
}

}  // namespace

JCAutoResizer::JCAutoResizer() : fDesign(kJCNullRect), fCurrent(kJCNullRect) {}

JCAutoResizer::JCAutoResizer(const juce::Rectangle<int>& design,
                             const juce::Rectangle<int>& current, int scale)
    : fDesign(design), fCurrent(current), fScale(scale) {}

juce::Rectangle<int> JCAutoResizer::Bind(const juce::Rectangle<int>& child,
                                         unsigned int flags) const {
    return Bind(child.getX(), child.getY(), child.getWidth(), child.getHeight(), flags);
}

// Carries the child from the design's origin to the current one, then either scales it or shifts
// it by the growth of the area. A scaling flag on one axis switches the edge and centre flags off
// for both. A size that would fall below zero ends as 0.
juce::Rectangle<int> JCAutoResizer::Bind(int x, int y, int width, int height,
                                         unsigned int flags) const {
    juce::Rectangle<int> design = fDesign;
    // The child and the design are given unscaled and are brought to the scale of the current
    // rectangle, which is used as it stands. Scales below 2 change nothing.
    if (fScale >= 2) {
        x *= fScale;
        y *= fScale;
        width *= fScale;
        height *= fScale;
        design = {design.getX() * fScale, design.getY() * fScale, design.getWidth() * fScale,
                  design.getHeight() * fScale};
    }
    int nx = fCurrent.getX() - design.getX() + x;
    int ny = fCurrent.getY() - design.getY() + y;
    int nw = width;
    int nh = height;
    constexpr unsigned int kScaling = kJCBindScaleX | kJCBindScaleY | kJCBindScaleUniform;
    if ((flags & kScaling) != 0) {
        // A design without area cannot be scaled from: the child keeps its size.
        double sx = design.getWidth() > 0
                        ? static_cast<double>(fCurrent.getWidth()) / design.getWidth()
                        : 1.0;
        double sy = design.getHeight() > 0
                        ? static_cast<double>(fCurrent.getHeight()) / design.getHeight()
                        : 1.0;
        // With all three flags the smaller factor serves both axes and keeps the child's
        // proportions: a design of 400 by 300 shown at 800 by 450 gives 2 and 1.5, so 1.5 is used.
        if ((flags & kScaling) == kScaling) sx = sy = std::min(sx, sy);
        if ((flags & kJCBindScaleX) != 0) {
            nx = RoundScaled(nx, sx);
            nw = RoundScaled(width, sx);
        }
        if ((flags & kJCBindScaleY) != 0) {
            ny = RoundScaled(ny, sy);
            nh = RoundScaled(height, sy);
        }
    } else {
        const int dw = fCurrent.getWidth() - design.getWidth();
        const int dh = fCurrent.getHeight() - design.getHeight();
        // With equal origins, a design 400 wide and 500 now, a child at 300 and 80 wide moves to
        // 400 by the right flag, to 350 by the centre flag, and becomes 180 wide by left and right
        // together. The left flag alone changes nothing.
        if ((flags & kJCBindLeft) != 0 && (flags & kJCBindRight) != 0) {
            nw += dw;
        } else if ((flags & kJCBindRight) != 0) {
            nx += dw;
        } else if ((flags & kJCBindCentreX) != 0) {
            nx += dw / 2;
        }
        if ((flags & kJCBindTop) != 0 && (flags & kJCBindBottom) != 0) {
            nh += dh;
        } else if ((flags & kJCBindBottom) != 0) {
            ny += dh;
        } else if ((flags & kJCBindCentreY) != 0) {
            ny += dh / 2;
        }
    }
    return {nx, ny, std::max(0, nw), std::max(0, nh)};
}

void JCAutoResizer::SetBounds(juce::Component* component, const juce::Rectangle<int>& child,
                              unsigned int flags) const {
    if (component != nullptr) component->setBounds(Bind(child, flags));
}

void JCAutoResizer::SetBounds(juce::Component* component, int x, int y, int width, int height,
                              unsigned int flags) const {
    if (component != nullptr) component->setBounds(Bind(x, y, width, height, flags));
}

// Sizes are settled first, because the furthest allowed position depends on them. In an area of
// 1000 by 800 at 0, 0, a frame of 300 by 200 at 900, -20 moves to 700, 0 with its size kept; one
// 1200 wide is cut to 1000 and starts at 0.
juce::Rectangle<int> JCPlaceFrameInWorkArea(const juce::Rectangle<int>& workArea,
                                            const juce::Rectangle<int>& frame, int minimumWidth,
                                            int minimumHeight) {
    const juce::Rectangle<int> held = Held(frame);
    const int sx = workArea.getX();
    const int sy = workArea.getY();
    const int sw = workArea.getWidth();
    const int sh = workArea.getHeight();
    const int lowerWidth = LowerSide(minimumWidth, sw);
    const int lowerHeight = LowerSide(minimumHeight, sh);
    const int width = held.getWidth() <= lowerWidth ? lowerWidth : std::min(held.getWidth(), sw);
    const int height =
        held.getHeight() <= lowerHeight ? lowerHeight : std::min(held.getHeight(), sh);
    const int x = held.getX() <= sx ? sx : std::min(held.getX(), sx + sw - width);
    const int y = held.getY() <= sy ? sy : std::min(held.getY(), sy + sh - height);
    return {x, y, width, height};
}

// The title bar is added above the content before placing and trimmed off afterwards, so it stays
// in the work area too. The minimum height therefore includes it.
juce::Rectangle<int> JCPlaceContentInWorkArea(const juce::Rectangle<int>& workArea,
                                              const juce::Rectangle<int>& content, int minimumWidth,
                                              int minimumHeight) {
    const juce::Rectangle<int> held = Held(content);
    const juce::Rectangle<int> placed =
        JCPlaceFrameInWorkArea(workArea,
                               {held.getX(), held.getY() - kJCTitleBarHeight, held.getWidth(),
                                held.getHeight() + kJCTitleBarHeight},
                               minimumWidth, minimumHeight);
    return placed.withTrimmedTop(kJCTitleBarHeight);
}

// The wanted height includes the title bar, but the returned rectangle is the content below it. In
// an area of 1000 by 800 at 0, 0 with margins of 10, a wanted 300 by 200 at the right and bottom
// gets x 690 and top 590, and the content starts one title bar lower. Larger wishes are cut to the
// room between the margins, here 980 by 780.
juce::Rectangle<int> JCPlaceContentAtCorner(const juce::Rectangle<int>& workArea, int marginX,
                                            int marginY, int wantedWidth, int wantedTotalHeight,
                                            int minimumWidth, int minimumHeight,
                                            unsigned int flags) {
    const int roomWidth = workArea.getWidth() - 2 * marginX;
    const int roomHeight = workArea.getHeight() - 2 * marginY;
    const int lowerWidth = LowerSide(minimumWidth, roomWidth);
    const int lowerHeight = LowerSide(minimumHeight, roomHeight);
    const int width = lowerWidth >= wantedWidth ? lowerWidth : std::min(wantedWidth, roomWidth);
    const int total =
        lowerHeight >= wantedTotalHeight ? lowerHeight : std::min(wantedTotalHeight, roomHeight);
    const int x = workArea.getX() +
                  ((flags & kJCCornerRight) != 0 ? workArea.getWidth() - marginX - width : marginX);
    const int top =
        workArea.getY() +
        ((flags & kJCCornerBottom) != 0 ? workArea.getHeight() - marginY - total : marginY);
    return {x, top + kJCTitleBarHeight, width, total - kJCTitleBarHeight};
}

// Returns a size alone, at 0, 0. The lower bound is applied last and wins over the room: a room of
// 50 still gives 80.
juce::Rectangle<int> JCFitContentSize(const juce::Rectangle<int>& workArea, int width, int height) {
    const int roomWidth = workArea.getWidth() - 2 * kJCWorkAreaMargin;
    const int roomHeight = workArea.getHeight() - 2 * kJCWorkAreaMargin - kJCTitleBarHeight;
    const auto fitted = [](int wanted, int room) {
        return std::max(kJCWindowMinimumSide, std::min(wanted, room));
    };
    return {fitted(width, roomWidth), fitted(height, roomHeight)};
}

// Shared by all windows placed at a corner; JCFitContentSize uses its own constant margin and does
// not follow changes here.
int JCWindowOnScreen::sCurrWindowMarginX = 10;
int JCWindowOnScreen::sCurrWindowMarginY = 10;

void JCWindowOnScreen::SetDefaultWindowMargins() {
    sCurrWindowMarginX = 10;
    sCurrWindowMarginY = 10;
}

void JCWindowOnScreen::SetCurrentWindowMargins(int marginX, int marginY) {
    // A negative margin would push a window past the edge of the work area.
    sCurrWindowMarginX = std::max(0, marginX);
    sCurrWindowMarginY = std::max(0, marginY);
}

juce::Rectangle<int> JCWindowOnScreen::GetParentScreenBounds(const juce::TopLevelWindow* window) {
    if (window != nullptr) return window->getParentMonitorArea();
    // What a component without a window would get: the main display's.
    const juce::Displays::Display* display =
        juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    return display != nullptr ? display->userArea : juce::Rectangle<int>();
}

juce::Rectangle<int> JCWindowOnScreen::GetWorkAreaNear(const juce::Component* component) {
    const juce::Displays& displays = juce::Desktop::getInstance().getDisplays();
    const juce::Displays::Display* display =
        component != nullptr && component->isOnDesktop()
            ? displays.getDisplayForRect(component->getScreenBounds())
            : nullptr;
    // A component that is not on the desktop has no display to go by, so the primary one is taken.
    // Without a display the result is empty.
    if (display == nullptr) display = displays.getPrimaryDisplay();
    return display != nullptr ? display->userArea : juce::Rectangle<int>();
}

void JCWindowOnScreen::SetLimitsWithinWorkArea(juce::ResizableWindow* window, int minimumWidth,
                                               int minimumHeight) {
    if (window == nullptr) return;
    // The minimums are cut to the display's room, so that a large one does not force the window
    // past a small screen.
    const juce::Rectangle<int> room =
        JCFitContentSize(GetWorkAreaNear(window), minimumWidth, minimumHeight);
    window->setResizeLimits(room.getWidth(), room.getHeight(), kMaximumWindowSide,
                            kMaximumWindowSide);
}

void JCWindowOnScreen::CentreFittedContent(juce::ResizableWindow* window, int width, int height) {
    if (window == nullptr) return;
    const juce::Rectangle<int> work = GetWorkAreaNear(window);
    const juce::Rectangle<int> size = JCFitContentSize(work, width, height);
    // Taking the title bar's height off the top first centres the content and its bar as one. In a
    // height of 1000, with a bar of 20 and a content of 400, the content runs from 310 to 710 and
    // the bar starts at 290, leaving 290 above and below.
    const juce::Rectangle<int> content =
        work.withTrimmedTop(kJCTitleBarHeight)
            .withSizeKeepingCentre(size.getWidth(), size.getHeight());
    window->setBounds(window->getContentComponentBorder().addedTo(content));
}

void JCWindowOnScreen::SetBounds(juce::DocumentWindow* window,
                                 const juce::Rectangle<int>& content) {
    if (window == nullptr) return;
    SetWindowBounds(window, WindowBoundsForContent(*window, Held(content)));
}

// The bounds are widened by the system's frame, placed as a whole and narrowed again, so that the
// system's title bar stays within the work area too. That area belongs to the display the window
// is on now, and bounds wanted on another are drawn back to it.
void JCWindowOnScreen::SetWindowBounds(juce::DocumentWindow* window,
                                       const juce::Rectangle<int>& bounds) {
    if (window == nullptr) return;
    // The minimums are the window's own; the system's frame comes around them.
    const juce::BorderSize<int> system = SystemFrame(*window);
    // Without a constrainer these stay 0, which LowerSide turns into 80.
    int minimumWidth = 0;
    int minimumHeight = 0;
    if (const juce::ComponentBoundsConstrainer* limits = window->getConstrainer()) {
        minimumWidth = limits->getMinimumWidth() + system.getLeftAndRight();
        minimumHeight = limits->getMinimumHeight() + system.getTopAndBottom();
    }
    const juce::Rectangle<int> placed = JCPlaceFrameInWorkArea(
        GetParentScreenBounds(window), system.addedTo(Held(bounds)), minimumWidth, minimumHeight);
    window->setBounds(system.subtractedFrom(placed));
}

void JCWindowOnScreen::SetBoundsAtScreenPlace(juce::DocumentWindow* window, int width, int height,
                                              unsigned int flags, int minimumWidth,
                                              int minimumHeight, bool setLimits) {
    if (window == nullptr) return;
    const juce::Rectangle<int> work = GetParentScreenBounds(window);
    if (setLimits) ApplyLimits(*window, work, minimumWidth, minimumHeight);
    // The height given here is the content's, while the corner placement counts the title bar in,
    // hence the sum.
    const juce::Rectangle<int> placed =
        JCPlaceContentAtCorner(work, sCurrWindowMarginX, sCurrWindowMarginY, width,
                               height + kJCTitleBarHeight, minimumWidth, minimumHeight, flags);
    window->setBounds(WindowBoundsForContent(*window, placed));
}

void JCWindowOnScreen::SetBoundsWithScreenRatio(juce::DocumentWindow* window, double widthRatio,
                                                double heightRatio, unsigned int flags,
                                                int minimumWidth, int minimumHeight,
                                                bool setLimits) {
    if (window == nullptr) return;
    const juce::Rectangle<int> work = GetParentScreenBounds(window);
    if (setLimits) ApplyLimits(*window, work, minimumWidth, minimumHeight);
    // NaN clamps to 0 as well.
    const auto clamp01 = [](double v) { return v > 0.0 ? std::min(v, 1.0) : 0.0; };
    // The height ratio covers title bar and content together. Fractions are dropped: half of 1001
    // gives 500. A ratio of 1 is later cut to the room between the margins, and 0 ends at the
    // lower bound.
    const int width = static_cast<int>(work.getWidth() * clamp01(widthRatio));
    const int total = static_cast<int>(work.getHeight() * clamp01(heightRatio));
    const juce::Rectangle<int> placed =
        JCPlaceContentAtCorner(work, sCurrWindowMarginX, sCurrWindowMarginY, width, total,
                               minimumWidth, minimumHeight, flags);
    window->setBounds(WindowBoundsForContent(*window, placed));
}
