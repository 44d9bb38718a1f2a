// The guard that keeps paths within Cairo's fixed-point coordinates (see ZGCairoPathGuard.h).
//
// Fills and clips: each subpath, closed as a fill closes it, is cut against the four sides of the
// guard in turn (Sutherland–Hodgman). The part beyond a side is replaced by a run along the side;
// the loop the two make lies wholly beyond the side and so winds around no point inside it: every
// winding number inside the guard, and with them the non-zero and the even-odd rule, is kept.
//
// Strokes Cairo can make: the guard is the surface widened by the margin and by the pen's reach,
// so no part of the path beyond it paints a pixel of the surface. The path is cut into its pieces
// inside; their ends on the guard get caps, which cannot reach the surface either. A closed subpath
// cut apart is joined up again at its start, where its own join stays.
//
// Wider pens: their outline is made here from the parts Cairo's stroker makes (a rectangle per
// segment, the joins, the caps), built in the pen's own space, where it is round. Each part is cut
// like a fill to the surface and all are filled together by the non-zero rule.
//
// Curves crossing a side are halved until each piece lies inside (kept as a curve for Cairo), lies
// beyond one side (replaced by its chord, which lies beyond it too), or is flat within kFlatness.
#include "graphics/cairo/ZGCairoPathGuard.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "graphics/geometry/ZGGeometry.h"
#include "graphics/low/ZGNativePath.h"
#include "graphics/low/ZGNativePort.h"

namespace {

// Cairo's fixed point holds ±2^23 pixels, but its antialiasing rasterizer already loses an edge
// whose width times height passes about 3·10^10 square pixels (it paints the wrong side, like a
// wrapped coordinate). Paths are cut 2^14 pixels beyond the surface (and the pen's reach beyond
// that), and Cairo strokes pens reaching up to 2^13: with the largest surface every edge Cairo
// makes, stroke outlines included, stays within 82 000 pixels each way, a fifth of that product.
constexpr double kGuardMargin = 16384.0;
constexpr double kMaxCairoPenReach = 8192.0;
// Outlines made here are cut this far outside the surface, beyond what antialiasing reads.
constexpr double kOutlineMargin = 4.0;
// How far flattened curves and arcs stray from the true ones, in pixels: finer than Cairo's own
// tolerance of 0.1.
constexpr double kFlatness = 0.05;
// Points and reaches beyond this count as not finite (see the header).
constexpr double kMaxCoordinate = 1e150;
// Halvings of one curve: each quarters its bulge, so curves crossing the guard flatten within
// kFlatness up to some 10^27 pixels long.
constexpr int kMaxCurveDepth = 48;
// Halvings of one curve a wide pen outlines, where every piece in the pen's reach is flattened:
// at most 2^14 pieces, within kFlatness for arcs of radii up to about 10^7 pixels.
constexpr int kMaxOutlineCurveDepth = 14;
// Halvings of a quarter arc: beyond them an angle step no longer moves a double.
constexpr int kMaxArcDepth = 64;

struct Pt {
    double x, y;
};
bool operator==(Pt a, Pt b) {
    return a.x == b.x && a.y == b.y;
}
Pt operator+(Pt a, Pt b) {
    return {a.x + b.x, a.y + b.y};
}
Pt operator-(Pt a, Pt b) {
    return {a.x - b.x, a.y - b.y};
}
Pt operator*(Pt a, double s) {
    return {a.x * s, a.y * s};
}
Pt Mid(Pt a, Pt b) {
    return {0.5 * a.x + 0.5 * b.x, 0.5 * a.y + 0.5 * b.y};
}
// The point t of the way from a to b, exactly a at 0 and b at 1.
Pt Lerp(Pt a, Pt b, double t) {
    return {a.x * (1 - t) + b.x * t, a.y * (1 - t) + b.y * t};
}
double AngleOf(Pt u) {
    return std::atan2(u.y, u.x);
}
// The unit vectors a quarter turn to the left and to the right of u.
Pt LeftOf(Pt u) {
    return {-u.y, u.x};
}
Pt RightOf(Pt u) {
    return {u.y, -u.x};
}

struct Box {
    double x0, y0, x1, y1;

