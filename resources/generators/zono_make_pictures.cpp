// Draws the program's button and icon pictures and its splash screen with Cairo, so that every
// picture the program shows is made here from a few lines and curves.
//
//   zono_make_pictures OUTPUT_FOLDER
//
// writes OUTPUT_FOLDER/Resources/Btm*.png (one file per picture name below) and
// OUTPUT_FOLDER/Resources/SplashScreen.png. Each picture has the size of the place it is shown
// in: a push button draws its picture unscaled and centred, so a picture a few pixels smaller
// than its button leaves the button's bevel free.
#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Rgb {
    double r, g, b;
};

// A small palette: a dark ink for outlines, greys for the inactive forms, and one accent per
// meaning (adding, removing or stopping, information, warning, playing).
constexpr Rgb kInk{0.19, 0.19, 0.21};
constexpr Rgb kGrey{0.55, 0.55, 0.57};
constexpr Rgb kLightGrey{0.78, 0.78, 0.80};
constexpr Rgb kPaper{1.0, 1.0, 1.0};
constexpr Rgb kGreen{0.16, 0.58, 0.24};
constexpr Rgb kRed{0.80, 0.18, 0.16};
constexpr Rgb kBlue{0.16, 0.40, 0.80};
constexpr Rgb kOrange{0.95, 0.62, 0.10};
constexpr Rgb kPressed{0.62, 0.66, 0.74};

using Painter = std::function<void(cairo_t*, double w, double h)>;

struct Picture {
    std::string name;  // the file is "Btm" + name + ".png"
    int width;
    int height;
    Painter paint;
};

void Colour(cairo_t* cr, const Rgb& c, double alpha = 1.0) {
    cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha);
}

void Stroke(cairo_t* cr, const Rgb& c, double width) {
    Colour(cr, c);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
}

void Fill(cairo_t* cr, const Rgb& c, double alpha = 1.0) {
    Colour(cr, c, alpha);
    cairo_fill(cr);
}

void FillPreserve(cairo_t* cr, const Rgb& c) {
    Colour(cr, c);
    cairo_fill_preserve(cr);
}

void Line(cairo_t* cr, double x0, double y0, double x1, double y1, const Rgb& c, double width) {
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    Stroke(cr, c, width);
}

void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

void Triangle(cairo_t* cr, double x0, double y0, double x1, double y1, double x2, double y2) {
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    cairo_line_to(cr, x2, y2);
    cairo_close_path(cr);
}

// A triangle pointing right (dir 1) or left (dir −1), centred at (cx, cy), size s.
void Arrowhead(cairo_t* cr, double cx, double cy, double s, int dir) {
    const double half = s / 2;
    Triangle(cr, cx - dir * half * 0.8, cy - half, cx + dir * half * 0.8, cy, cx - dir * half * 0.8,
             cy + half);
}

// A filled disc with a white sign on it: the round badges of adding, removing and information.
void Badge(cairo_t* cr, double w, double h, const Rgb& c) {
    cairo_arc(cr, w / 2, h / 2, std::min(w, h) / 2 - 0.5, 0, 2 * M_PI);
    Fill(cr, c);
}

void Plus(cairo_t* cr, double cx, double cy, double half, const Rgb& c, double width) {
    Line(cr, cx - half, cy, cx + half, cy, c, width);
    Line(cr, cx, cy - half, cx, cy + half, c, width);
}

void Minus(cairo_t* cr, double cx, double cy, double half, const Rgb& c, double width) {
    Line(cr, cx - half, cy, cx + half, cy, c, width);
}

// The background of a pressed ("CK") form: a rounded grey square behind the picture.
void PressedBack(cairo_t* cr, double w, double h) {
    RoundedRect(cr, 0.5, 0.5, w - 1, h - 1, 2.5);
    Fill(cr, kPressed, 0.85);
}

// A magnifier: a lens at the top left, its handle to the bottom right.
void Magnifier(cairo_t* cr, double w, double h, double lineWidth) {
    const double r = std::min(w, h) * 0.30;
    const double cx = w * 0.42, cy = h * 0.42;
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    Colour(cr, kPaper, 0.9);
    cairo_fill_preserve(cr);
    Stroke(cr, kInk, lineWidth);
    Line(cr, cx + r * 0.72, cy + r * 0.72, w - 1.5, h - 1.5, kInk, lineWidth * 1.6);
}

