/*
 * Turns a score's text into voices of timed items in one forward pass, and supplies the exact
 * fraction arithmetic that the durations rest on. GuidoParseText hands the text to a Parser, whose
 * methods share one cursor; it moves only forward, and a false from a parsing method ends the
 * whole parse. Each voice is read into a Voice that also holds the octave, value and dots that the
 * next note inherits. Tags that stand before the opening brace are gathered first and copied to
 * the head of each voice.
 */
#include <cstdint>
#include <cstring>
#include <limits>
#include <numeric>

#include "plugins/notation/engraver/GuidoEngine.h"
#include "plugins/notation/engraver/GuidoMusic.h"

namespace {

// Reduces num/den (den > 0) and stores it, refusing a result that later sums could overflow.
bool StoreReduced(__int128 num, __int128 den, GuidoFraction* out) {
    // A quarter of the range: products of two such terms stay within 2^122, so Add can sum two of
    // them in 128 bits.
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max() / 4;
    constexpr __int128 kSmall = std::numeric_limits<int64_t>::max();
    // den must be positive, so only its upper side is tested. The lowest int64_t is left out
    // because std::gcd needs the magnitudes of its arguments to be representable.
    if (num <= kSmall && num >= -kSmall && den <= kSmall) {
        // Durations are small: reduced in machine words, where dividing is an instruction
        // rather than a call.
        int64_t n = static_cast<int64_t>(num);
        int64_t d = static_cast<int64_t>(den);
        // A zero numerator gives g = d, so zero is stored as 0/1 and the defaulted == finds equal
        // values equal.
        const int64_t g = std::gcd(n, d);
        if (g > 1) {
            n /= g;
            d /= g;
        }
        if (n > kMax || n < -kMax || d > kMax) return false;
        *out = GuidoFraction{n, d};
        return true;
    }
    __int128 x = num < 0 ? -num : num;
    constexpr __int128 kWord = std::numeric_limits<uint64_t>::max();
    if (x <= kWord && den <= kWord) {
        // Past a signed word, the divisor may still be found in unsigned ones.
        x = std::gcd(static_cast<uint64_t>(x), static_cast<uint64_t>(den));
    } else {
        __int128 y = den;
        while (y != 0) {
            const __int128 r = x % y;
            x = y;
            y = r;
        }
    }
    if (x > 1) {
        num /= x;
        den /= x;
    }
    if (num > kMax || num < -kMax || den > kMax) return false;
    *out = GuidoFraction{static_cast<int64_t>(num), static_cast<int64_t>(den)};
    return true;
}

}  // namespace

bool GuidoFraction::Add(const GuidoFraction& a, const GuidoFraction& b, GuidoFraction* out) {
    // Cross-multiplies, then reduces: 1/4 + 1/6 gives (6 + 4)/24, stored as 5/12. out may be a or
    // b, since the result is worked out before it is written.
    return StoreReduced(
        static_cast<__int128>(a.num) * b.den + static_cast<__int128>(b.num) * a.den,
        static_cast<__int128>(a.den) * b.den, out);
}

bool GuidoFraction::Multiply(const GuidoFraction& a, const GuidoFraction& b, GuidoFraction* out) {
    return StoreReduced(static_cast<__int128>(a.num) * b.num,
                        static_cast<__int128>(a.den) * b.den, out);
}

int GuidoFraction::Compare(const GuidoFraction& a, const GuidoFraction& b) {
    // Cross products order the fractions without rounding, because both denominators are positive:
    // 1/3 against 1/4 compares 4 with 3 and gives 1.
    const __int128 l = static_cast<__int128>(a.num) * b.den;
    const __int128 r = static_cast<__int128>(b.num) * a.den;
    return l < r ? -1 : (l > r ? 1 : 0);
}