    bool Contains(Pt p) const { return p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1; }
    Box Widened(double m) const { return {x0 - m, y0 - m, x1 + m, y1 + m}; }
    Pt Clamped(Pt p) const { return {std::clamp(p.x, x0, x1), std::clamp(p.y, y0, y1)}; }
};

// Whether all the points lie beyond one side of the box: then so does their convex hull.
template <size_t N>
bool BeyondOneSide(const std::array<Pt, N>& points, const Box& box) {
    bool left = true;
    bool right = true;
    bool below = true;
    bool above = true;
    for (const Pt& p : points) {
        left = left && p.x < box.x0;
        right = right && p.x > box.x1;
        below = below && p.y < box.y0;
        above = above && p.y > box.y1;
    }
    return left || right || below || above;
}

bool InRange(Pt p) {
    return std::fabs(p.x) <= kMaxCoordinate && std::fabs(p.y) <= kMaxCoordinate;
}

// The surface's device box. Ports are image surfaces; any other target is taken as large as a
// port can be.
Box SurfaceBox(cairo_t* cr) {
    cairo_surface_t* target = cairo_get_target(cr);
    if (cairo_surface_get_type(target) == CAIRO_SURFACE_TYPE_IMAGE) {
        return {0, 0, static_cast<double>(cairo_image_surface_get_width(target)),
                static_cast<double>(cairo_image_surface_get_height(target))};
    }
    return {0, 0, kZGNativePortMaxSide, kZGNativePortMaxSide};
}

// Native points in device space: through t, then the drawing state's transformation, the same
// arithmetic Cairo does, so that a point inside the guard reaches Cairo as the same double.
class DeviceMap {
public:
    DeviceMap(const cairo_matrix_t& ctm, const ZGAffineTransform& t) : fCtm(ctm), fT(t) {}
    Pt operator()(const ZGNativePoint& p) const {
        const ZGPoint q = ZGAffineTransformApply(fT, ZGPoint{p.x, p.y});
        double x = q.x;
        double y = q.y;
        cairo_matrix_transform_point(&fCtm, &x, &y);
        return {x, y};
    }

private:
    cairo_matrix_t fCtm;
    ZGAffineTransform fT;
};

enum class Extent { kInside, kBeyond, kNotFinite };

// Where the path's points (control points included) lie against the guard.
Extent Locate(const ZGNativePath& path, const DeviceMap& map, const Box& guard) {
    Extent extent = Extent::kInside;
    for (const ZGNativePathElement& e : path.Elements()) {
        for (uint32_t i = 0; i < e.PointCount(); ++i) {
            const Pt p = map(e.points[i]);
            if (!InRange(p)) return Extent::kNotFinite;
            if (!guard.Contains(p)) extent = Extent::kBeyond;
        }
    }
    return extent;
}

// The path as it stands, Cairo mapping it: what every path inside the guard takes.
void AppendPlain(cairo_t* cr, const ZGNativePath& path, const ZGAffineTransform& t) {
    ZGPoint start;
    ZGPoint current;
    for (const ZGNativePathElement& e : path.Elements()) {
        ZGPoint p[3];
        for (uint32_t i = 0; i < e.PointCount(); ++i) {
            p[i] = ZGAffineTransformApply(t, ZGPoint{e.points[i].x, e.points[i].y});
        }
        switch (e.type) {
            case ZGNativePathElementType::kMoveTo:
                cairo_move_to(cr, p[0].x, p[0].y);
                start = current = p[0];
                break;
            case ZGNativePathElementType::kLineTo:
                cairo_line_to(cr, p[0].x, p[0].y);
                current = p[0];
                break;
            case ZGNativePathElementType::kQuadCurveTo: {
                constexpr double k = 2.0 / 3.0;
                cairo_curve_to(cr, current.x + k * (p[0].x - current.x),
                               current.y + k * (p[0].y - current.y), p[1].x + k * (p[0].x - p[1].x),
                               p[1].y + k * (p[0].y - p[1].y), p[1].x, p[1].y);
                current = p[1];
                break;
            }
            case ZGNativePathElementType::kCubicCurveTo:
                cairo_curve_to(cr, p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y);
                current = p[2];
                break;
            case ZGNativePathElementType::kCloseSubpath:
                cairo_close_path(cr);
                current = start;
                break;
        }
    }
}

// Runs draw with the drawing state's transformation set aside, so that it adds device points.
template <class Draw>
void InDeviceSpace(cairo_t* cr, Draw draw) {
    cairo_matrix_t user;
    cairo_get_matrix(cr, &user);
    cairo_identity_matrix(cr);
    draw();
    cairo_set_matrix(cr, &user);
}

// A path in device space. A segment is a line or a cubic from the end of the one before; pieces of
// one curve of the path share its number, lines have 0.
enum class SegKind : uint8_t { kLine, kCubic };
struct Seg {
    SegKind kind = SegKind::kLine;
    uint32_t curve = 0;
    Pt c1{}, c2{}, end{};
};
Seg LineTo(Pt end, uint32_t curve = 0) {
    return Seg{SegKind::kLine, curve, {}, {}, end};
}
struct Subpath {
    Pt start;
    std::vector<Seg> segs;
    bool closed = false;
};

// What becomes of curves: pieces beyond one side of keep become chords; with keepCurves, pieces
// inside it stay curves, otherwise every piece is flattened.
struct CurveRule {
    Box keep;
    bool keepCurves;
    int maxDepth;
};

// Whether the cubic lies within kFlatness of its chord, each point against the chord's point of
// the same parameter.
bool IsFlat(const std::array<Pt, 4>& p) {
    const double ux = 3 * p[1].x - 2 * p[0].x - p[3].x;
    const double uy = 3 * p[1].y - 2 * p[0].y - p[3].y;
    const double vx = 3 * p[2].x - p[0].x - 2 * p[3].x;
    const double vy = 3 * p[2].y - p[0].y - 2 * p[3].y;
    return std::max(ux * ux, vx * vx) + std::max(uy * uy, vy * vy) <= 16 * kFlatness * kFlatness;
}

void AddCurve(std::vector<Seg>* segs, uint32_t curve, const std::array<Pt, 4>& p,
              const CurveRule& rule, int depth) {
    const bool inside =
        std::all_of(p.begin(), p.end(), [&](Pt q) { return rule.keep.Contains(q); });
    if (rule.keepCurves && inside) {
        segs->push_back(Seg{SegKind::kCubic, curve, p[1], p[2], p[3]});
        return;
    }
    if (depth >= rule.maxDepth || BeyondOneSide(p, rule.keep) || IsFlat(p)) {
        segs->push_back(LineTo(p[3], curve));
        return;
    }
    const Pt ab = Mid(p[0], p[1]);
    const Pt bc = Mid(p[1], p[2]);
    const Pt cd = Mid(p[2], p[3]);
    const Pt abc = Mid(ab, bc);
    const Pt bcd = Mid(bc, cd);
    const Pt m = Mid(abc, bcd);
    AddCurve(segs, curve, {p[0], ab, abc, m}, rule, depth + 1);
    AddCurve(segs, curve, {m, bcd, cd, p[3]}, rule, depth + 1);
}

// The path in device space, its points in range (Locate), curves as the rule says.
std::vector<Subpath> DeviceSubpaths(const ZGNativePath& path, const DeviceMap& map,
                                    const CurveRule& rule) {
    std::vector<Subpath> subpaths;
    Pt current{};
    uint32_t curves = 0;
    // The open subpath; a segment after a close starts a new one at the closed one's start.
    const auto segs = [&]() -> std::vector<Seg>* {
        if (subpaths.empty() || subpaths.back().closed) subpaths.push_back({current, {}, false});
        return &subpaths.back().segs;
    };
    for (const ZGNativePathElement& e : path.Elements()) {
        switch (e.type) {
            case ZGNativePathElementType::kMoveTo:
                current = map(e.points[0]);
                subpaths.push_back({current, {}, false});
                break;
            case ZGNativePathElementType::kLineTo: {
                const Pt end = map(e.points[0]);
                segs()->push_back(LineTo(end));
                current = end;
                break;
            }
            case ZGNativePathElementType::kQuadCurveTo: {
                constexpr double k = 2.0 / 3.0;
                const Pt control = map(e.points[0]);
                const Pt end = map(e.points[1]);
                AddCurve(
                    segs(), ++curves,
                    {current, current + (control - current) * k, end + (control - end) * k, end},
                    rule, 0);
                current = end;
                break;
            }
            case ZGNativePathElementType::kCubicCurveTo: {
                const Pt end = map(e.points[2]);
                AddCurve(segs(), ++curves, {current, map(e.points[0]), map(e.points[1]), end}, rule,
                         0);
                current = end;
                break;
            }
            case ZGNativePathElementType::kCloseSubpath:
                if (!subpaths.empty()) {
                    subpaths.back().closed = true;
                    current = subpaths.back().start;
                }
                break;
        }
    }
    return subpaths;
}

void AppendSegs(cairo_t* cr, Pt start, const std::vector<Seg>& segs, bool close) {
    cairo_move_to(cr, start.x, start.y);
    for (const Seg& s : segs) {
        if (s.kind == SegKind::kCubic) {
            cairo_curve_to(cr, s.c1.x, s.c1.y, s.c2.x, s.c2.y, s.end.x, s.end.y);
        } else {
            cairo_line_to(cr, s.end.x, s.end.y);
        }
    }
    if (close) cairo_close_path(cr);
}

// A closed polygon being cut: each vertex with the edge arriving at it from the one before (the
// first's from the last), a line or a curve that lies inside the guard.
struct RingVertex {
    Pt p;
    bool curve = false;
    Pt c1{}, c2{};
};
using Ring = std::vector<RingVertex>;

// Keeps the part of the ring on the inside of one side of a box: where coordinate axis (0 for x,
// 1 for y) is at least bound when above, at most bound otherwise.
void CutRing(const Ring& in, int axis, double bound, bool above, Ring* out) {
    out->clear();
    if (in.empty()) return;
    const auto coordinate = [axis](Pt p) { return axis == 0 ? p.x : p.y; };
    const auto inside = [&](Pt p) {
        return above ? coordinate(p) >= bound : coordinate(p) <= bound;
    };
    Pt previous = in.back().p;
    bool previousInside = inside(previous);
    for (const RingVertex& v : in) {
        const bool vInside = inside(v.p);
        if (v.curve || (previousInside && vInside)) {
            out->push_back(v);
        } else if (previousInside != vInside) {
            const double t =
                (bound - coordinate(previous)) / (coordinate(v.p) - coordinate(previous));
            Pt crossing = Lerp(previous, v.p, t);
            (axis == 0 ? crossing.x : crossing.y) = bound;
            out->push_back({crossing});
            if (vInside) out->push_back(v);
        }
        previous = v.p;
        previousInside = vInside;
    }
}

void CutRingToBox(Ring* ring, const Box& box, Ring* scratch) {
    CutRing(*ring, 0, box.x0, true, scratch);
    CutRing(*scratch, 0, box.x1, false, ring);
    CutRing(*ring, 1, box.y0, true, scratch);
    CutRing(*scratch, 1, box.y1, false, ring);
}

void AppendRing(cairo_t* cr, const Ring& ring) {
    if (ring.empty()) return;
    cairo_move_to(cr, ring[0].p.x, ring[0].p.y);
    for (size_t i = 1; i <= ring.size(); ++i) {
        const RingVertex& v = ring[i % ring.size()];
        if (v.curve) {
            cairo_curve_to(cr, v.c1.x, v.c1.y, v.c2.x, v.c2.y, v.p.x, v.p.y);
        } else if (i < ring.size()) {
            cairo_line_to(cr, v.p.x, v.p.y);
        }
    }
    cairo_close_path(cr);
}

void AppendFillCut(cairo_t* cr, const std::vector<Subpath>& subpaths, const Box& guard) {
    Ring ring;
    Ring scratch;
    for (const Subpath& sp : subpaths) {
        ring.clear();
        // The start's edge is the line that closes the subpath.
        ring.push_back({sp.start});
        for (const Seg& s : sp.segs) {
            ring.push_back({s.end, s.kind == SegKind::kCubic, s.c1, s.c2});
        }
        CutRingToBox(&ring, guard, &scratch);
        AppendRing(cr, ring);
    }
}

// Where the line a→b lies inside the box, as the parameters t0 ≤ t1 of a + t·(b − a): exactly 0
// when a is inside, exactly 1 when b is. False when the line misses the box.
bool ClipLine(Pt a, Pt b, const Box& box, double* t0, double* t1) {
    double lo = 0.0;
    double hi = 1.0;
    const auto side = [&](double from, double delta, double min, double max) {
        if (delta == 0.0) return from >= min && from <= max;
        double ta = (min - from) / delta;
        double tb = (max - from) / delta;
        if (ta > tb) std::swap(ta, tb);
        lo = std::max(lo, ta);
        hi = std::min(hi, tb);
        return lo <= hi;
    };
    if (!side(a.x, b.x - a.x, box.x0, box.x1) || !side(a.y, b.y - a.y, box.y0, box.y1)) {
        return false;
    }
    *t0 = lo;
    *t1 = hi;
    return true;
}

bool LiesInside(const Subpath& sp, const Box& box) {
    return box.Contains(sp.start) && std::all_of(sp.segs.begin(), sp.segs.end(),
                                                 [&](const Seg& s) { return box.Contains(s.end); });
}

void AppendStrokeCut(cairo_t* cr, const std::vector<Subpath>& subpaths, const Box& guard) {
    struct Piece {
        Pt start;
        std::vector<Seg> segs;
    };
    std::vector<Piece> pieces;
    for (const Subpath& sp : subpaths) {
        if (LiesInside(sp, guard)) {
            AppendSegs(cr, sp.start, sp.segs, sp.closed);
            continue;
        }
        pieces.clear();
        bool open = false;
        Pt from = sp.start;
        const auto follow = [&](const Seg& s) {
            if (s.kind == SegKind::kCubic) {
                if (!open) pieces.push_back({from, {}});
                open = true;
                pieces.back().segs.push_back(s);
            } else if (double t0 = 0.0, t1 = 0.0; ClipLine(from, s.end, guard, &t0, &t1)) {
                if (t0 > 0.0 || !open) {
                    pieces.push_back({t0 > 0.0 ? guard.Clamped(Lerp(from, s.end, t0)) : from, {}});
                }
                pieces.back().segs.push_back(
                    LineTo(t1 < 1.0 ? guard.Clamped(Lerp(from, s.end, t1)) : s.end));
                open = t1 >= 1.0;
            } else {
                open = false;
            }
            from = s.end;
        };
        for (const Seg& s : sp.segs) follow(s);
        if (sp.closed) follow(LineTo(sp.start));
        // Cut apart, a closed subpath keeps its join at the start: the piece that ends there runs
        // on into the one that starts there.
        if (sp.closed && open && pieces.size() > 1 && guard.Contains(sp.start)) {
            Piece& last = pieces.back();
            last.segs.insert(last.segs.end(), pieces.front().segs.begin(),
                             pieces.front().segs.end());
            pieces.front() = std::move(last);
            pieces.pop_back();
        }
        for (const Piece& piece : pieces) AppendSegs(cr, piece.start, piece.segs, false);
    }
}

// The drawing state's line settings, and how far in device space they reach from the path.
struct PenShape {
    double half = 0.0;  // half the line width, in the pen's space (the user space)
    cairo_line_cap_t cap = CAIRO_LINE_CAP_BUTT;
    cairo_line_join_t join = CAIRO_LINE_JOIN_MITER;
    double miterLimit = 0.0;
    cairo_matrix_t ctm{};  // the pen's space to device space
    double radius = 0.0;   // the pen's largest half width in device space
    double reach = 0.0;    // the furthest any part of the stroke lies from the path: miter tips
                           // at most the limit times the half width away, square caps √2 times
};

PenShape ReadPen(cairo_t* cr) {
    PenShape pen;
    pen.half = cairo_get_line_width(cr) / 2.0;
    pen.cap = cairo_get_line_cap(cr);
    pen.join = cairo_get_line_join(cr);
    pen.miterLimit = cairo_get_miter_limit(cr);
    cairo_get_matrix(cr, &pen.ctm);
    const cairo_matrix_t& m = pen.ctm;
    const double stretch =
        (std::hypot(m.xx + m.yy, m.yx - m.xy) + std::hypot(m.xx - m.yy, m.yx + m.xy)) / 2.0;
    pen.radius = pen.half * stretch;
    double factor = 1.0;
    if (pen.join == CAIRO_LINE_JOIN_MITER) factor = std::max(factor, pen.miterLimit);
    if (pen.cap == CAIRO_LINE_CAP_SQUARE) factor = std::max(factor, std::sqrt(2.0));
    pen.reach = pen.radius * factor;
    return pen;
}

// Outlines strokes too wide for Cairo (see the file comment). Directions are taken in the pen's
// space, where the pen is a circle; points stay in device space.
class Outliner {
public:
    Outliner(cairo_t* cr, const PenShape& pen, const Box& clip) : fCr(cr), fPen(pen), fClip(clip) {}

