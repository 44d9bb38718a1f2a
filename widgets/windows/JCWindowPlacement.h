#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "widgets/conversions/JCConversionsGui.h"

// The geometry every panel and window shares: JCAutoResizer lays out a panel's children from the
// rectangles of its design size, and JCWindowOnScreen keeps document windows, with their title
// bars, on the screen that holds them. The arithmetic of both is pure, so that it can be checked
// against any screen.

// The binding flags of a child: which edges follow the panel, or how it scales.
inline constexpr unsigned int kJCBindLeft = 0x01;
inline constexpr unsigned int kJCBindTop = 0x02;
inline constexpr unsigned int kJCBindRight = 0x04;
inline constexpr unsigned int kJCBindBottom = 0x08;
inline constexpr unsigned int kJCBindCentreX = 0x10;
inline constexpr unsigned int kJCBindCentreY = 0x20;
inline constexpr unsigned int kJCBindScaleX = 0x100;
inline constexpr unsigned int kJCBindScaleY = 0x200;
inline constexpr unsigned int kJCBindScaleUniform = 0x400;

class JCAutoResizer {
public:
    JCAutoResizer();
    // scale: when 2 or more, the design rectangle and the children's rectangles are in cells of
    // that many pixels; the current rectangle is in pixels.
    JCAutoResizer(const juce::Rectangle<int>& design, const juce::Rectangle<int>& current,
                  int scale);

    // Where the child designed at the rectangle stands now. Scaling flags (any of 0x100, 0x200,
    // 0x400) put the anchoring flags aside; all three together scale both ways by one factor,
    // min(width ratio, height ratio), which is 1 at the design size and keeps the child inside.
    // Anchored edges move with the panel's edges, and both edges of an axis stretch the child.
    // Widths and heights never come out negative.
    juce::Rectangle<int> Bind(const juce::Rectangle<int>& child, unsigned int flags) const;
    juce::Rectangle<int> Bind(int x, int y, int width, int height, unsigned int flags) const;

    // Gives the component the bound rectangle; a null component is ignored.
    void SetBounds(juce::Component* component, const juce::Rectangle<int>& child,
                   unsigned int flags) const;
    void SetBounds(juce::Component* component, int x, int y, int width, int height,
                   unsigned int flags) const;

private:
    juce::Rectangle<int> fDesign;
    juce::Rectangle<int> fCurrent;
    int fScale = 0;
};

// Placement flags of the corner placements: right edge (else left), bottom (else top).
inline constexpr unsigned int kJCCornerRight = 0x04;
inline constexpr unsigned int kJCCornerBottom = 0x08;

// The pure placement arithmetic; every result is a window's content rectangle, the title bar
// (kJCTitleBarHeight pixels) standing above it inside the work area.
inline constexpr int kJCTitleBarHeight = 21;
// The smallest width and total height a placed window gets.
inline constexpr int kJCWindowMinimumSide = 80;

// A window's whole frame, title bar and borders included, moved and narrowed as far as needed to
// lie inside the work area, at least the minimums (each 80 or more, at most the work area).
// Positions and sizes far beyond any display (a damaged file's) are held to ±2^20 first, so that
// no sum overflows.
juce::Rectangle<int> JCPlaceFrameInWorkArea(const juce::Rectangle<int>& workArea,
                                            const juce::Rectangle<int>& frame, int minimumWidth,
                                            int minimumHeight);
// The content rectangle moved and narrowed as far as needed to keep the window inside the work
// area, at least the minimums (each 80 or more, at most the work area): the frame placed is the
// content with the title bar above it.
juce::Rectangle<int> JCPlaceContentInWorkArea(const juce::Rectangle<int>& workArea,
                                              const juce::Rectangle<int>& content, int minimumWidth,
                                              int minimumHeight);
// A window of the wanted width and total height (title bar included) in the corner that the
// flags choose, inside the margins; sizes at least the minimums, at most the room inside the
// margins (the minimums win when the room is smaller than 80).
juce::Rectangle<int> JCPlaceContentAtCorner(const juce::Rectangle<int>& workArea, int marginX,
                                            int marginY, int wantedWidth, int wantedTotalHeight,
                                            int minimumWidth, int minimumHeight,
                                            unsigned int flags);

// What a window keeps clear of the work area's edges when it is fitted into it: JUCE centres a
// dialog over a window inside the work area less this much on every side.
inline constexpr int kJCWorkAreaMargin = 12;

// The content size a window takes in the work area: the wanted size where the work area holds it
// with its margins and the title bar above the content, else narrowed to that room (each side at
// least 80).
juce::Rectangle<int> JCFitContentSize(const juce::Rectangle<int>& workArea, int width, int height);

class JCWindowOnScreen {
public:
    // The margins of the corner placements, 10 and 10 at the start.
    static int sCurrWindowMarginX;
    static int sCurrWindowMarginY;

    static void SetDefaultWindowMargins();
    // Negative margins count as 0.
    static void SetCurrentWindowMargins(int marginX, int marginY);

    // The work area of the display that holds the window (the main display's for null): the
    // display's user area, which is the whole screen without a window manager.
    static juce::Rectangle<int> GetParentScreenBounds(const juce::TopLevelWindow* window);
    // The work area of the display that holds the component, the main display's for null or a
    // component not on a display.
    static juce::Rectangle<int> GetWorkAreaNear(const juce::Component* component);

    // The window's resize limits from the minimums, each no larger than the room the work area
    // of its display leaves its content (JCFitContentSize), up to 8192 × 8192: however small the
    // display, the window can be made to fit it.
    static void SetLimitsWithinWorkArea(juce::ResizableWindow* window, int minimumWidth,
                                        int minimumHeight);
    // Gives the window content of that size, fitted to the work area of its display
    // (JCFitContentSize), centred there.
    static void CentreFittedContent(juce::ResizableWindow* window, int width, int height);

    // Places the window so that its content area is the rectangle as far as the screen allows,
    // its whole frame inside the work area: JUCE's own title bar, borders and menu bar around the
    // content, and outside them the system's title bar and borders as the window's peer reports
    // them; while the system has not told them (a window never shown, or no window manager), a
    // native title bar of kJCTitleBarHeight pixels is counted above the window. The window's
    // minimum size, when it has one, is kept as far as the work area allows.
    static void SetBounds(juce::DocumentWindow* window, const juce::Rectangle<int>& content);
    // The same from the window's own bounds (the content with JUCE's title bar, borders and menu
    // bar), as getBounds gives them and a document keeps them.
    static void SetWindowBounds(juce::DocumentWindow* window, const juce::Rectangle<int>& bounds);
    // A window of that content size in the corner of the flags, inside the margins. With
    // setLimits the window's resize limits become the minimums (as placed) up to 8192 × 8192.
    static void SetBoundsAtScreenPlace(juce::DocumentWindow* window, int width, int height,
                                       unsigned int flags, int minimumWidth, int minimumHeight,
                                       bool setLimits);
    // The same with the size as fractions of the work area (each clamped to 0..1, the products
    // truncated); here the height holds the title bar.
    static void SetBoundsWithScreenRatio(juce::DocumentWindow* window, double widthRatio,
                                         double heightRatio, unsigned int flags, int minimumWidth,
                                         int minimumHeight, bool setLimits);
};