// Two bars lined up on an edge: the alignment commands. horizontal: the bars stand side by side
// and line up on a horizontal line at where (0 top, 0.5 middle, 1 bottom); otherwise they lie one
// above the other and line up on a vertical line.
void AlignBars(cairo_t* cr, double w, double h, bool horizontal, double where) {
    const double a = 4, b = 16;  // the guide's ends
    if (horizontal) {
        const double y = a + (b - a) * where;
        const double lengths[2] = {11, 6};
        const double xs[2] = {4.5, 11.5};
        for (int i = 0; i < 2; ++i) {
            const double top = y - lengths[i] * where;
            cairo_rectangle(cr, xs[i], top, 4, lengths[i]);
            FillPreserve(cr, i == 0 ? kBlue : kPaper);
            Stroke(cr, kInk, 1);
        }
        Line(cr, 1.5, y, w - 1.5, y, kRed, 1.2);
    } else {
        const double x = a + (b - a) * where;
        const double lengths[2] = {11, 6};
        const double ys[2] = {4.5, 11.5};
        for (int i = 0; i < 2; ++i) {
            const double left = x - lengths[i] * where;
            cairo_rectangle(cr, left, ys[i], lengths[i], 4);
            FillPreserve(cr, i == 0 ? kBlue : kPaper);
            Stroke(cr, kInk, 1);
        }
        Line(cr, x, 1.5, x, h - 1.5, kRed, 1.2);
    }
}

// A small window: frame and title bar; the rubric pictures draw their content inside.
void SmallWindow(cairo_t* cr, double w, double h) {
    cairo_rectangle(cr, 2.5, 3.5, w - 5, h - 6);
    FillPreserve(cr, kPaper);
    Stroke(cr, kInk, 1);
    cairo_rectangle(cr, 2.5, 3.5, w - 5, 3);
    Fill(cr, kInk);
}

// The ring of short strokes of a running process, around a sign.
void ProcessRing(cairo_t* cr, double w, double h) {
    const double cx = w / 2, cy = h / 2;
    for (int i = 0; i < 8; ++i) {
        const double a = i * M_PI / 4;
        Line(cr, cx + std::cos(a) * 6.2, cy + std::sin(a) * 6.2, cx + std::cos(a) * 8.8,
             cy + std::sin(a) * 8.8, kGrey, 1.6);
    }
}

// Two overlapping squares; the first drawn is behind.
void TwoSquares(cairo_t* cr, bool frontHighlighted) {
    cairo_rectangle(cr, 3.5, 3.5, 9, 9);
    FillPreserve(cr, frontHighlighted ? kPaper : kBlue);
    Stroke(cr, kInk, 1);
    cairo_rectangle(cr, 7.5, 7.5, 9, 9);
    FillPreserve(cr, frontHighlighted ? kBlue : kPaper);
    Stroke(cr, kInk, 1);
}

// A circle and a square, the two shapes of the group commands.
void TwoShapes(cairo_t* cr, double dx) {
    cairo_arc(cr, 7 - dx, 8, 3.2, 0, 2 * M_PI);
    FillPreserve(cr, kBlue);
    Stroke(cr, kInk, 1);
    cairo_rectangle(cr, 9.5 + dx, 9.5, 6, 6);
    FillPreserve(cr, kOrange);
    Stroke(cr, kInk, 1);
}

// A disclosure triangle pointing right (angle 0), down (π/2) or between.
void Disclosure(cairo_t* cr, double w, double h, double angle, const Rgb& c) {
    cairo_save(cr);
    cairo_translate(cr, w / 2, h / 2);
    cairo_rotate(cr, angle);
    Triangle(cr, -2.5, -4, 3.5, 0, -2.5, 4);
    Fill(cr, c);
    cairo_restore(cr);
}

// An eye, open or shut.
void Eye(cairo_t* cr, double w, double h, bool open, const Rgb& c) {
    const double cx = w / 2, cy = h / 2;
    if (open) {
        cairo_move_to(cr, 0.8, cy);
        cairo_curve_to(cr, cx - 2, cy - 5.2, cx + 2, cy - 5.2, w - 0.8, cy);
        cairo_curve_to(cr, cx + 2, cy + 5.2, cx - 2, cy + 5.2, 0.8, cy);
        cairo_close_path(cr);
        FillPreserve(cr, kPaper);
        Stroke(cr, c, 1);
        cairo_arc(cr, cx, cy, 2.0, 0, 2 * M_PI);
        Fill(cr, c);
    } else {
        cairo_move_to(cr, 0.8, cy - 0.5);
        cairo_curve_to(cr, cx - 2, cy + 3.5, cx + 2, cy + 3.5, w - 0.8, cy - 0.5);
        Stroke(cr, c, 1.1);
        for (const double x : {cx - 3.0, cx, cx + 3.0}) {
            Line(cr, x, cy + 2.0, x + (x - cx) * 0.25, cy + 4.0, c, 1);
        }
    }
}

// A pencil from the bottom left to the top right.
void Pencil(cairo_t* cr, double x, double y, double length, const Rgb& body) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, -M_PI / 4);
    cairo_rectangle(cr, 3, -2, length - 6, 4);
    FillPreserve(cr, body);
    Stroke(cr, kInk, 0.9);
    Triangle(cr, 0, 0, 3, -2, 3, 2);
    FillPreserve(cr, kPaper);
    Stroke(cr, kInk, 0.9);
    cairo_restore(cr);
}