    void Stroke(const Subpath& sp) {
        fEdges.clear();
        Pt from = sp.start;
        const auto add = [&](Pt to, uint32_t curve) {
            if (!(to == from)) fEdges.push_back({from, to, curve, PenDirection(to - from)});
            from = to;
        };
        for (const Seg& s : sp.segs) add(s.end, s.curve);
        if (sp.closed) add(sp.start, 0);
        if (fEdges.empty()) {
            // Cairo marks a subpath that stays on one point with a round cap's dot, once it has
            // a segment or is closed.
            if (fPen.cap == CAIRO_LINE_CAP_ROUND && (!sp.segs.empty() || sp.closed)) {
                Pie(sp.start, 0.0, 2.0 * kPi);
            }
            return;
        }
        for (const Edge& e : fEdges) Segment(e);
        for (size_t i = 1; i < fEdges.size(); ++i) Join(fEdges[i - 1], fEdges[i]);
        if (sp.closed) {
            Join(fEdges.back(), fEdges.front());
        } else {
            Cap(fEdges.front().a, fEdges.front().dir * -1.0);
            Cap(fEdges.back().b, fEdges.back().dir);
        }
    }

private:
    struct Edge {
        Pt a, b;
        uint32_t curve;
        Pt dir;  // unit, in the pen's space
    };

