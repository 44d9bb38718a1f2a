#include "plugins/notation/engraver/GuidoGlyphs.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <utility>

#include "graphics/low/ZGNativePath.h"
#include "graphics/paths/ZGPath.h"
#include "graphics/text/ZGFont.h"
#include "kernel/text/ZKStringEncoding.h"
#include "plugins/notation/engraver/GuidoEngine.h"

namespace {

constexpr float kSpace = 50.0f;
// The size the outlines are read at; they are scaled to their ink height afterwards.
constexpr double kReadSize = 100.0;
// Curves are first cut finely, to this share of the tolerance, and the polygon is then thinned
// to the points the rest of the tolerance cannot spare: fewer points than cutting each curve to
// the tolerance on its own, which rounds every curve's count up and keeps points where the
// outline runs straight.
constexpr double kFineShare = 0.125;
constexpr int kMaxCurvePieces = 256;

// The pieces that keep a curve whose second difference is (dx, dy) within the tolerance.
int CurvePieces(double dx, double dy, double factor, double tolerance) {
    const double d = std::sqrt(dx * dx + dy * dy) * factor;
    const int n = static_cast<int>(std::ceil(std::sqrt(d / tolerance)));
    return std::clamp(n, 1, kMaxCurvePieces);
}

// Ink heights in staff spaces.
struct GlyphHeight {
    char32_t code;
    float spaces;
};

constexpr GlyphHeight kHeights[] = {
    {kGlyphClefG, 7.0f},         {kGlyphClefF, 3.3f},         {kGlyphClefC, 4.0f},
    {kGlyphHeadBlack, 1.0f},     {kGlyphHeadHollow, 1.0f},    {kGlyphHeadWhole, 1.0f},
    {kGlyphRestWhole, 0.5f},     {kGlyphRestWhole + 1, 0.5f}, {kGlyphRestWhole + 2, 2.8f},
    {kGlyphRestWhole + 3, 1.9f}, {kGlyphRestWhole + 4, 2.9f}, {kGlyphRestWhole + 5, 3.9f},
    {kGlyphRestWhole + 6, 4.9f}, {kGlyphSharp, 2.6f},         {kGlyphFlat, 2.2f},
    {kGlyphNatural, 2.6f},       {kGlyphDoubleSharp, 1.0f},   {kGlyphDoubleFlat, 2.2f},
};

double SignedArea(const std::vector<GuidoPoint>& points) {
    if (points.empty()) return 0.0;
    double area = 0.0;
    const GuidoPoint* a = &points.back();
    for (const GuidoPoint& b : points) {
        area += static_cast<double>(a->x) * b.y - static_cast<double>(b.x) * a->y;
        a = &b;
    }
    return area / 2.0;
}

using Contours = std::vector<std::vector<ZGPoint>>;

// The outline's contours as polygons, curves cut into as few straight pieces as keep them within
// the tolerance (in the outline's units).
Contours Flatten(const ZGPath& path, double tolerance) {
    Contours contours;
    const ZGPoint origin = path.Origin();
    ZGPoint current;
    auto at = [&](const ZGNativePoint& p) { return ZGPoint{p.x + origin.x, p.y + origin.y}; };
    for (const ZGNativePathElement& e : path.NativePath().Elements()) {
        switch (e.type) {
            case ZGNativePathElementType::kMoveTo:
                contours.emplace_back();
                current = at(e.points[0]);
                contours.back().push_back(current);
                break;
            case ZGNativePathElementType::kLineTo:
                if (contours.empty()) contours.emplace_back();
                current = at(e.points[0]);
                contours.back().push_back(current);
                break;
            case ZGNativePathElementType::kQuadCurveTo: {
                if (contours.empty()) contours.emplace_back();
                const ZGPoint c = at(e.points[0]);
                const ZGPoint end = at(e.points[1]);
                const int pieces = CurvePieces(current.x - 2 * c.x + end.x,
                                               current.y - 2 * c.y + end.y, 0.25, tolerance);
                for (int i = 1; i <= pieces; ++i) {
                    const double t = static_cast<double>(i) / pieces;
                    const double u = 1.0 - t;
                    contours.back().push_back(
                        ZGPoint{u * u * current.x + 2 * u * t * c.x + t * t * end.x,
                                u * u * current.y + 2 * u * t * c.y + t * t * end.y});
                }
                current = end;
                break;
            }
            case ZGNativePathElementType::kCubicCurveTo: {
                if (contours.empty()) contours.emplace_back();
                const ZGPoint c1 = at(e.points[0]);
                const ZGPoint c2 = at(e.points[1]);
                const ZGPoint end = at(e.points[2]);
                const double ax = current.x - 2 * c1.x + c2.x;
                const double ay = current.y - 2 * c1.y + c2.y;
                const double bx = c1.x - 2 * c2.x + end.x;
                const double by = c1.y - 2 * c2.y + end.y;
                const int pieces = ax * ax + ay * ay > bx * bx + by * by
                                       ? CurvePieces(ax, ay, 0.75, tolerance)
                                       : CurvePieces(bx, by, 0.75, tolerance);
                for (int i = 1; i <= pieces; ++i) {
                    const double t = static_cast<double>(i) / pieces;
                    const double u = 1.0 - t;
                    const double a = u * u * u;
                    const double b = 3 * u * u * t;
                    const double c = 3 * u * t * t;
                    const double d = t * t * t;
                    contours.back().push_back(
                        ZGPoint{a * current.x + b * c1.x + c * c2.x + d * end.x,
                                a * current.y + b * c1.y + c * c2.y + d * end.y});
                }
                current = end;
                break;
            }
            case ZGNativePathElementType::kCloseSubpath:
                break;
        }
    }
    std::erase_if(contours, [](const std::vector<ZGPoint>& c) { return c.size() < 3; });
    return contours;
}

// The distance from p to the segment a–b.
double DistanceToSegment(const ZGPoint& p, const ZGPoint& a, const ZGPoint& b) {
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double length2 = dx * dx + dy * dy;
    double t = length2 > 0.0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / length2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// Whether every point strictly between points[from] and points[to] (indexes taken round the
// ring) lies within tolerance of the chord between them.
bool ChordHolds(const std::vector<ZGPoint>& points, size_t from, size_t to, double tolerance) {
    const size_t n = points.size();
    for (size_t i = (from + 1) % n; i != to; i = (i + 1) % n) {
        if (DistanceToSegment(points[i], points[from], points[to]) > tolerance) return false;
    }
    return true;
}

// The closed polygon with only the points needed to stay within tolerance of it: from each
// point kept, the chord reaches as far along the ring as it can while every point it passes
// lies within tolerance. On a smooth outline this keeps about as few points as a polygon
// within the tolerance needs, where halving at the farthest point would keep up to twice that.
// The points farthest left, right, up and down are always kept, so that the symbol's ink box,
// by which it is placed, stays that of its outline.
std::vector<ZGPoint> Thin(const std::vector<ZGPoint>& points, double tolerance) {
    const size_t n = points.size();
    if (n < 4) return points;
    std::vector<bool> fixed(n + 1, false);
    size_t extremes[4] = {0, 0, 0, 0};
    for (size_t i = 1; i < n; ++i) {
        if (points[i].x < points[extremes[0]].x) extremes[0] = i;
        if (points[i].x > points[extremes[1]].x) extremes[1] = i;
        if (points[i].y < points[extremes[2]].y) extremes[2] = i;
        if (points[i].y > points[extremes[3]].y) extremes[3] = i;
    }
    for (size_t e : extremes) fixed[e] = true;
    fixed[0] = fixed[n] = true;
    std::vector<ZGPoint> thinned{points[0]};
    size_t from = 0;
    while (from < n) {
        size_t to = from + 1;
        // The ring closes at point 0 (index n).
        while (to < n && !fixed[to] && ChordHolds(points, from, (to + 1) % n, tolerance)) ++to;
        if (to >= n) break;
        thinned.push_back(points[to]);
        from = to;
    }
    return thinned;
}

std::unique_ptr<GuidoGlyph> MakeGlyph(char32_t code, float inkSpaces, double flatness) {
    const ZGFont font(kGuidoMusicFamily, kReadSize, kZGFontStyleRegular);
    ZKUniStringArray text;
    if (code > 0xFFFF) {
        const char32_t v = code - 0x10000;
        text.push_back(static_cast<uint16_t>(0xD800 + (v >> 10)));
        text.push_back(static_cast<uint16_t>(0xDC00 + (v & 0x3FF)));
    } else {
        text.push_back(static_cast<uint16_t>(code));
    }
    ZGPath path;
    if (!path.AddUText(text, font, ZGPoint{0.0, 0.0}, kZGTextAlignmentLeft)) return nullptr;
    // The scale first, from the outline's own box, so that the curves are cut for the size
    // they are drawn at.
    const ZGRect outline = path.GetFlattenedBoundingBox();
    if (!(outline.y1 > outline.y0)) return nullptr;
    const double drawnScale = inkSpaces * kSpace / (outline.y1 - outline.y0);
    const double tolerance = flatness / drawnScale;
    Contours contours = Flatten(path, tolerance * kFineShare);
    for (auto& contour : contours) contour = Thin(contour, tolerance * (1.0 - kFineShare));
    std::erase_if(contours, [](const std::vector<ZGPoint>& c) { return c.size() < 3; });
    if (contours.empty()) return nullptr;
    double x0 = contours[0][0].x;
    double x1 = x0;
    double y0 = contours[0][0].y;
    double y1 = y0;
    for (const auto& contour : contours) {
        for (const ZGPoint& p : contour) {
            x0 = std::min(x0, p.x);
            x1 = std::max(x1, p.x);
            y0 = std::min(y0, p.y);
            y1 = std::max(y1, p.y);
        }
    }
    if (!(y1 > y0)) return nullptr;
    // The outline's y grows upward; the page's downward, from the ink box's top.
    const double scale = inkSpaces * kSpace / (y1 - y0);
    auto glyph = std::make_unique<GuidoGlyph>();
    glyph->width = static_cast<float>((x1 - x0) * scale);
    glyph->height = static_cast<float>((y1 - y0) * scale);
    size_t outer = 0;
    double outerArea = 0.0;
    for (const auto& contour : contours) {
        std::vector<GuidoPoint> points;
        points.reserve(contour.size());
        for (const ZGPoint& p : contour) {
            points.push_back(GuidoPoint{static_cast<float>((p.x - x0) * scale),
                                        static_cast<float>((y1 - p.y) * scale)});
        }
        const double area = std::fabs(SignedArea(points));
        if (area > outerArea) {
            outerArea = area;
            outer = glyph->contours.size();
        }
        glyph->contours.push_back(std::move(points));
    }
    // The largest contour bounds ink whichever convention the face follows; every contour turns
    // with it, so holes stay holes.
    if (!GuidoPolygonWindsForDevice(glyph->contours[outer])) {
        for (auto& contour : glyph->contours) std::reverse(contour.begin(), contour.end());
    }
    return glyph;
}

std::map<char32_t, std::unique_ptr<GuidoGlyph>>& Cache() {
    static auto* cache = new std::map<char32_t, std::unique_ptr<GuidoGlyph>>();
    return *cache;
}

}  // namespace

bool GuidoPolygonWindsForDevice(const std::vector<GuidoPoint>& points) {
    return SignedArea(points) < 0.0;
}

const GuidoGlyph* GuidoGetGlyph(char32_t code) {
    auto& cache = Cache();
    const auto found = cache.find(code);
    if (found != cache.end()) return found->second.get();
    for (const GlyphHeight& h : kHeights) {
        if (h.code != code) continue;
        std::unique_ptr<GuidoGlyph> glyph = MakeGlyph(code, h.spaces, kGuidoGlyphFlatness);
        const GuidoGlyph* result = glyph.get();
        if (glyph != nullptr) cache.emplace(code, std::move(glyph));
        return result;
    }
    return nullptr;
}

std::unique_ptr<GuidoGlyph> GuidoMakeGlyph(char32_t code, double flatness) {
    if (!(flatness > 0.0)) return nullptr;
    for (const GlyphHeight& h : kHeights) {
        if (h.code == code) return MakeGlyph(code, h.spaces, flatness);
    }
    return nullptr;
}

void GuidoClearGlyphs() {
    Cache().clear();
}