// A loop: a round arrow of nearly a full turn.
void LoopArrow(cairo_t* cr, double w, double h, const Rgb& c) {
    const double cx = w / 2, cy = h / 2, r = std::min(w, h) / 2 - 3;
    cairo_arc(cr, cx, cy, r, 0.35, 2 * M_PI - 0.35);
    Stroke(cr, c, 1.8);
    const double ex = cx + r * std::cos(-0.35), ey = cy + r * std::sin(-0.35);
    Triangle(cr, ex - 3.5, ey - 1.2, ex + 3.0, ey - 1.2, ex - 0.2, ey + 3.8);
    Fill(cr, c);
}

// A straight arrow pointing right (dir 1) or left (−1).
void StraightArrow(cairo_t* cr, double w, double h, int dir, const Rgb& c) {
    const double cy = h / 2;
    const double tip = dir > 0 ? w - 2 : 2;
    const double tail = dir > 0 ? 2 : w - 2;
    Line(cr, tail, cy, tip - dir * 4, cy, c, 2.2);
    Triangle(cr, tip, cy, tip - dir * 6, cy - 4.5, tip - dir * 6, cy + 4.5);
    Fill(cr, c);
}

std::vector<Picture> Pictures() {
    std::vector<Picture> p;
    // Basic buttons: small round badges and arrows.
    p.push_back({"BasicAdd", 14, 14, [](cairo_t* cr, double w, double h) {
                     Badge(cr, w, h, kGreen);
                     Plus(cr, w / 2, h / 2, 3.5, kPaper, 2);
                 }});
    p.push_back({"BasicRemove", 14, 14, [](cairo_t* cr, double w, double h) {
                     Badge(cr, w, h, kRed);
                     Minus(cr, w / 2, h / 2, 3.5, kPaper, 2);
                 }});
    p.push_back({"BasicInfo", 14, 14, [](cairo_t* cr, double w, double h) {
                     Badge(cr, w, h, kBlue);
                     cairo_arc(cr, w / 2, 3.9, 1.2, 0, 2 * M_PI);
                     Fill(cr, kPaper);
                     Line(cr, w / 2, 6, w / 2, 11, kPaper, 2);
                 }});
    p.push_back({"BasicPrev", 14, 14, [](cairo_t* cr, double w, double h) {
                     Arrowhead(cr, w / 2, h / 2, 10, -1);
                     Fill(cr, kInk);
                 }});
    p.push_back({"BasicNext", 14, 14, [](cairo_t* cr, double w, double h) {
                     Arrowhead(cr, w / 2, h / 2, 10, 1);
                     Fill(cr, kInk);
                 }});
    // The blank picture keeps a button's place when it has nothing to show.
    p.push_back({"BasicBlank", 14, 14, [](cairo_t*, double, double) {}});
    p.push_back({"BasicReload", 14, 14, [](cairo_t* cr, double w, double h) {
                     const double cx = w / 2, cy = h / 2, r = 4.6;
                     cairo_arc(cr, cx, cy, r, -M_PI / 2 + 0.5, 2 * M_PI - M_PI / 2 - 0.2);
                     Stroke(cr, kBlue, 1.8);
                     Triangle(cr, cx - 0.5, cy - r - 3.2, cx + 3.6, cy - r, cx - 0.5, cy - r + 3.2);
                     Fill(cr, kBlue);
                 }});
    p.push_back({"BasicWarning", 14, 14, [](cairo_t* cr, double w, double h) {
                     Triangle(cr, w / 2, 0.8, w - 0.6, h - 1, 0.6, h - 1);
                     FillPreserve(cr, kOrange);
                     cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
                     Stroke(cr, kInk, 0.8);
                     Line(cr, w / 2, 4.5, w / 2, 8.8, kInk, 1.7);
                     cairo_arc(cr, w / 2, 10.8, 0.95, 0, 2 * M_PI);
                     Fill(cr, kInk);
                 }});
    // The library menu's arrows, plain and pressed.
    for (const bool pressed : {false, true}) {
        for (const int dir : {-1, 1}) {
            const std::string name =
                std::string(dir < 0 ? "PopupPrev" : "PopupNext") + (pressed ? "CK" : "");
            p.push_back({name, 12, 12, [pressed, dir](cairo_t* cr, double w, double h) {
                             if (pressed) PressedBack(cr, w, h);
                             Arrowhead(cr, w / 2, h / 2, 8, dir);
                             Fill(cr, kInk);
                         }});
        }
    }
    // The score tool bar's commands.
    p.push_back({"CmdAlignHorBottom", 20, 20,
                 [](cairo_t* cr, double w, double h) { AlignBars(cr, w, h, true, 1.0); }});
    p.push_back({"CmdAlignHorCenter", 20, 20,
                 [](cairo_t* cr, double w, double h) { AlignBars(cr, w, h, true, 0.5); }});
    p.push_back({"CmdAlignHorTop", 20, 20,
                 [](cairo_t* cr, double w, double h) { AlignBars(cr, w, h, true, 0.0); }});
    p.push_back({"CmdAlignVerLeft", 20, 20,
                 [](cairo_t* cr, double w, double h) { AlignBars(cr, w, h, false, 0.0); }});
    p.push_back({"CmdAlignVerCenter", 20, 20,
                 [](cairo_t* cr, double w, double h) { AlignBars(cr, w, h, false, 0.5); }});
    p.push_back({"CmdAlignVerRight", 20, 20,
                 [](cairo_t* cr, double w, double h) { AlignBars(cr, w, h, false, 1.0); }});
    p.push_back({"CmdDocProperties", 20, 20, [](cairo_t* cr, double, double) {
                     // A page with a folded corner and lines of text.
                     cairo_move_to(cr, 4.5, 1.5);
                     cairo_line_to(cr, 12.5, 1.5);
                     cairo_line_to(cr, 16.5, 5.5);
                     cairo_line_to(cr, 16.5, 18.5);
                     cairo_line_to(cr, 4.5, 18.5);
                     cairo_close_path(cr);
                     FillPreserve(cr, kPaper);
                     Stroke(cr, kInk, 1);
                     cairo_move_to(cr, 12.5, 1.5);
                     cairo_line_to(cr, 12.5, 5.5);
                     cairo_line_to(cr, 16.5, 5.5);
                     Stroke(cr, kInk, 1);
                     for (const double y : {8.5, 11.5, 14.5}) Line(cr, 7, y, 14, y, kBlue, 1.2);
                 }});
    p.push_back({"CmdShowRubricInspector", 20, 20, [](cairo_t* cr, double w, double h) {
                     SmallWindow(cr, w, h);
                     // Rows of properties: a name and a value field.
                     for (const double y : {9.5, 12.5, 15.0}) {
                         Line(cr, 5, y, 8.5, y, kInk, 1.2);
                         cairo_rectangle(cr, 10.5, y - 1.2, 5, 2.4);
                         Fill(cr, kBlue);
                     }
                 }});
    p.push_back({"CmdShowRubricLibraries", 20, 20, [](cairo_t* cr, double w, double h) {
                     SmallWindow(cr, w, h);
                     // A palette of model shapes.
                     cairo_arc(cr, 7, 10.5, 2.2, 0, 2 * M_PI);
                     Fill(cr, kBlue);
                     cairo_rectangle(cr, 11, 8.3, 4.4, 4.4);
                     Fill(cr, kOrange);
                     Triangle(cr, 7, 12.8, 9.3, 16.6, 4.7, 16.6);
                     Fill(cr, kGreen);
                     Line(cr, 11, 14.7, 15.5, 14.7, kInk, 1.4);
                 }});
    p.push_back({"CmdShowRubricNavigation", 20, 20, [](cairo_t* cr, double w, double h) {
                     SmallWindow(cr, w, h);
                     // An overview with the part on view framed.
                     cairo_move_to(cr, 4, 13);
                     for (int i = 0; i <= 11; ++i) {
                         cairo_line_to(cr, 4 + i, 13 + 2.6 * std::sin(i * 1.3));
                     }
                     Stroke(cr, kGrey, 1);
                     cairo_rectangle(cr, 8.5, 9.5, 5, 7);
                     Stroke(cr, kRed, 1.2);
                 }});
    p.push_back({"CmdShowRubricPlayer", 20, 20, [](cairo_t* cr, double w, double h) {
                     SmallWindow(cr, w, h);
                     Arrowhead(cr, w / 2, 12, 7, 1);
                     Fill(cr, kGreen);
                 }});
    p.push_back({"CmdStartProcesses", 20, 20, [](cairo_t* cr, double w, double h) {
                     ProcessRing(cr, w, h);
                     Arrowhead(cr, w / 2 + 0.5, h / 2, 7, 1);
                     Fill(cr, kGreen);
                 }});
    p.push_back({"CmdStopProcesses", 20, 20, [](cairo_t* cr, double w, double h) {
                     ProcessRing(cr, w, h);
                     cairo_rectangle(cr, w / 2 - 3, h / 2 - 3, 6, 6);
                     Fill(cr, kRed);
                 }});
    p.push_back({"CmdSymbolBringToFront", 20, 20,
                 [](cairo_t* cr, double, double) { TwoSquares(cr, true); }});
    p.push_back({"CmdSymbolGroup", 20, 20, [](cairo_t* cr, double w, double h) {
                     TwoShapes(cr, 0);
                     // The group's frame with its corner handles.
                     cairo_rectangle(cr, 2.5, 2.5, w - 5, h - 5);
                     const double dash[] = {2, 1.5};
                     cairo_set_dash(cr, dash, 2, 0);
                     Stroke(cr, kInk, 1);
                     cairo_set_dash(cr, nullptr, 0, 0);
                     for (const double x : {1.0, w - 4}) {
                         for (const double y : {1.0, h - 4}) {
                             cairo_rectangle(cr, x, y, 3, 3);
                             Fill(cr, kInk);
                         }
                     }
                 }});
    p.push_back({"CmdSymbolSendToBack", 20, 20,
                 [](cairo_t* cr, double, double) { TwoSquares(cr, false); }});
    p.push_back({"CmdSymbolUngroup", 20, 20, [](cairo_t* cr, double, double) {
                     TwoShapes(cr, 2);
                     // Each shape keeps a frame of its own.
                     const double dash[] = {2, 1.5};
                     cairo_set_dash(cr, dash, 2, 0);
                     cairo_rectangle(cr, 1.5, 2.5, 8, 11);
                     Stroke(cr, kGrey, 1);
                     cairo_rectangle(cr, 10.5, 8.5, 8, 9);
                     Stroke(cr, kGrey, 1);
                     cairo_set_dash(cr, nullptr, 0, 0);
                 }});
    // The score box's corner buttons.
    p.push_back({"CtrlGotoSel", 14, 14, [](cairo_t* cr, double w, double h) {
                     cairo_arc(cr, w / 2, h / 2, 4.5, 0, 2 * M_PI);
                     Stroke(cr, kInk, 1.2);
                     Line(cr, w / 2, 0.5, w / 2, 3.5, kInk, 1.2);
                     Line(cr, w / 2, h - 3.5, w / 2, h - 0.5, kInk, 1.2);
                     Line(cr, 0.5, h / 2, 3.5, h / 2, kInk, 1.2);
                     Line(cr, w - 3.5, h / 2, w - 0.5, h / 2, kInk, 1.2);
                     cairo_arc(cr, w / 2, h / 2, 1.6, 0, 2 * M_PI);
                     Fill(cr, kRed);
                 }});
    p.push_back({"CtrlZoomIn", 14, 14, [](cairo_t* cr, double w, double h) {
                     Magnifier(cr, w, h, 1.2);
                     Plus(cr, w * 0.42, h * 0.42, 2.2, kInk, 1.3);
                 }});
    p.push_back({"CtrlZoomOut", 14, 14, [](cairo_t* cr, double w, double h) {
                     Magnifier(cr, w, h, 1.2);
                     Minus(cr, w * 0.42, h * 0.42, 2.2, kInk, 1.3);
                 }});
    // Folding triangles: closed points right, opened points down, the opening form between.
    p.push_back({"FolderClosed", 13, 13,
                 [](cairo_t* cr, double w, double h) { Disclosure(cr, w, h, 0, kInk); }});
    p.push_back({"FolderClosedCK", 13, 13, [](cairo_t* cr, double w, double h) {
                     PressedBack(cr, w, h);
                     Disclosure(cr, w, h, 0, kInk);
                 }});
    p.push_back({"FolderOpened", 13, 13,
                 [](cairo_t* cr, double w, double h) { Disclosure(cr, w, h, M_PI / 2, kInk); }});
    p.push_back({"FolderOpenedCK", 13, 13, [](cairo_t* cr, double w, double h) {
                     PressedBack(cr, w, h);
                     Disclosure(cr, w, h, M_PI / 2, kInk);
                 }});
    p.push_back({"FolderOpening", 13, 13,
                 [](cairo_t* cr, double w, double h) { Disclosure(cr, w, h, M_PI / 4, kGrey); }});
    p.push_back({"GenericMinus", 12, 12,
                 [](cairo_t* cr, double w, double h) { Minus(cr, w / 2, h / 2, 4, kInk, 2); }});
    p.push_back({"GenericPlus", 12, 12,
                 [](cairo_t* cr, double w, double h) { Plus(cr, w / 2, h / 2, 4, kInk, 2); }});
    // The player rubric: a channel's lamp, direction, loop, transport and speed.
    p.push_back({"PlayerChannOn", 12, 12, [](cairo_t* cr, double w, double h) {
                     cairo_arc(cr, w / 2, h / 2, 4.5, 0, 2 * M_PI);
                     FillPreserve(cr, kGreen);
                     Stroke(cr, kInk, 1);
                 }});
    p.push_back({"PlayerChannOff", 12, 12, [](cairo_t* cr, double w, double h) {
                     cairo_arc(cr, w / 2, h / 2, 4.5, 0, 2 * M_PI);
                     FillPreserve(cr, kLightGrey);
                     Stroke(cr, kGrey, 1);
                 }});
    p.push_back({"PlayerSensNeg", 16, 16,
                 [](cairo_t* cr, double w, double h) { StraightArrow(cr, w, h, -1, kInk); }});
    p.push_back({"PlayerSensPos", 16, 16,
                 [](cairo_t* cr, double w, double h) { StraightArrow(cr, w, h, 1, kInk); }});
    p.push_back({"PlayerLoopOn", 16, 16,
                 [](cairo_t* cr, double w, double h) { LoopArrow(cr, w, h, kBlue); }});
    p.push_back({"PlayerLoopOff", 16, 16,
                 [](cairo_t* cr, double w, double h) { LoopArrow(cr, w, h, kGrey); }});
    p.push_back({"PlayerAtBeg", 20, 20, [](cairo_t* cr, double, double h) {
                     cairo_rectangle(cr, 4, 4, 2.5, h - 8);
                     Fill(cr, kInk);
                     Arrowhead(cr, 11.5, h / 2, 12, -1);
                     Fill(cr, kInk);
                 }});
    p.push_back({"PlayerAtEnd", 20, 20, [](cairo_t* cr, double w, double h) {
                     Arrowhead(cr, 8.5, h / 2, 12, 1);
                     Fill(cr, kInk);
                     cairo_rectangle(cr, w - 6.5, 4, 2.5, h - 8);
                     Fill(cr, kInk);
                 }});
    p.push_back({"PlayerFaster", 16, 16, [](cairo_t* cr, double, double h) {
                     Arrowhead(cr, 6, h / 2 - 1, 10, 1);
                     Fill(cr, kInk);
                     Plus(cr, 12.5, 12.5, 2.5, kGreen, 1.6);
                 }});
    p.push_back({"PlayerSlower", 16, 16, [](cairo_t* cr, double, double h) {
                     Arrowhead(cr, 6, h / 2 - 1, 10, 1);
                     Fill(cr, kInk);
                     Minus(cr, 12.5, 12.5, 2.5, kRed, 1.6);
                 }});
    p.push_back({"PlayerStart", 20, 20, [](cairo_t* cr, double w, double h) {
                     Arrowhead(cr, w / 2 + 1, h / 2, 14, 1);
                     FillPreserve(cr, kGreen);
                     Stroke(cr, kInk, 0.8);
                 }});
    p.push_back({"PlayerStop", 20, 20, [](cairo_t* cr, double w, double h) {
                     cairo_rectangle(cr, w / 2 - 5.5, h / 2 - 5.5, 11, 11);
                     FillPreserve(cr, kRed);
                     Stroke(cr, kInk, 0.8);
                 }});
    // The navigation rubric: previous, the current place, next.
    p.push_back({"NavigCurr", 16, 16, [](cairo_t* cr, double w, double h) {
                     cairo_arc(cr, w / 2, h / 2, 5.5, 0, 2 * M_PI);
                     Stroke(cr, kInk, 1.5);
                     cairo_arc(cr, w / 2, h / 2, 2.2, 0, 2 * M_PI);
                     Fill(cr, kBlue);
                 }});
    p.push_back({"NavigNext", 16, 16,
                 [](cairo_t* cr, double w, double h) { StraightArrow(cr, w, h, 1, kBlue); }});
    p.push_back({"NavigPrev", 16, 16,
                 [](cairo_t* cr, double w, double h) { StraightArrow(cr, w, h, -1, kBlue); }});
    // The score tools: select, create, scroll, zoom.
    p.push_back({"ToolModeArrow", 20, 20, [](cairo_t* cr, double, double) {
                     cairo_move_to(cr, 5.5, 2.5);
                     cairo_line_to(cr, 5.5, 16.5);
                     cairo_line_to(cr, 9, 13);
                     cairo_line_to(cr, 11.5, 18);
                     cairo_line_to(cr, 13.5, 17);
                     cairo_line_to(cr, 11, 12);
                     cairo_line_to(cr, 15.5, 12);
                     cairo_close_path(cr);
                     FillPreserve(cr, kPaper);
                     cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
                     Stroke(cr, kInk, 1.1);
                 }});
    p.push_back({"ToolModeCreate", 20, 20, [](cairo_t* cr, double, double) {
                     Pencil(cr, 3, 17, 19, kOrange);
                     Plus(cr, 15, 15, 3, kGreen, 1.8);
                 }});
    p.push_back({"ToolModeHand", 20, 20, [](cairo_t* cr, double w, double h) {
                     // Scrolling: arrows to the four sides.
                     const double c = w / 2;
                     Line(cr, c, 4, c, h - 4, kInk, 1.4);
                     Line(cr, 4, c, w - 4, c, kInk, 1.4);
                     Triangle(cr, c, 1, c - 3, 5, c + 3, 5);
                     Triangle(cr, c, h - 1, c - 3, h - 5, c + 3, h - 5);
                     Triangle(cr, 1, c, 5, c - 3, 5, c + 3);
                     Triangle(cr, w - 1, c, w - 5, c - 3, w - 5, c + 3);
                     Fill(cr, kInk);
                 }});
    p.push_back({"ToolModeZoom", 20, 20, [](cairo_t* cr, double w, double h) {
                     Magnifier(cr, w, h, 1.5);
                     Plus(cr, w * 0.42, h * 0.42, 2.8, kInk, 1.4);
                 }});
    // The boxes' separator and sizer grips and the split picture.
    p.push_back({"WindBoxSeparator", 16, 6, [](cairo_t* cr, double w, double) {
                     Line(cr, 2, 1.5, w - 2, 1.5, kGrey, 1);
                     Line(cr, 2, 4.5, w - 2, 4.5, kGrey, 1);
                 }});
    p.push_back({"WindBoxSizer", 12, 12, [](cairo_t* cr, double w, double h) {
                     Triangle(cr, w / 2, 0.5, w / 2 - 3, 3.5, w / 2 + 3, 3.5);
                     Triangle(cr, w / 2, h - 0.5, w / 2 - 3, h - 3.5, w / 2 + 3, h - 3.5);
                     Fill(cr, kInk);
                     Line(cr, 2, 5.5, w - 2, 5.5, kInk, 1);
                     Line(cr, 2, 7.5, w - 2, 7.5, kInk, 1);
                 }});
    for (const bool pressed : {false, true}) {
        p.push_back({pressed ? "WindBoxSplitterCK" : "WindBoxSplitter", 12, 12,
                     [pressed](cairo_t* cr, double w, double h) {
                         if (pressed) PressedBack(cr, w, h);
                         cairo_rectangle(cr, 1.5, 1.5, w - 3, h - 3);
                         FillPreserve(cr, kPaper);
                         Stroke(cr, kInk, 1);
                         Line(cr, 1.5, h / 2, w - 1.5, h / 2, kRed, 1);
                     }});
    }
    // The layer column's icons.
    // The edited mark lies under the layer's badge, which covers its middle (2 pixels in from
    // each side, 4 from the top and the bottom): it rings the badge.
    p.push_back({"LayerEdited", 20, 20, [](cairo_t* cr, double w, double h) {
                     RoundedRect(cr, 1, 1, w - 2, h - 2, 4);
                     Stroke(cr, kOrange, 2);
                 }});
    p.push_back({"LayerEditedLock", 20, 20, [](cairo_t* cr, double w, double h) {
                     RoundedRect(cr, 1, 1, w - 2, h - 2, 4);
                     Stroke(cr, kOrange, 2);
                     // A closed bar along the bottom: only this layer can be selected.
                     cairo_rectangle(cr, 4, h - 4, w - 8, 3);
                     Fill(cr, kInk);
                 }});
    for (const bool pressed : {false, true}) {
        const char* suffix = pressed ? "CK" : "";
        p.push_back({std::string("LayerHidden") + suffix, 12, 12,
                     [pressed](cairo_t* cr, double w, double h) {
                         if (pressed) PressedBack(cr, w, h);
                         Eye(cr, w, h, false, kGrey);
                     }});
        p.push_back({std::string("LayerShown") + suffix, 12, 12,
                     [pressed](cairo_t* cr, double w, double h) {
                         if (pressed) PressedBack(cr, w, h);
                         Eye(cr, w, h, true, kInk);
                     }});
        // Shown by its own toggle but hidden by its group: a faint open eye.
        p.push_back({std::string("LayerSilent") + suffix, 12, 12,
                     [pressed](cairo_t* cr, double w, double h) {
                         if (pressed) PressedBack(cr, w, h);
                         Eye(cr, w, h, true, kGrey);
                     }});
    }
    // Kind badges and the channel selector: the 1 forms for layers really shown.
    for (const bool shown : {false, true}) {
        p.push_back({std::string("LayerStateBack") + (shown ? "1" : "0"), 42, 23,
                     [shown](cairo_t* cr, double w, double h) {
                         RoundedRect(cr, 0.5, 2.5, w - 1, h - 5, 4);
                         // The channel's name is written over the middle, white on a shown
                         // layer's dark box and grey on a hidden one's light box.
                         FillPreserve(cr, shown ? kBlue : kLightGrey);
                         Stroke(cr, shown ? kInk : kGrey, 1);
                         // The arrow says that a menu opens.
                         Triangle(cr, w - 8, h / 2 - 1.5, w - 3, h / 2 - 1.5, w - 5.5, h / 2 + 1.5);
                         Fill(cr, shown ? kPaper : kGrey);
                     }});
        p.push_back({std::string("LayerStateMarker") + (shown ? "1" : "0"), 16, 12,
                     [shown](cairo_t* cr, double, double h) {
                         Line(cr, 5.5, 0.5, 5.5, h, shown ? kInk : kGrey, 1.2);
                         Triangle(cr, 6, 1, 14, 4, 6, 7);
                         Fill(cr, shown ? kOrange : kLightGrey);
                     }});
        p.push_back({std::string("LayerStateSymbol") + (shown ? "1" : "0"), 16, 12,
                     [shown](cairo_t* cr, double, double) {
                         cairo_arc(cr, 5, 6, 3.6, 0, 2 * M_PI);
                         FillPreserve(cr, shown ? kBlue : kLightGrey);
                         Stroke(cr, shown ? kInk : kGrey, 1);
                         cairo_rectangle(cr, 8.5, 3.5, 6, 6);
                         FillPreserve(cr, shown ? kOrange : kLightGrey);
                         Stroke(cr, shown ? kInk : kGrey, 1);
                     }});
    }
    return p;
}