namespace {

// The largest numerator and denominator a duration may be written with.
constexpr int kMaxDurationTerm = 1024;
// The octaves a note may be written in: from well below the bass staff to well above the treble.
constexpr int kMinOctave = -4;
constexpr int kMaxOctave = 7;
// How deeply tag ranges may nest.
constexpr int kMaxRangeDepth = 32;

struct NoteName {
    const char* name;
    int degree;
};

// Several spellings share a degree, such as b, h, si and ti. A name has to match in full and in
// lower case, so the order of the entries does not matter.
constexpr NoteName kNoteNames[] = {
    {"c", 0},  {"d", 1},  {"e", 2},  {"f", 3},  {"g", 4},   {"a", 5},  {"b", 6},  {"h", 6},
    {"do", 0}, {"re", 1}, {"mi", 2}, {"fa", 3}, {"sol", 4}, {"la", 5}, {"si", 6}, {"ti", 6},
};

struct TagArg {
    bool isText = false;
    std::string text;
    long value = 0;
};

// Recursion runs from ParseElement through ParseTag and back, and kMaxRangeDepth bounds it. The
// text is not copied, so it must outlive the parser.
class Parser {
public:
    Parser(const char* text, size_t length, GuidoSkippedTagProc logSkipped)
        : fText(text), fEnd(text + length), fPos(text), fLogSkipped(logSkipped) {}

    bool Parse(ARMusic* music) {
        std::vector<ARItem> leading;
        if (!SkipBlanks()) return false;
        while (Peek() == '\\') {
            if (!ParseTag(&leading, 0, false)) return false;
            if (!SkipBlanks()) return false;
        }
        if (!Accept('{')) return false;
        for (;;) {
            if (!SkipBlanks()) return false;
            if (music->voices.size() == kGuidoMaxVoices) return false;
            Voice voice;
            voice.items = leading;
            if (!ParseSequence(&voice)) return false;
            music->voices.push_back(ARVoice{std::move(voice.items), std::move(voice.notes)});
            if (!SkipBlanks()) return false;
            if (Accept(',')) continue;
            if (Accept('}')) break;
            return false;
        }
        if (!SkipBlanks()) return false;
        return fPos == fEnd;
    }

private:
    // A voice being read: its items and what carries from one event to the next.
    struct Voice {
        std::vector<ARItem> items;
        std::vector<ARNote> notes;
        int octave = 1;
        GuidoFraction written{1, 4};
        int dots = 0;
    };

    // Answers '\0' past the end, so looking ahead stays within the text and a test for a printable
    // character simply fails there.
    char Peek(size_t ahead = 0) const {
        return static_cast<size_t>(fEnd - fPos) > ahead ? fPos[ahead] : '\0';
    }
    bool AtEnd() const { return fPos >= fEnd; }
    bool Accept(char c) {
        if (AtEnd() || *fPos != c) return false;
        ++fPos;
        return true;
    }
    static bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
    static bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
    static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

    // Skips blanks and comments; false for a comment left open.
    bool SkipBlanks() {
        for (;;) {
            while (!AtEnd() && IsBlank(*fPos)) ++fPos;
            if (Peek() != '(' || Peek(1) != '*') return true;
            // Both characters are stepped over together, so (*) does not close itself. Comments do
            // not nest: the first *) ends one.
            fPos += 2;
            for (;;) {
                if (AtEnd()) return false;
                if (Peek() == '*' && Peek(1) == ')') {
                    fPos += 2;
                    break;
                }
                ++fPos;
            }
        }
    }

    // An unsigned number of at most 9 digits.
    bool ParseNumber(long* value) {
        if (!IsDigit(Peek())) return false;
        long v = 0;
        int digits = 0;
        while (IsDigit(Peek())) {
            // Nine digits stay below 10^9, which fits even a 32-bit long; a tenth fails the number
            // instead of overflowing.
            if (++digits > 9) return false;
            v = v * 10 + (*fPos++ - '0');
        }
        *value = v;
        return true;
    }

    bool ParseSequence(Voice* voice) {
        if (!Accept('[')) return false;
        for (;;) {
            if (!SkipBlanks()) return false;
            if (Accept(']')) return true;
            if (!ParseElement(voice, 0)) return false;
        }
    }

    // Chooses the reader by the first character. A successful branch consumes at least that
    // character, so the calling loops advance; at the end of the text the '\0' from Peek matches
    // no branch, so an unclosed sequence or range is refused.
    bool ParseElement(Voice* voice, int depth) {
        const char c = Peek();
        if (c == '|') {
            ++fPos;
            ARItem bar;
            bar.kind = ARItemKind::kBar;
            voice->items.push_back(bar);
            return true;
        }
        if (c == '\\') return ParseTag(&voice->items, depth, true, voice);
        if (c == '{') return ParseChord(voice);
        if (c == '_' || IsLetter(c)) return ParseEvent(voice);
        return false;
    }