    // The unit direction in the pen's space of a device vector: through the inverse of the
    // transformation's linear part, taken as its adjugate over the sign of the determinant so
    // that no large number arises.
    Pt PenDirection(Pt v) const {
        const cairo_matrix_t& m = fPen.ctm;
        const double scale = std::max(std::fabs(v.x), std::fabs(v.y));
        v = v * (1.0 / scale);
        const double sign = m.xx * m.yy - m.xy * m.yx < 0.0 ? -1.0 : 1.0;
        const Pt u{sign * (m.yy * v.x - m.xy * v.y), sign * (m.xx * v.y - m.yx * v.x)};
        return u * (1.0 / std::hypot(u.x, u.y));
    }
    // The device offset of the pen's edge in the pen's unit direction w.
    Pt Offset(Pt w) const {
        const cairo_matrix_t& m = fPen.ctm;
        return Pt{m.xx * w.x + m.xy * w.y, m.yx * w.x + m.yy * w.y} * fPen.half;
    }
    Pt EdgeAt(Pt centre, double angle) const {
        return centre + Offset({std::cos(angle), std::sin(angle)});
    }

    void Segment(const Edge& e) {
        const Pt n = Offset(LeftOf(e.dir));
        fPolygon = {e.a - n, e.b - n, e.b + n, e.a + n};
        AppendPolygon();
    }