// Buttons' pictures keep a transparent background; an opaque picture (the splash screen) is
// written without alpha, so that its window is opaque.
bool WritePicture(const fs::path& path, int width, int height,
                  const std::function<void(cairo_t*)>& paint, bool opaque = false) {
    cairo_surface_t* surface = cairo_image_surface_create(
        opaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    paint(cr);
    const bool drawn = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    const bool written =
        drawn && cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    if (!written) std::fprintf(stderr, "zono_make_pictures: cannot write %s\n", path.c_str());
    return written;
}

// The splash screen: the program's name and what it does over a stylised sonogram, with the
// bottom left kept light and empty for the version and maker lines that the program writes there
// in dark grey.
constexpr int kSplashWidth = 520;
constexpr int kSplashHeight = 320;

void PaintSplash(cairo_t* cr) {
    const double w = kSplashWidth, h = kSplashHeight;
    cairo_pattern_t* back = cairo_pattern_create_linear(0, 0, 0, h);
    cairo_pattern_add_color_stop_rgb(back, 0, 0.93, 0.95, 0.98);
    cairo_pattern_add_color_stop_rgb(back, 1, 0.99, 0.99, 1.0);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_set_source(cr, back);
    cairo_fill(cr);
    cairo_pattern_destroy(back);

    // A band of sonogram-like columns across the middle right, fading to the left.
    const double bandTop = 118, bandBottom = 212;
    for (int i = 0; i < 60; ++i) {
        const double x = 180 + i * 5.5;
        const double fade = std::min(1.0, i / 12.0);
        for (int j = 0; j < 9; ++j) {
            const double y = bandBottom - (j + 1) * (bandBottom - bandTop) / 9;
            const double energy =
                0.5 + 0.5 * std::sin(i * 0.31 + j * 0.9) * std::cos(i * 0.07 - j * 0.4);
            cairo_rectangle(cr, x, y + 1, 4.5, (bandBottom - bandTop) / 9 - 2);
            cairo_set_source_rgba(cr, 0.16 + 0.6 * energy, 0.40 - 0.1 * energy, 0.80 - 0.5 * energy,
                                  fade * (0.25 + 0.6 * energy));
            cairo_fill(cr);
        }
    }
    // Symbols placed over it, as a graphic score does.
    cairo_set_line_width(cr, 3);
    cairo_arc(cr, 300, 150, 16, 0, 2 * M_PI);
    cairo_set_source_rgb(cr, kOrange.r, kOrange.g, kOrange.b);
    cairo_stroke(cr);
    cairo_move_to(cr, 360, 196);
    cairo_curve_to(cr, 390, 120, 420, 210, 452, 132);
    cairo_set_source_rgb(cr, kRed.r, kRed.g, kRed.b);
    cairo_stroke(cr);
    cairo_rectangle(cr, 470, 142, 22, 22);
    cairo_set_source_rgb(cr, kGreen.r, kGreen.g, kGreen.b);
    cairo_stroke(cr);

    // The name and the line below it.
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, 44);
    cairo_set_source_rgb(cr, 0.14, 0.20, 0.36);
    cairo_move_to(cr, 20, 70);
    cairo_show_text(cr, "Zonoscribe");
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 16);
    cairo_set_source_rgb(cr, 0.30, 0.33, 0.40);
    cairo_move_to(cr, 22, 98);
    cairo_show_text(cr, "Graphic scores from recorded sounds");

    // A thin rule above the version and maker lines.
    cairo_set_line_width(cr, 1);
    cairo_move_to(cr, 20, h - 76.5);
    cairo_line_to(cr, w - 20, h - 76.5);
    cairo_set_source_rgb(cr, 0.75, 0.78, 0.84);
    cairo_stroke(cr);
    // The frame.
    cairo_rectangle(cr, 0.5, 0.5, w - 1, h - 1);
    cairo_set_source_rgb(cr, 0.55, 0.58, 0.64);
    cairo_stroke(cr);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: zono_make_pictures OUTPUT_FOLDER\n");
        return 2;
    }
    const fs::path resources = fs::path(argv[1]) / "Resources";
    std::error_code error;
    fs::create_directories(resources, error);
    if (error) {
        std::fprintf(stderr, "zono_make_pictures: cannot make %s\n", resources.c_str());
        return 1;
    }
    bool ok = true;
    for (const Picture& picture : Pictures()) {
        ok = WritePicture(
                 resources / (std::string("Btm") + picture.name + ".png"), picture.width,
                 picture.height,
                 [&picture](cairo_t* cr) { picture.paint(cr, picture.width, picture.height); }) &&
             ok;
    }
    ok = WritePicture(resources / "SplashScreen.png", kSplashWidth, kSplashHeight, &PaintSplash,
                      true) &&
         ok;
    return ok ? 0 : 1;
}