    // The count runs over all the voices and takes each note of a chord as an event, so it bounds
    // the notes of the whole score.
    bool CountEvent() { return ++fEvents <= kGuidoMaxEvents; }

    // A note's name, accidentals and octave; the octave carries.
    bool ParseNote(Voice* voice, ARNote* note) {
        // Adjoining letters form one name, so neighbours need a blank between them: c e is two
        // notes, while ce matches no entry and fails.
        const char* start = fPos;
        while (IsLetter(Peek())) ++fPos;
        const size_t length = static_cast<size_t>(fPos - start);
        int degree = -1;
        for (const NoteName& n : kNoteNames) {
            if (std::strlen(n.name) == length && std::memcmp(n.name, start, length) == 0) {
                degree = n.degree;
                break;
            }
        }
        if (degree < 0) return false;
        int alter = 0;
        if (Peek() == '#' || Peek() == '&') {
            const char sign = *fPos++;
            alter = sign == '#' ? 1 : -1;
            // Only the same sign again doubles: ## gives 2 and && gives −2. In #& the second sign
            // is left over, and parsing then fails on it.
            if (Peek() == sign) {
                ++fPos;
                alter *= 2;
            }
        }
        if (Peek() == '+' || Peek() == '-' || IsDigit(Peek())) {
            const bool negative = Peek() == '-';
            if (!IsDigit(Peek())) ++fPos;
            long octave = 0;
            if (!ParseNumber(&octave)) return false;
            if (negative) octave = -octave;
            if (octave < kMinOctave || octave > kMaxOctave) return false;
            voice->octave = static_cast<int>(octave);
        }
        // For g2 this is 2 × 7 + 4 = 18, eleven steps above middle C.
        note->step = voice->octave * 7 + degree;
        note->alter = alter;
        return true;
    }

    // The duration after a note or rest; what is not written carries from the previous event.
    bool ParseDuration(Voice* voice) {
        // In one voice, after c/4. a bare d lasts a dotted quarter too, e/8 is a plain eighth, and
        // f. after that is a dotted eighth.
        bool written = false;
        if (Peek() == '/' || Peek() == '*') {
            long num = 1;
            long den = 1;
            if (Accept('*')) {
                if (!ParseNumber(&num)) return false;
                if (Accept('/') && !ParseNumber(&den)) return false;
            } else {
                ++fPos;
                if (!ParseNumber(&den)) return false;
            }
            // Checked before the fraction is built, since a zero denominator would break
            // StoreReduced's precondition.
            if (num < 1 || num > kMaxDurationTerm || den < 1 || den > kMaxDurationTerm) {
                return false;
            }
            GuidoFraction value;
            if (!GuidoFraction::Multiply(GuidoFraction{num, 1}, GuidoFraction{1, den}, &value)) {
                return false;
            }
            voice->written = value;
            voice->dots = 0;
            written = true;
        }
        if (Peek() == '.') {
            int dots = 0;
            while (Accept('.')) ++dots;
            // FillDuration indexes a table of three factors with this count, so more than two dots
            // must not get through.
            if (dots > 2) return false;
            voice->dots = dots;
        } else if (written) {
            voice->dots = 0;
        }
        return true;
    }

    // The event's duration, and the plain value and dots drawn for it: a duration is drawn the
    // same however it was written (g*3/4 as g/2.).
    static bool FillDuration(const Voice& voice, ARItem* event) {
        static constexpr GuidoFraction kDotFactors[] = {{1, 1}, {3, 2}, {7, 4}};
        // n dots multiply the value by 2 − 1/2^n: a quarter with two dots lasts 1/4 × 7/4 = 7/16.
        if (!GuidoFraction::Multiply(voice.written, kDotFactors[voice.dots], &event->duration)) {
            return false;
        }
        return DrawnValue(event->duration, &event->written, &event->dots);
    }