    // The join where edge `in` meets edge `out`: the pen's join, round between the pieces of one
    // curve as Cairo joins them. Parts are wound counter-clockwise in the pen's space, as the
    // segments are, so that the non-zero rule takes their union.
    void Join(const Edge& in, const Edge& out) {
        const Pt u1 = in.dir;
        const Pt u2 = out.dir;
        const Pt v = out.a;
        const double cross = u1.x * u2.y - u1.y * u2.x;
        const double dot = u1.x * u2.x + u1.y * u2.y;
        if (cross == 0.0 && dot > 0.0) return;
        // A turn back is taken as a left turn: the join then covers the end beyond v.
        const bool left = cross >= 0.0;
        const cairo_line_join_t join =
            in.curve != 0 && in.curve == out.curve ? CAIRO_LINE_JOIN_ROUND : fPen.join;
        if (join == CAIRO_LINE_JOIN_ROUND) {
            const double sweep = std::fabs(std::atan2(cross, dot));
            Pie(v, AngleOf(left ? RightOf(u1) : LeftOf(u2)), sweep);
            return;
        }
        const Pt o1 = left ? RightOf(u1) : LeftOf(u1);
        const Pt o2 = left ? RightOf(u2) : LeftOf(u2);
        // Cairo's test: the miter is at most the limit times the line width long.
        const double limit = fPen.miterLimit;
        const bool miter = join == CAIRO_LINE_JOIN_MITER && 2.0 <= limit * limit * (1.0 + dot);
        fPolygon = {v, v + Offset(o1)};
        if (miter) fPolygon.push_back(v + Offset((o1 + o2) * (1.0 / (1.0 + dot))));
        fPolygon.push_back(v + Offset(o2));
        if (!left) std::reverse(fPolygon.begin(), fPolygon.end());
        AppendPolygon();
    }

