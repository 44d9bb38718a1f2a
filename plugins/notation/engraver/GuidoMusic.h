#pragma once

// The engraver's two representations: the abstract one that the parser makes (voices of timed
// items) and the graphic one that the layout makes (every symbol placed in page units).
#include <cstdint>
#include <string>
#include <vector>

// A duration or a time in whole notes, kept reduced with a positive denominator.
struct GuidoFraction {
    int64_t num = 0;
    int64_t den = 1;

    // False, leaving *out alone, when a result would not fit.
    static bool Add(const GuidoFraction& a, const GuidoFraction& b, GuidoFraction* out);
    static bool Multiply(const GuidoFraction& a, const GuidoFraction& b, GuidoFraction* out);
    static int Compare(const GuidoFraction& a, const GuidoFraction& b);
    double Value() const { return static_cast<double>(num) / static_cast<double>(den); }
    friend bool operator==(const GuidoFraction&, const GuidoFraction&) = default;
};

// Clefs, as their text arguments name them.
enum class GuidoClef : uint8_t { kNone, kTreble, kBass, kAlto, kTenor, kDoubleTreble };

struct ARNote {
    int step = 0;   // diatonic step: octave × 7 + degree (do 0 … si 6); middle C is 7
    int alter = 0;  // −2 … 2 semitones
};

enum class ARItemKind : uint8_t { kEvent, kBar, kClef, kKey, kMeter };

struct ARItem {
    ARItemKind kind = ARItemKind::kEvent;
    // Events: their notes, noteCount of the voice's notes from firstNote (none for a rest), the
    // plain value and the dots drawn for the duration (however the text wrote it), and the
    // duration.
    uint32_t firstNote = 0;
    uint32_t noteCount = 0;
    GuidoFraction written;
    int dots = 0;
    GuidoFraction duration;
    // Tags.
    GuidoClef clef = GuidoClef::kNone;
    int key = 0;
    int meterNum = 0;
    int meterDen = 0;
};

// A voice's items, and the notes of its events in one list: a list per event would cost an
// allocation each.
struct ARVoice {
    std::vector<ARItem> items;
    std::vector<ARNote> notes;
};

struct ARMusic {
    std::vector<ARVoice> voices;
};

enum class GRKind : uint8_t {
    kStaff,       // five lines from (x, y) to x2; y the top line
    kJoin,        // the line that joins the staves at the left, (x, y) to (x, y2)
    kClef,        // glyph; value the GuidoClef
    kKeySign,     // glyph; step its position
    kMeter,       // digits centred on x; y the middle line, y2 the bottom line
    kHead,        // glyph; step its position; value 0 black, 1 hollow, 2 whole; value2 1 beside
    kLedger,      // (x, y) to (x2, y)
    kStem,        // (x, y) to (x, y2); value 1 up, 0 down
    kFlag,        // value flags from the stem end (x, y); value2 1 up-stem, 0 down-stem
    kDot,         // centre (x, y)
    kAccidental,  // glyph; step its position; value −2 … 2
    kRest,        // glyph; value the rest's kind (0 whole … 6 sixty-fourth)
    kBar,         // (x, y) to (x, y2)
};

struct GRElement {
    GRKind kind = GRKind::kStaff;
    int staff = 0;
    float x = 0.0f;
    float y = 0.0f;
    float x2 = 0.0f;
    float y2 = 0.0f;
    char32_t glyph = 0;  // the symbol drawn from the music family, its ink box's corner at (x, y)
    int step = 0;
    int value = 0;
    int value2 = 0;
};

struct GRMusic {
    std::vector<GRElement> elements;
    int staves = 0;
};

// Parses the text into *music; false for a text the engraver does not cover. Skipped tags are
// logged through logSkipped (once per name is the caller's business).
using GuidoSkippedTagProc = void (*)(const std::string& name);
bool GuidoParseText(const char* text, size_t length, ARMusic* music,
                    GuidoSkippedTagProc logSkipped);

// Lays the music out; false when it cannot be (the music family missing).
bool GuidoLayOut(const ARMusic& music, GRMusic* graphic);