    // A tuplet's duration is drawn as the plain value it shortens (1/12, three in the time of two
    // eighths, as an eighth): its denominator's odd factor q is taken out, the value lengthened
    // by q over the power of two below q. Then a value that one or two dots make (3 or 7 over a
    // power of two) is drawn with them, and any other as the longest plain value it holds (5/8
    // as a half), since the engraver draws no ties.
    static bool DrawnValue(const GuidoFraction& duration, GuidoFraction* plain, int* dots) {
        // For 1/20 the odd factor is 5 and the power below it 4, so nominal is 1/20 × 5/4 = 1/16.
        // A duration such as 3/8 has no odd factor to remove and stays as it is.
        int64_t odd = duration.den;
        while (odd % 2 == 0) odd /= 2;
        int64_t below = 1;
        while (below * 2 < odd) below *= 2;
        GuidoFraction nominal = duration;
        if (odd > 1 && !GuidoFraction::Multiply(duration, GuidoFraction{odd, below}, &nominal)) {
            return false;
        }
        // nominal's denominator is now a power of two: the plain value has the largest power of
        // two within its numerator.
        int64_t head = 1;
        while (head * 2 <= nominal.num) head *= 2;
        // 7/8 has head 4: the plain value is 4/8 = 1/2, and 7 × 4 equals 4 × 7, so two dots are
        // drawn. 3/8 has head 2 and becomes a quarter with one dot.
        if (!GuidoFraction::Multiply(GuidoFraction{head, 1}, GuidoFraction{1, nominal.den},
                                     plain)) {
            return false;
        }
        *dots = nominal.num * 2 == head * 3 ? 1 : (nominal.num * 4 == head * 7 ? 2 : 0);
        return true;
    }

    bool ParseEvent(Voice* voice) {
        ARItem event;
        if (!CountEvent()) return false;
        if (Accept('_')) {
            if (!ParseDuration(voice)) return false;
        } else {
            ARNote note;
            if (!ParseNote(voice, &note) || !ParseDuration(voice)) return false;
            // An index, not a pointer, since the notes list may move its storage as it grows. It
            // is taken before the push, so it names this note.
            event.firstNote = static_cast<uint32_t>(voice->notes.size());
            event.noteCount = 1;
            voice->notes.push_back(note);
        }
        if (!FillDuration(*voice, &event)) return false;
        voice->items.push_back(event);
        return true;
    }

    // { n, n, … }: notes only, lasting the first note's duration.
    bool ParseChord(Voice* voice) {
        Accept('{');
        ARItem chord;
        chord.firstNote = static_cast<uint32_t>(voice->notes.size());
        // Each ParseDuration below may overwrite the voice's carried value and dots, so the first
        // note's are kept here and put back after the loop: {c/4, e/8} lasts a quarter, and so
        // does a bare note after it. The octave is not put back and carries on from the last note.
        GuidoFraction written;
        int dots = 0;
        for (;;) {
            if (!SkipBlanks()) return false;
            // A rest, a tag, a nested chord or an empty pair of braces fails here, since none
            // offers a letter.
            if (!IsLetter(Peek()) || !CountEvent()) return false;
            ARNote note;
            if (!ParseNote(voice, &note) || !ParseDuration(voice)) return false;
            if (chord.noteCount == 0) {
                written = voice->written;
                dots = voice->dots;
            }
            voice->notes.push_back(note);
            ++chord.noteCount;
            if (!SkipBlanks()) return false;
            if (Accept(',')) continue;
            if (Accept('}')) break;
            return false;
        }
        voice->written = written;
        voice->dots = dots;
        if (!FillDuration(*voice, &chord)) return false;
        voice->items.push_back(chord);
        return true;
    }

    bool ParseTagArgs(std::vector<TagArg>* args) {
        // No bracket means no arguments, which is valid; an empty <> is not, because the loop
        // wants an argument first.
        if (!Accept('<')) return true;
        for (;;) {
            if (!SkipBlanks()) return false;
            TagArg arg;
            if (Accept('"')) {
                arg.isText = true;
                const char* start = fPos;
                while (!AtEnd() && *fPos != '"') ++fPos;
                if (AtEnd()) return false;
                arg.text.assign(start, static_cast<size_t>(fPos - start));
                ++fPos;
            } else {
                const bool negative = Peek() == '-';
                if (Peek() == '-' || Peek() == '+') ++fPos;
                if (!ParseNumber(&arg.value)) return false;
                if (negative) arg.value = -arg.value;
            }
            args->push_back(std::move(arg));
            if (!SkipBlanks()) return false;
            if (Accept(',')) continue;
            if (Accept('>')) return true;
            return false;
        }
    }