    // The cap at p of a stroke leaving in the pen's unit direction outward.
    void Cap(Pt p, Pt outward) {
        switch (fPen.cap) {
            case CAIRO_LINE_CAP_SQUARE: {
                const Pt n = Offset(LeftOf(outward));
                const Pt e = Offset(outward);
                fPolygon = {p - n, p - n + e, p + n + e, p + n};
                AppendPolygon();
                break;
            }
            case CAIRO_LINE_CAP_ROUND:
                Pie(p, AngleOf(RightOf(outward)), kPi);
                break;
            default:
                break;
        }
    }

    // The pen's sector at centre from angle start, counter-clockwise over sweep (0 to 2π).
    void Pie(Pt centre, double start, double sweep) {
        fPolygon = {centre, EdgeAt(centre, start)};
        const int quarters = std::max(1, static_cast<int>(std::ceil(sweep / (kPi / 2.0))));
        for (int i = 0; i < quarters; ++i) {
            Arc(centre, start + sweep * i / quarters, start + sweep * (i + 1) / quarters, 0);
        }
        AppendPolygon();
    }

    // Appends the points of the pen's edge around centre after angle a0 up to a1 (at most a
    // quarter turn on), halving while a piece bulges more than kFlatness from its chord, unless it
    // lies beyond one side of the clip: within the triangle of its chord and tangents, it then
    // stays beyond that side as its chord does.
    void Arc(Pt centre, double a0, double a1, int depth) {
        const double half = 0.5 * (a1 - a0);
        const double bulge = 2.0 * fPen.radius * std::pow(std::sin(0.5 * half), 2);
        if (depth < kMaxArcDepth && bulge > kFlatness) {
            const double mid = a0 + half;
            const Pt apex =
                centre + Offset({std::cos(mid), std::sin(mid)}) * (1.0 / std::cos(half));
            const std::array<Pt, 3> hull{EdgeAt(centre, a0), apex, EdgeAt(centre, a1)};
            if (!BeyondOneSide(hull, fClip)) {
                Arc(centre, a0, mid, depth + 1);
                Arc(centre, mid, a1, depth + 1);
                return;
            }
        }
        fPolygon.push_back(EdgeAt(centre, a1));
    }

