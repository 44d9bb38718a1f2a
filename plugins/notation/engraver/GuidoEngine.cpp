#include "plugins/notation/engraver/GuidoEngine.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "graphics/text/ZGFont.h"
#include "kernel/system/ZKLog.h"
#include "plugins/notation/engraver/GuidoGlyphs.h"
#include "plugins/notation/engraver/GuidoMusic.h"
#include "plugins/notation/engraver/VGDevice.h"

bool gCanDeinit = false;

namespace {

constexpr float kSpace = 50.0f;
// Staff lines and ledgers are drawn 4 units thick, stems and bars 3.5: the band of two of the
// device's 2-unit bars side by side, offset this much from the line.
constexpr float kLineOffset = 1.0f;
constexpr float kStemOffset = 0.75f;
constexpr float kDeviceHalfBar = 1.0f;
constexpr float kMeterFontSize = 140.0f;
constexpr int kMeterFontWeight = 2;
constexpr float kDotRadius = 0.2f * kSpace;

// What the engine keeps between calls.
struct EngineState {
    bool initialised = false;
    // The serial of the device the engine was started with (0 for none).
    uint64_t device = 0;
    std::set<std::string> loggedTags;
    // The one text font made on a device, and that device's serial.
    uint64_t fontDevice = 0;
    const GFontInfos* textFont = nullptr;
};

EngineState*& StatePointer() {
    static EngineState* state = new EngineState();
    return state;
}

EngineState& State() {
    return *StatePointer();
}

// At exit the engine's state and glyphs are freed only when its user has said it may be: until
// then a device may still hold what the engine made on it.
struct ExitRelease {
    ~ExitRelease() {
        if (!gCanDeinit) return;
        delete StatePointer();
        StatePointer() = nullptr;
        GuidoClearGlyphs();
    }
} sExitRelease;

const ZKStringArray& DefaultFontList() {
    return ZGFont::GetFontNameList();
}

GuidoFontListProc sFontListProc = &DefaultFontList;
bool sRecordTexts = false;

std::string& LastText() {
    static auto* text = new std::string();
    return *text;
}

void LogSkippedTag(const std::string& name) {
    if (!State().loggedTags.insert(name).second) return;
    ZKLog("### WARNING: the engraver skips the tag \\%s\n", name.c_str());
}

// The coordinates handed to the device, kept from one drawing to the next: a score draws
// thousands of outlines, and the vectors made and freed for each of them took a fifth of its
// time. The engine runs on one thread (the builder's), as its state does.
struct Scratch {
    std::vector<GuidoPoint> points;
    std::vector<float> xs;
    std::vector<float> ys;
};

Scratch& DrawScratch() {
    static auto* scratch = new Scratch();
    return *scratch;
}

// Hands the scratch's coordinates to the device as one polygon.
void PolygonOfScratch(VGDevice* device, Scratch& scratch) {
    device->Polygon(scratch.xs.data(), scratch.ys.data(), static_cast<int>(scratch.xs.size()));
}

// Adds the scratch's points as a polygon, turned so that it winds as the device's bars once the
// device has added it.
void Fill(VGDevice* device, Scratch& scratch) {
    std::vector<GuidoPoint>& points = scratch.points;
    if (!GuidoPolygonWindsForDevice(points)) std::reverse(points.begin(), points.end());
    scratch.xs.resize(points.size());
    scratch.ys.resize(points.size());
    for (size_t i = 0; i < points.size(); ++i) {
        scratch.xs[i] = points[i].x;
        scratch.ys[i] = points[i].y;
    }
    PolygonOfScratch(device, scratch);
}

// A line as the band that two of the device's bars, offset to either side, would cover: one
// outline of four corners rather than two of the device's bars, half the path for the same ink.
// A line without length adds nothing, as the device's own lines do.
void Line(VGDevice* device, float x1, float y1, float x2, float y2, float offset) {
    if (x1 == x2 && y1 == y2) return;
    const bool vertical = x1 == x2;
    const float h = offset + kDeviceHalfBar;
    const float dx = vertical ? h : 0.0f;
    const float dy = vertical ? 0.0f : h;
    Scratch& scratch = DrawScratch();
    std::vector<GuidoPoint>& points = scratch.points;
    points.clear();
    points.push_back(GuidoPoint{x1 - dx, y1 - dy});
    points.push_back(GuidoPoint{x2 - dx, y2 - dy});
    points.push_back(GuidoPoint{x2 + dx, y2 + dy});
    points.push_back(GuidoPoint{x1 + dx, y1 + dy});
    Fill(device, scratch);
}

void DrawGlyph(VGDevice* device, const GRElement& e) {
    const GuidoGlyph* g = GuidoGetGlyph(e.glyph);
    if (g == nullptr) return;
    Scratch& scratch = DrawScratch();
    for (const auto& contour : g->contours) {
        scratch.xs.resize(contour.size());
        scratch.ys.resize(contour.size());
        for (size_t i = 0; i < contour.size(); ++i) {
            scratch.xs[i] = contour[i].x + e.x;
            scratch.ys[i] = contour[i].y + e.y;
        }
        PolygonOfScratch(device, scratch);
    }
}

// A flag hanging from the stem's end at (x, y), down the stem (sign 1 for an up-stem, whose
// flags hang downward, −1 for a down-stem); flags of a group are shorter, so that the last one
// keeps clear of the head.
void DrawFlag(VGDevice* device, float x, float y, float sign, float length) {
    static constexpr GuidoPoint kShape[] = {
        {0.0f, 0.0f}, {0.12f, 0.45f}, {0.45f, 0.9f},  {0.85f, 1.45f}, {1.0f, 2.05f},
        {0.8f, 2.8f}, {0.86f, 2.2f},  {0.72f, 1.75f}, {0.38f, 1.35f}, {0.0f, 1.0f},
    };
    Scratch& scratch = DrawScratch();
    scratch.points.clear();
    for (const GuidoPoint& p : kShape)
        scratch.points.push_back(GuidoPoint{x + p.x * kSpace, y + sign * p.y * length * kSpace});
    Fill(device, scratch);
}

void DrawDot(VGDevice* device, float x, float y) {
    Scratch& scratch = DrawScratch();
    scratch.points.clear();
    constexpr int kSides = 12;
    for (int i = 0; i < kSides; ++i) {
        const double a = 2.0 * std::numbers::pi * i / kSides;
        scratch.points.push_back(GuidoPoint{x + static_cast<float>(kDotRadius * std::cos(a)),
                                            y + static_cast<float>(kDotRadius * std::sin(a))});
    }
    Fill(device, scratch);
}

const GFontInfos* TextFont(VGDevice* device) {
    EngineState& state = State();
    if (state.fontDevice != device->GetSerial() || state.textFont == nullptr) {
        state.textFont =
            device->CreateLFont("Times", kMeterFontSize, kMeterFontWeight, false, false);
        state.fontDevice = device->GetSerial();
    }
    return state.textFont;
}

void DrawMeter(VGDevice* device, const GRElement& e) {
    const GFontInfos* font = TextFont(device);
    if (font == nullptr) return;
    const GFontInfos* previous = device->SelectFont(font);
    const unsigned align = device->GetTextAlign();
    device->SetTextAlign(kVGAlignCenter | kVGAlignBase);
    const std::string num = std::to_string(e.value);
    const std::string den = std::to_string(e.value2);
    device->PrintAt(e.x, e.y, num.c_str(), static_cast<int>(num.size()));
    device->PrintAt(e.x, e.y2, den.c_str(), static_cast<int>(den.size()));
    device->SetTextAlign(align);
    device->SelectFont(previous);
}

void Draw(VGDevice* device, const GRMusic& music) {
    for (const GRElement& e : music.elements) {
        switch (e.kind) {
            case GRKind::kStaff:
                for (int i = 0; i < 5; ++i) {
                    const float y = e.y + static_cast<float>(i) * kSpace;
                    Line(device, e.x, y, e.x2, y, kLineOffset);
                }
                break;
            case GRKind::kJoin:
            case GRKind::kBar:
                Line(device, e.x, e.y, e.x, e.y2, kStemOffset);
                break;
            case GRKind::kStem:
                Line(device, e.x, e.y, e.x, e.y2, kStemOffset);
                break;
            case GRKind::kLedger:
                Line(device, e.x, e.y, e.x2, e.y, kLineOffset);
                break;
            case GRKind::kFlag:
                for (int i = 0; i < e.value; ++i) {
                    const float sign = e.value2 != 0 ? 1.0f : -1.0f;
                    DrawFlag(device, e.x, e.y + sign * static_cast<float>(i) * 0.75f * kSpace, sign,
                             e.value > 1 ? 0.8f : 1.0f);
                }
                break;
            case GRKind::kDot:
                DrawDot(device, e.x, e.y);
                break;
            case GRKind::kMeter:
                DrawMeter(device, e);
                break;
            case GRKind::kClef:
            case GRKind::kKeySign:
            case GRKind::kHead:
            case GRKind::kAccidental:
            case GRKind::kRest:
                DrawGlyph(device, e);
                break;
        }
    }
}

const char* AlterName(int alter) {
    switch (alter) {
        case -2:
            return "bb";
        case -1:
            return "b";
        case 1:
            return "#";
        case 2:
            return "##";
        default:
            return "n";
    }
}

}  // namespace