    static bool ParseMeter(const std::string& text, int* num, int* den) {
        const size_t slash = text.find('/');
        // Each side must have one or two characters, so 12/8 passes while /4 and 128/8 do not.
        if (slash == std::string::npos || slash == 0 || slash > 2 || text.size() - slash - 1 < 1 ||
            text.size() - slash - 1 > 2) {
            return false;
        }
        int n = 0;
        int d = 0;
        for (size_t i = 0; i < text.size(); ++i) {
            if (i == slash) continue;
            if (!IsDigit(text[i])) return false;
            (i < slash ? n : d) = (i < slash ? n : d) * 10 + (text[i] - '0');
        }
        if (n < 1 || n > 99 || d < 1 || d > 64) return false;
        *num = n;
        *den = d;
        return true;
    }

    // \name<args>(range); the tags the engraver draws become items, others are skipped. A range
    // is allowed inside a sequence only, where voice is the voice being read.
    bool ParseTag(std::vector<ARItem>* items, int depth, bool inSequence, Voice* voice = nullptr) {
        Accept('\\');
        const char* start = fPos;
        if (!IsLetter(Peek())) return false;
        while (IsLetter(Peek()) || IsDigit(Peek())) ++fPos;
        const std::string name(start, static_cast<size_t>(fPos - start));
        std::vector<TagArg> args;
        if (!ParseTagArgs(&args)) return false;
        ARItem item;
        if (name == "clef") {
            // The position in this list is cast to GuidoClef, so the order must follow the enum:
            // gg, at 5, becomes kDoubleTreble.
            static constexpr const char* kClefNames[] = {"none", "treble", "bass",
                                                         "alto", "tenor",  "gg"};
            if (args.size() != 1 || !args[0].isText) return false;
            int found = -1;
            for (int i = 0; i < 6; ++i) {
                if (args[0].text == kClefNames[i]) found = i;
            }
            if (found < 0) return false;
            item.kind = ARItemKind::kClef;
            item.clef = static_cast<GuidoClef>(found);
        } else if (name == "key") {
            if (args.size() != 1 || args[0].isText || args[0].value < -7 || args[0].value > 7) {
                return false;
            }
            item.kind = ARItemKind::kKey;
            item.key = static_cast<int>(args[0].value);
        } else if (name == "meter") {
            if (args.size() != 1 || !args[0].isText) return false;
            if (!ParseMeter(args[0].text, &item.meterNum, &item.meterDen)) return false;
            item.kind = ARItemKind::kMeter;
        } else if (name == "bar") {
            if (!args.empty()) return false;
            item.kind = ARItemKind::kBar;
        } else {
            // A skipped tag's arguments have been parsed by now, so malformed ones still fail the
            // text, and its range is read below as ordinary music.
            if (fLogSkipped != nullptr) fLogSkipped(name);
            item.kind = ARItemKind::kEvent;  // marks "nothing to add"
        }
        // Added before the range is read, so a clef or key stands ahead of the notes inside its
        // parentheses. kEvent can serve as the marker because no tag makes an event.
        if (item.kind != ARItemKind::kEvent) items->push_back(item);
        // The parenthesis must follow the tag without a blank, and (* opens a comment rather than
        // a range.
        if (Peek() == '(' && Peek(1) != '*') {
            // Outside a sequence voice is null, so this test also guards the ParseElement call
            // below.
            if (!inSequence || depth >= kMaxRangeDepth) return false;
            ++fPos;
            for (;;) {
                if (!SkipBlanks()) return false;
                if (Accept(')')) break;
                if (!ParseElement(voice, depth + 1)) return false;
            }
        }
        return true;
    }

    const char* fText;
    const char* fEnd;
    const char* fPos;
    GuidoSkippedTagProc fLogSkipped;
    size_t fEvents = 0;
};

}  // namespace

bool GuidoParseText(const char* text, size_t length, ARMusic* music,
                    GuidoSkippedTagProc logSkipped) {
    music->voices.clear();
    if (text == nullptr || length > kGuidoMaxTextBytes) return false;
    Parser parser(text, length, logSkipped);
    if (parser.Parse(music)) return true;
    // Voices completed before the failure are dropped, so the caller does not get part of a score.
    music->voices.clear();
    return false;
}