    void AppendPolygon() {
        fRing.clear();
        for (const Pt& p : fPolygon) fRing.push_back({p});
        CutRingToBox(&fRing, fClip, &fScratch);
        AppendRing(fCr, fRing);
    }

    cairo_t* fCr;
    PenShape fPen;
    Box fClip;
    std::vector<Edge> fEdges;
    std::vector<Pt> fPolygon;
    Ring fRing;
    Ring fScratch;
};

// Sets the path as it stands when it lies inside the guard, else its device subpaths as cut adds
// them; false when a point is not finite.
template <class Cut>
bool SetGuardedPath(cairo_t* cr, const ZGNativePath& path, const ZGAffineTransform& t,
                    const DeviceMap& map, const Box& guard, Cut cut) {
    switch (Locate(path, map, guard)) {
        case Extent::kNotFinite:
            return false;
        case Extent::kInside:
            AppendPlain(cr, path, t);
            return true;
        case Extent::kBeyond:
            break;
    }
    const std::vector<Subpath> subpaths =
        DeviceSubpaths(path, map, CurveRule{guard, true, kMaxCurveDepth});
    InDeviceSpace(cr, [&] { cut(subpaths, guard); });
    return true;
}

}  // namespace

bool ZGCairoSetNativePath(cairo_t* cr, const ZGNativePath& path, const ZGAffineTransform& t) {
    cairo_new_path(cr);
    cairo_matrix_t ctm;
    cairo_get_matrix(cr, &ctm);
    return SetGuardedPath(cr, path, t, DeviceMap(ctm, t), SurfaceBox(cr).Widened(kGuardMargin),
                          [cr](const std::vector<Subpath>& subpaths, const Box& guard) {
                              AppendFillCut(cr, subpaths, guard);
                          });
}