int GuidoInit(const GuidoInitDesc* desc) {
    if (desc == nullptr) return kGuidoErrBadParameter;
    EngineState& state = State();
    const uint64_t device = desc->graphicDevice != nullptr ? desc->graphicDevice->GetSerial() : 0;
    if (state.initialised && state.device == device) return kGuidoNoErr;
    // A start with another device is a new start: what the previous one kept (the names it
    // logged, the font it made) belongs to a device that may be gone.
    state = EngineState();
    if (!sFontListProc().Find(ZKString(kGuidoMusicFamily))) return kGuidoErrNoMusicFont;
    state.initialised = true;
    state.device = device;
    return kGuidoNoErr;
}

int GuidoParseBuffer(const char* text, size_t length, ARHandler* ar) {
    if (ar == nullptr) return kGuidoErrBadParameter;
    *ar = nullptr;
    if (!State().initialised) return kGuidoErrNotInitialized;
    if (text == nullptr) return kGuidoErrBadParameter;
    if (sRecordTexts) LastText().assign(text, length);
    auto* music = new (std::nothrow) ARMusic();
    if (music == nullptr) return kGuidoErrMemory;
    if (!GuidoParseText(text, length, music, &LogSkippedTag)) {
        delete music;
        return kGuidoErrParse;
    }
    *ar = music;
    return kGuidoNoErr;
}

int GuidoAR2GR(ARHandler ar, const GuidoLayoutSettings*, GRHandler* gr) {
    if (gr == nullptr) return kGuidoErrBadParameter;
    *gr = nullptr;
    if (ar == nullptr) return kGuidoErrInvalidHandle;
    if (!State().initialised) return kGuidoErrNotInitialized;
    auto* music = new (std::nothrow) GRMusic();
    if (music == nullptr) return kGuidoErrMemory;
    if (!GuidoLayOut(*ar, music)) {
        delete music;
        return kGuidoErrNoMusicFont;
    }
    *gr = music;
    return kGuidoNoErr;
}

int GuidoOnDraw(const GuidoOnDrawDesc* desc) {
    if (desc == nullptr || desc->hdc == nullptr) return kGuidoErrBadParameter;
    if (desc->handle == nullptr) return kGuidoErrInvalidHandle;
    if (!State().initialised) return kGuidoErrNotInitialized;
    if (desc->page != 1) return kGuidoErrBadPage;
    VGDevice* device = desc->hdc;
    if (!device->BeginDraw()) return kGuidoErrBadParameter;
    Draw(device, *desc->handle);
    device->EndDraw();
    return kGuidoNoErr;
}

int GuidoFreeGR(GRHandler gr) {
    delete gr;
    return kGuidoNoErr;
}

int GuidoFreeAR(ARHandler ar) {
    delete ar;
    return kGuidoNoErr;
}

void GuidoSetFontListProc(GuidoFontListProc proc) {
    sFontListProc = proc != nullptr ? proc : &DefaultFontList;
}

void GuidoSetRecordParsedText(bool on) {
    sRecordTexts = on;
}

const std::string& GuidoGetLastParsedText() {
    return LastText();
}

std::string GuidoGetLayoutDump(GRHandler gr) {
    if (gr == nullptr) return std::string();
    static constexpr const char* kClefs[] = {"none", "treble", "bass", "alto", "tenor", "gg"};
    static constexpr const char* kHeads[] = {"black", "hollow", "whole"};
    static constexpr const char* kRests[] = {"whole", "half", "quarter", "8th",
                                             "16th",  "32nd", "64th"};
    std::string out = "staves " + std::to_string(gr->staves);
    for (const GRElement& e : gr->elements) {
        if (e.kind == GRKind::kJoin) out += " joined";
    }
    for (int staff = 0; staff < gr->staves; ++staff) {
        out += "\n" + std::to_string(staff) + ":";
        const char* separator = " ";
        for (const GRElement& e : gr->elements) {
            if (e.staff != staff || e.kind == GRKind::kStaff || e.kind == GRKind::kJoin) continue;
            std::string token;
            const std::string at = "@" + std::to_string(e.step);
            switch (e.kind) {
                case GRKind::kClef:
                    token = std::string("clef ") + kClefs[e.value];
                    break;
                case GRKind::kKeySign:
                    token = std::string("key ") + AlterName(e.value) + at;
                    break;
                case GRKind::kMeter:
                    token = "meter " + std::to_string(e.value) + "/" + std::to_string(e.value2);
                    break;
                case GRKind::kHead:
                    token =
                        std::string("head ") + kHeads[e.value] + at + (e.value2 ? " beside" : "");
                    break;
                case GRKind::kLedger:
                    token = "ledger" + at;
                    break;
                case GRKind::kStem:
                    token = e.value != 0 ? "stem up" : "stem down";
                    break;
                case GRKind::kFlag:
                    token = "flags " + std::to_string(e.value);
                    break;
                case GRKind::kDot:
                    token = "dot" + at;
                    break;
                case GRKind::kAccidental:
                    token = std::string("acc ") + AlterName(e.value) + at;
                    break;
                case GRKind::kRest:
                    token = std::string("rest ") + kRests[e.value];
                    break;
                case GRKind::kBar:
                    token = "bar";
                    break;
                default:
                    break;
            }
            out += separator + token;
            separator = ", ";
        }
    }
    return out;
}