bool ZGCairoSetStrokePath(cairo_t* cr, const ZGNativePath& path, const ZGAffineTransform& t,
                          ZGCairoStrokeKind* kind) {
    cairo_new_path(cr);
    *kind = ZGCairoStrokeKind::kStroke;
    const PenShape pen = ReadPen(cr);
    if (!(pen.reach <= kMaxCoordinate)) return false;
    const DeviceMap map(pen.ctm, t);
    const Box surface = SurfaceBox(cr);
    if (pen.reach <= kMaxCairoPenReach) {
        return SetGuardedPath(cr, path, t, map, surface.Widened(kGuardMargin + pen.reach),
                              [cr](const std::vector<Subpath>& subpaths, const Box& guard) {
                                  AppendStrokeCut(cr, subpaths, guard);
                              });
    }
    if (Locate(path, map, surface) == Extent::kNotFinite) return false;
    *kind = ZGCairoStrokeKind::kOutline;
    const Box clip = surface.Widened(kOutlineMargin);
    const std::vector<Subpath> subpaths =
        DeviceSubpaths(path, map, CurveRule{clip.Widened(pen.reach), false, kMaxOutlineCurveDepth});
    Outliner outliner(cr, pen, clip);
    InDeviceSpace(cr, [&] {
        for (const Subpath& sp : subpaths) outliner.Stroke(sp);
    });
    return true;
}

void ZGCairoStrokePath(cairo_t* cr, ZGCairoStrokeKind kind) {
    if (kind == ZGCairoStrokeKind::kStroke) {
        cairo_stroke(cr);
        return;
    }
    const cairo_fill_rule_t rule = cairo_get_fill_rule(cr);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    cairo_fill(cr);
    cairo_set_fill_rule(cr, rule);
}
