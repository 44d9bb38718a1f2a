/*
 * Turns numbers, times, colours, points and rectangles into text and back under fixed "C"
 * conventions. The readers, apart from the one for hexadecimal colours, run a Scanner over the
 * text; all of them end in Finish, which stores the value or the caller's default and returns
 * whether reading worked. Text typed by a person first passes through PrepareEntry and must then
 * scan to its last character, while the plain number and time readers stop after the value.
 * Writers build their text with a TextOut in the caller's buffer, which ends up empty if the text
 * does not fit. The _zkstr overloads write into a local array and copy the result into rotating
 * per-thread buffers, so one log message can use several results.
 */
#include "kernel/text/ZKStringForms.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <utility>

#include "kernel/linux/ZKLinux.h"
#include "kernel/system/ZKPlatformDefs.h"
#include "kernel/text/ZKScopedPrintfFloatSepAsDot.h"

namespace {

// Also the last index of kPowersOfTen, so raising it means extending that table as well.
constexpr int kMaxDecimals = 9;
constexpr int kDefaultDecimals = 6;  // what "%lf" writes
constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};

// The decimals a writer uses: the default below 0, at most 9.
int EffectiveDecimals(int decimals) {
    // For example, -1 gives 6, 3 stays 3 and 12 gives 9, so the result is a valid index into
    // kPowersOfTen.
    return decimals < 0 ? kDefaultDecimals : std::min(decimals, kMaxDecimals);
}

// ---- Scanning ----

bool IsBlank(char c) {
    // The range from tab to carriage return also holds line feed, vertical tab and form feed.
    // Comparing characters directly keeps the answer independent of the locale.
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Reads a text one field after another as scanf does. A number beyond its type marks the scanner
// as overflowed, which fails the whole text (never read as a cut or saturated value).
class Scanner {
public:
    // The text is neither copied nor checked: it must be non-null, end in 0 and outlive the
    // scanner.
    explicit Scanner(const char* text) : fPos(text) {}

    // Once set, the mark stays. ScanTimeHMS reads it to tell a number that is too large from a
    // text that merely has another form.
    bool overflowed() const { return fOverflow; }
    // Every character of the text has been read.
    bool atEnd() const { return *fPos == '\0'; }

    // A literal character, which must come next (no white space is skipped before it).
    bool Literal(char c) {
        // At the end of the text this compares with the terminating 0, so the position cannot step
        // past it.
        if (*fPos != c) return false;
        ++fPos;
        return true;
    }

    bool Real(double* value) {
        const char* end = nullptr;
        bool overflow = false;
        const double v = ZKLinux::ParseDoubleC(fPos, &end, &overflow);
        return Accept(end, overflow, [&] { *value = v; });
    }

    bool Real(float* value) {
        const char* end = nullptr;
        bool overflow = false;
        const float v = ZKLinux::ParseFloatC(fPos, &end, &overflow);
        return Accept(end, overflow, [&] { *value = v; });
    }

    bool SInt64(long long* value) {
        const char* end = nullptr;
        bool overflow = false;
        const long long v = ZKLinux::ParseSInt64C(fPos, &end, &overflow);
        return Accept(end, overflow, [&] { *value = v; });
    }

    // A signed 32-bit integer, as "%d".
    bool SInt32(int* value) {
        // Read with 64 bits first so that the range can be checked: 3000000000 scans but does not
        // fit an int. By then the position has already moved behind the number, so a retry needs a
        // new Scanner.
        long long v = 0;
        if (!SInt64(&v)) return false;
        if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) {
            fOverflow = true;
            return false;
        }
        *value = static_cast<int>(v);
        return true;
    }

    // An unsigned integer: a minus sign is refused unless the value is 0. With saturate, a value
    // beyond 64 bits reads as the largest one instead of overflowing.
    bool UInt64(unsigned long long* value, bool saturate = false) {
        // A separate pointer looks ahead for the sign, because the unsigned result cannot show it;
        // fPos stays where it was for the parser.
        const char* p = fPos;
        while (IsBlank(*p)) ++p;
        const bool minus = *p == '-';
        const char* end = nullptr;
        bool overflow = false;
        const unsigned long long v = ZKLinux::ParseUInt64C(fPos, &end, &overflow);
        // "-0" passes and "-5" is refused. This comes before the saturation, so a huge negative
        // number is refused too instead of becoming the largest value, and the scanner is not
        // marked as overflowed.
        if (minus && end != fPos && (overflow || v != 0)) return false;
        return Accept(end, overflow && !saturate, [&] { *value = v; });
    }

private:
    template <class Store>
    bool Accept(const char* end, bool overflow, Store store) {
        // An end that has not moved means no number was found. This is a plain mismatch, so
        // fOverflow stays as it is and the caller may try another form.
        if (end == nullptr || end == fPos) return false;
        if (overflow) {
            fOverflow = true;
            return false;
        }
        fPos = end;
        // The store runs only after both checks, so a failed read leaves the caller's variable
        // untouched.
        store();
        return true;
    }

    const char* fPos;
    bool fOverflow = false;
};

bool IsEmptyText(const char* text) {
    return text == nullptr || text[0] == '\0';
}

// The common ending of every reader: the value read, or the default.
template <class T>
bool Finish(bool ok, const T& read, T* value, const T& defaultValue) {
    // A null value pointer is allowed for callers that only want to know whether the text reads.
    // Otherwise the output is written on failure too, with the default.
    if (value != nullptr) *value = ok ? read : defaultValue;
    return ok;
}

// "(v0;v1;...)" with count reals.
bool ScanReals(const char* text, double* values, int count) {
    // Checked before the Scanner is built, since that would dereference null. Like scanf, the scan
    // ends with its last number and does not look at what follows; on failure, values may be
    // partly filled.
    if (IsEmptyText(text)) return false;
    Scanner s(text);
    if (!s.Literal('(')) return false;
    for (int i = 0; i < count; ++i) {
        if (i > 0 && !s.Literal(';')) return false;
        if (!s.Real(&values[i])) return false;
    }
    return true;
}

template <class T, size_t... I>
T MakeFromReals(const double* v, std::index_sequence<I...>) {
    // The order of the reals is the order of T's fields. Brace initialisation refuses narrowing,
    // so a T with float fields would not compile here.
    return T{v[I]...};
}

// A value made of N reals, its fields in order, from the "(v0;v1;...)" form.
template <size_t N, class T>
bool ReadReals(const char* text, T* value, const T& defaultValue) {
    // Left uninitialised on purpose of cost only in appearance: it is read solely when ScanReals
    // has succeeded and so filled all N elements.
    double v[N];
    const bool ok = ScanReals(text, v, static_cast<int>(N));
    const T read = ok ? MakeFromReals<T>(v, std::make_index_sequence<N>()) : defaultValue;
    return Finish(ok, read, value, defaultValue);
}

bool ReadUInt64(const char* text, unsigned long long* value) {
    if (IsEmptyText(text)) return false;
    Scanner s(text);
    return s.UInt64(value);
}

bool ReadSInt64(const char* text, long long* value) {
    if (IsEmptyText(text)) return false;
    Scanner s(text);
    return s.SInt64(value);
}

// "(c0;c1;...)" with count unsigned components, each above 255 taken as 255.
bool ScanComponents(const char* text, uint8_t* components, int count) {
    // The text must not be null; the caller checks that. Components read before a failure stay
    // written, which strGetasZGColor has to allow for.
    Scanner s(text);
    if (!s.Literal('(')) return false;
    for (int i = 0; i < count; ++i) {
        unsigned long long v = 0;
        if (i > 0 && !s.Literal(';')) return false;
        // Saturating lets a number beyond 64 bits end up as 255 like any other large one, instead
        // of failing the colour. A negative component still fails.
        if (!s.UInt64(&v, true)) return false;
        components[i] = static_cast<uint8_t>(std::min<unsigned long long>(v, 255));
    }
    return true;
}

// "h:m:s", then "m:s", then plain seconds, the first that scans (to the text's end when whole).
// A number beyond its type fails the whole text.
bool ScanTimeHMS(const char* text, bool whole, double* seconds) {
    // "-0:30": the first field reads as 0, so its sign is taken from the text.
    const char* first = text;
    while (*first == ' ' || *first == '\t') ++first;
    // An int has no negative zero, so without this "-0:30" would come out as 30 instead of -30.
    const bool minusText = *first == '-';

    int leading = 0;
    int minutes = 0;
    double rest = 0.0;
    double result = 0.0;
    bool ok = false;
    bool overflowed = false;
    {
        // Each form gets a new Scanner, which starts again from the beginning of the text and with
        // a clear overflow mark.
        Scanner s(text);
        if (s.SInt32(&leading) && s.Literal(':') && s.SInt32(&minutes) && s.Literal(':') &&
            s.Real(&rest) && (!whole || s.atEnd())) {
            // "1:02:03.5" gives 3.5 + 2 * 60 + 1 * 3600 = 3723.5. The fields count by magnitude,
            // and the sign is applied once at the end. Converting to double before fabs keeps the
            // smallest int from overflowing when negated.
            result = std::fabs(rest) + std::fabs(static_cast<double>(minutes)) * 60.0 +
                     std::fabs(static_cast<double>(leading)) * 3600.0;
            ok = true;
        }
        // Stops the shorter forms from being tried: "1:99999999999:5" would otherwise pass as one
        // minute and 99999999999 seconds when whole is false.
        overflowed = s.overflowed();
    }
    if (!ok && !overflowed) {
        Scanner s(text);
        if (s.SInt32(&leading) && s.Literal(':') && s.Real(&rest) && (!whole || s.atEnd())) {
            result = std::fabs(rest) + std::fabs(static_cast<double>(leading)) * 60.0;
            ok = true;
        }
        overflowed = s.overflowed();
    }
    if (ok) {
        // Reached only by the two forms with colons, whose result is a magnitude so far. Plain
        // seconds bring their own sign from Real and must not be negated again.
        if (leading < 0 || (leading == 0 && minusText)) result = -result;
    } else if (!overflowed) {
        Scanner s(text);
        ok = s.Real(&result) && (!whole || s.atEnd());
    }
    // On failure *seconds keeps its old value, even when an attempt got part of the way.
    if (ok) *seconds = result;
    return ok;
}

// What a person typed, made ready for the readers: the blanks around it taken away and its
// decimal comma made a point. False when it holds what no typed number holds: another
// character, a sign that neither leads the text nor follows an exponent's "e", a comma beside a
// point or a second comma, or (outside a time) a comma that may group thousands, "1,000" or
// "2,500": a whole part that is not 0 and exactly three digits after it, a thousand or two and a
// half, which is not for this reader to guess.
bool PrepareEntry(const char* text, bool time, std::string* prepared) {
    if (text == nullptr) return false;
    std::string_view entry(text);
    while (!entry.empty() && IsBlank(entry.front())) entry.remove_prefix(1);
    while (!entry.empty() && IsBlank(entry.back())) entry.remove_suffix(1);
    if (entry.empty()) return false;
    size_t comma = std::string_view::npos;
    bool point = false;
    for (size_t i = 0; i < entry.size(); ++i) {
        const char c = entry[i];
        if (c >= '0' && c <= '9') continue;
        if (c == '+' || c == '-') {
            // Testing i == 0 first keeps entry[i - 1] inside the text. A sign inside a time, as in
            // "1:-30", is refused here.
            if (i == 0 || entry[i - 1] == 'e' || entry[i - 1] == 'E') continue;
            return false;
        }
        if (c == ',') {
            if (comma != std::string_view::npos) return false;
            comma = i;
            continue;
        }
        if (c == '.') {
            point = true;
            continue;
        }
        // Only the characters are checked, not their order: "1e" gets through and is left to the
        // scan to the text's end. Other letters fail, which shuts out "inf", "nan" and hexadecimal
        // forms such as "0x10".
        if (c == 'e' || c == 'E' || (time && c == ':')) continue;
        return false;
    }
    if (comma != std::string_view::npos) {
        if (point) return false;
        if (!time) {
            const std::string_view whole = entry.substr(0, comma);
            const std::string_view after = entry.substr(comma + 1);
            // An empty whole part counts as zero too. So ",125" and "0,125" read as 0.125 and
            // "1,25" as 1.25, while "1,125" is refused.
            const bool wholeIsZero = whole.find_first_not_of("+-0") == std::string_view::npos;
            if (!wholeIsZero && after.size() == 3 &&
                after.find_first_not_of("0123456789") == std::string_view::npos) {
                return false;
            }
        }
    }
    prepared->assign(entry);
    // The index counts from the trimmed entry, so it fits the copy but not the original text with
    // its leading blanks.
    if (comma != std::string_view::npos) (*prepared)[comma] = '.';
    return true;
}

// ---- Writing ----

// Builds a text in a caller's buffer under the "C" conventions; a text that does not fit leaves
// the buffer empty.
class TextOut {
public:
    // A null buffer is treated as size 0, which makes fFits false from the start, so Add does
    // nothing and Finish returns null.
    TextOut(char* out, size_t size) : fOut(out), fSize(out != nullptr ? size : 0) {
        if (fSize > 0) fOut[0] = '\0';
    }

    void Add(const char* fmt, ...) ZK_PRINTF_FORMAT(2, 3) {
        // After one piece has failed, later ones are dropped, since a shorter one might still fit
        // and leave a text with a hole in it.
        if (!fFits) return;
        va_list args;
        va_start(args, fmt);
        const int n = std::vsnprintf(fOut + fLength, fSize - fLength, fmt, args);
        va_end(args);
        // vsnprintf returns the length the piece needs without its 0. With 4 bytes left, "1234"
        // returns 4 and does not fit, because the 0 has no room.
        if (n < 0 || static_cast<size_t>(n) >= fSize - fLength) {
            fFits = false;
            return;
        }
        fLength += static_cast<size_t>(n);
    }

    char* Finish() {
        // A piece that did not fit may have left its beginning in the buffer, so each writer has
        // to end with this call to have it removed.
        if (fSize > 0 && !fFits) fOut[0] = '\0';
        return fOut;
    }

private:
    // Held as a member so that it stays in force for every Add on this object.
    ZKScopedPrintfFloatSepAsDot fDot;
    char* fOut;
    size_t fSize;
    size_t fLength = 0;
    // Must stay declared after fSize: members are initialised in the order of declaration, and
    // this one reads fSize.
    bool fFits = fSize > 0;
};

// "(v0;v1;...)" with the decimals.
char* WriteReals(char* out, size_t size, const double* values, int count, int decimals) {
    // With 2 decimals, the values 1 and 2.5 give "(1.00;2.50)", the form that ScanReals reads.
    TextOut text(out, size);
    const int d = EffectiveDecimals(decimals);
    text.Add("(");
    for (int i = 0; i < count; ++i) text.Add(i == 0 ? "%.*f" : ";%.*f", d, values[i]);
    text.Add(")");
    return text.Finish();
}

}  // namespace

// ---- Reading ----

bool strGetasBool(const char* text, bool* value, bool defaultValue) {
    long long v = 0;
    // Any other number, such as 2, counts as a failure and gives the default rather than true.
    const bool ok = ReadSInt64(text, &v) && (v == 0 || v == 1);
    return Finish(ok, v == 1, value, defaultValue);
}

bool strGetasSInt(const char* text, int* value, int defaultValue) {
    long long v = 0;
    const bool ok = ReadSInt64(text, &v);
    // Keeps the low 32 bits, so 4294967295 reads as -1. Only a number beyond 64 bits fails as too
    // large.
    return Finish(ok, static_cast<int>(static_cast<uint32_t>(v)), value, defaultValue);
}

bool strGetasSInt32(const char* text, int* value, int defaultValue) {
    return strGetasSInt(text, value, defaultValue);
}

bool strGetasSInt64(const char* text, long long* value, long long defaultValue) {
    long long v = 0;
    const bool ok = ReadSInt64(text, &v);
    return Finish(ok, v, value, defaultValue);
}

bool strGetasUInt(const char* text, unsigned int* value, unsigned int defaultValue) {
    unsigned long long v = 0;
    const bool ok = ReadUInt64(text, &v);
    // Keeps the low 32 bits as the signed reader does: 4294967296 reads as 0. A negative number
    // fails in the scanner and gives the default.
    return Finish(ok, static_cast<unsigned int>(v), value, defaultValue);
}

bool strGetasUInt32(const char* text, unsigned int* value, unsigned int defaultValue) {
    return strGetasUInt(text, value, defaultValue);
}

bool strGetasUInt64(const char* text, unsigned long long* value, unsigned long long defaultValue) {
    unsigned long long v = 0;
    const bool ok = ReadUInt64(text, &v);
    return Finish(ok, v, value, defaultValue);
}

bool strGetasFloat32(const char* text, float* value, float defaultValue) {
    float v = 0.0f;
    // The empty check must come first, because Scanner dereferences its text. Reading straight
    // into a float makes a number beyond float's range fail, even if a double could hold it.
    const bool ok = !IsEmptyText(text) && Scanner(text).Real(&v);
    return Finish(ok, v, value, defaultValue);
}

bool strGetasFloat64(const char* text, double* value, double defaultValue) {
    double v = 0.0;
    const bool ok = !IsEmptyText(text) && Scanner(text).Real(&v);
    return Finish(ok, v, value, defaultValue);
}

bool strGetasTimeHMS(const char* text, double* seconds, double defaultValue) {
    double result = 0.0;
    // Not scanned as a whole, so text behind the time is accepted: "1:30 left" gives 90.
    const bool ok = !IsEmptyText(text) && ScanTimeHMS(text, false, &result);
    return Finish(ok, result, seconds, defaultValue);
}

bool strGetasEnteredFloat64(const char* text, double* value, double defaultValue) {
    std::string prepared;
    double v = 0.0;
    bool ok = PrepareEntry(text, false, &prepared);
    if (ok) {
        // The scanner points into prepared, which must stay alive and unchanged while it reads.
        // Requiring the end of the text refuses leftovers such as the "e" of "1e".
        Scanner s(prepared.c_str());
        ok = s.Real(&v) && s.atEnd() && std::isfinite(v);
    }
    return Finish(ok, v, value, defaultValue);
}

bool strGetasEnteredTimeHMS(const char* text, double* seconds, double defaultValue) {
    std::string prepared;
    double v = 0.0;
    // "1:30,5" becomes "1:30.5" and gives 90.5. The grouping rule is off for times, so "1,500" is
    // one and a half seconds here.
    const bool ok = PrepareEntry(text, true, &prepared) &&
                    ScanTimeHMS(prepared.c_str(), true, &v) && std::isfinite(v);
    return Finish(ok, v, seconds, defaultValue);
}

bool strGetasZGPoint(const char* text, ZGPoint* value, const ZGPoint& defaultValue) {
    return ReadReals<2>(text, value, defaultValue);
}

bool strGetasZGSize(const char* text, ZGSize* value, const ZGSize& defaultValue) {
    return ReadReals<2>(text, value, defaultValue);
}

bool strGetasZGInterval(const char* text, ZGInterval* value, const ZGInterval& defaultValue) {
    return ReadReals<2>(text, value, defaultValue);
}

bool strGetasZGRect(const char* text, ZGRect* value, const ZGRect& defaultValue) {
    return ReadReals<4>(text, value, defaultValue);
}

bool strGetasZGColor(const char* text, ZGColor* value, ZGColor defaultValue) {
    // The alpha of 255 survives a text with three components: for "(10;20;30)" the first scan
    // fails at the missing ";" before it writes c[3], and the second scan leaves c[3] alone.
    uint8_t c[4] = {0, 0, 0, 255};
    const bool ok =
        !IsEmptyText(text) && (ScanComponents(text, c, 4) || ScanComponents(text, c, 3));
    return Finish(ok, ZGColor{c[0], c[1], c[2], c[3]}, value, defaultValue);
}

bool strGetasZGColorHex(const char* text, ZGColor* value, ZGColor defaultValue) {
    const size_t length = text != nullptr ? std::strlen(text) : 0;
    // Just these two lengths are accepted, so a leading "#" or a blank fails. Eight digits fill
    // the 32 bits of word exactly.
    bool ok = length == 6 || length == 8;
    uint32_t word = 0;
    for (size_t i = 0; ok && i < length; ++i) {
        const char c = text[i];
        const int digit = c >= '0' && c <= '9'   ? c - '0'
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                                 : -1;
        // A bad digit ends the loop. The value it shifts into word does not matter, since Finish
        // then uses the default.
        ok = digit >= 0;
        word = word << 4 | static_cast<uint32_t>(digit);
    }
    // Six digits lack alpha, so an opaque one is appended: "FF8000" becomes FF8000FF, and both
    // lengths are then split in the same way.
    if (length == 6) word = word << 8 | 0xFF;
    const ZGColor read{static_cast<uint8_t>(word >> 24), static_cast<uint8_t>(word >> 16),
                       static_cast<uint8_t>(word >> 8), static_cast<uint8_t>(word)};
    return Finish(ok, read, value, defaultValue);
}

// ---- Writing ----

char* strSetasBool(char* out, size_t size, bool value) {
    TextOut text(out, size);
    text.Add("%d", value ? 1 : 0);
    return text.Finish();
}

char* strSetasSInt(char* out, size_t size, int value) {
    TextOut text(out, size);
    text.Add("%d", value);
    return text.Finish();
}

char* strSetasSInt32(char* out, size_t size, int value) {
    return strSetasSInt(out, size, value);
}

char* strSetasSInt64(char* out, size_t size, long long value) {
    TextOut text(out, size);
    text.Add("%lld", value);
    return text.Finish();
}

char* strSetasUInt(char* out, size_t size, unsigned int value) {
    TextOut text(out, size);
    text.Add("%u", value);
    return text.Finish();
}

char* strSetasUInt32(char* out, size_t size, unsigned int value) {
    return strSetasUInt(out, size, value);
}

char* strSetasUInt64(char* out, size_t size, unsigned long long value) {
    TextOut text(out, size);
    text.Add("%llu", value);
    return text.Finish();
}

char* strSetasFloat32(char* out, size_t size, float value, int decimals) {
    return strSetasFloat64(out, size, static_cast<double>(value), decimals);
}

char* strSetasFloat64(char* out, size_t size, double value, int decimals) {
    TextOut text(out, size);
    text.Add("%.*f", EffectiveDecimals(decimals), value);
    return text.Finish();
}

char* strSetasTimeHMS(char* out, size_t size, double seconds, int decimals, bool shortForm) {
    const int d = EffectiveDecimals(decimals);
    // Infinity and NaN have to leave here, because the conversion of the minutes to int below is
    // undefined for them.
    if (!std::isfinite(seconds)) return strSetasFloat64(out, size, seconds, -1);
    // Rounding first keeps a carry out of the seconds (59.6 s at 0 decimals is a whole minute).
    // Beyond 2^53 units every double is whole already.
    double v = std::fabs(seconds);
    const double units = v * kPowersOfTen[d];
    if (units < 9007199254740992.0) v = std::floor(units + 0.5) / kPowersOfTen[d];
    // Decided after rounding, so -0.2 at 0 decimals does not get a minus sign in front of zero.
    const bool negative = seconds < 0.0 && v > 0.0;
    const double whole = std::floor(v);
    const double fraction = v - whole;
    const int minutes = static_cast<int>(std::fmod(std::floor(whole / 60.0), 60.0));
    const double rest = std::fmod(whole, 60.0);

    TextOut text(out, size);
    if (shortForm && whole < 3600.0) {
        if (minutes == 0) {
            // There is no prefix to carry the sign here, so the number itself is negated.
            text.Add("%.*f", d, negative ? -v : v);
            return text.Finish();
        }
        // 75.5 seconds with 1 decimal give "01:15.5" in the short form and "0:01:15.5" in the long
        // one.
        text.Add("%s%02d:", negative ? "-" : "", minutes);
    } else {
        // The hours stay a double and print with "%.0f", since a very long time may exceed the
        // integer types.
        text.Add("%s%.0f:%02d:", negative ? "-" : "", std::floor(whole / 3600.0), minutes);
    }
    // Two integer digits, zero-padded; "%lf" (negative decimals) is not padded.
    const int width = decimals < 0 ? 0 : (d == 0 ? 2 : d + 3);
    // The width counts two digits, the point and the decimals: with 1 decimal it is 4, so 5.5
    // prints as "05.5". As v is already rounded to these decimals, printing cannot carry the
    // seconds up to 60.
    text.Add("%0*.*f", width, d, rest + fraction);
    return text.Finish();
}

char* strSetasDuration(char* out, size_t size, double seconds, int decimals) {
    TextOut text(out, size);
    // Written as a negated comparison so that NaN ends up here too, along with negative and tiny
    // values.
    if (!(seconds >= 0.000001)) {
        text.Add("0s");
        return text.Finish();
    }
    // Must come before the conversions to int below, which infinity would make undefined.
    if (std::isinf(seconds)) {
        text.Add("%fs", seconds);
        return text.Finish();
    }
    // Below a hundredth of a second the unit changes and decimals is ignored: 0.0042 gives
    // "4.200ms". The next range ignores it as well: 0.05 gives "0.050s".
    if (seconds < 0.01) {
        text.Add("%.3fms", seconds * 1000.0);
        return text.Finish();
    }
    if (seconds < 0.1) {
        text.Add("%.3fs", seconds);
        return text.Finish();
    }
    int d = 0;
    if (decimals < 0) {
        // Longer durations get fewer decimals: 0.5 gives "0.500s", 5 gives "5.00s", 42 gives
        // "42.0s" and 75 gives "1m15s".
        d = seconds < 1.0 ? 3 : seconds < 10.0 ? 2 : seconds < 60.0 ? 1 : 0;
    } else {
        d = std::min(decimals, 3);
    }
    const double unit = kPowersOfTen[d];
    // Rounds in the smallest printed unit before splitting, so that carries reach the minutes:
    // 59.96 with 1 decimal becomes 600 tenths and prints as "1m00.0s", not "60.0s".
    const double total = std::floor(seconds * unit + 0.5);
    const double whole = std::floor(total / unit);
    const int fraction = static_cast<int>(total - whole * unit);
    const int wholeSeconds = static_cast<int>(std::fmod(whole, 60.0));
    const int wholeMinutes = static_cast<int>(std::fmod(std::floor(whole / 60.0), 60.0));
    if (whole < 60.0) {
        text.Add("%d", wholeSeconds);
    } else if (whole < 3600.0) {
        text.Add("%dm%02d", wholeMinutes, wholeSeconds);
    } else {
        text.Add("%.0fh%02dm%02d", std::floor(whole / 3600.0), wholeMinutes, wholeSeconds);
    }
    // Zero-padded to d digits, because the fraction is held as an integer: 5 hundredths must print
    // as ".05", not ".5".
    if (d > 0) text.Add(".%0*d", d, fraction);
    text.Add("s");
    return text.Finish();
}

char* strSetasSysDate(char* out, size_t size, long long time, bool weekday, bool withMinutes,
                      bool withSeconds) {
    // The "C" conventions' names, as "%a" writes them.
    static constexpr const char* kWeekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    constexpr size_t kMaxDateText = 128;  // 127 bytes and the terminating 0
    // The cap is a limit, not a cut: a longer date would leave the buffer empty however large it
    // is.
    TextOut text(out, std::min(size, kMaxDateText));
    ZKLocalTime t;
    // Times before 0 are taken as 0. If the local time cannot be found, the text stays empty.
    if (!ZKLinux::GetLocalTime(std::max(time, 0LL), &t)) return text.Finish();
    // The range check protects the table index, and an unexpected weekday prints as "?".
    if (weekday) text.Add("%s ", t.weekday >= 0 && t.weekday < 7 ? kWeekdays[t.weekday] : "?");
    text.Add("%02d/%02d/%d", t.day, t.month, t.year);
    // Seconds imply minutes, so withMinutes has no effect when withSeconds is set.
    if (withSeconds) {
        text.Add(" %02d:%02d:%02d", t.hour, t.minute, t.second);
    } else if (withMinutes) {
        text.Add(" %02d:%02d", t.hour, t.minute);
    }
    return text.Finish();
}

char* strSetasMemory(char* out, size_t size, long long bytes) {
    TextOut text(out, size);
    if (bytes <= 0) {
        text.Add("0 Byte");
        return text.Finish();
    }
    // The units are steps of 1000, not 1024.
    const double b = static_cast<double>(bytes);
    const double k = b / 1000.0;
    const double m = k / 1000.0;
    const double g = m / 1000.0;
    const double t = g / 1000.0;
    // The largest unit that reaches 1 wins, with one decimal up to 10 and none above: 1500 gives
    // "1.5 KB" and 25000000 gives "25 MB". The unit is picked before rounding, so 999999 gives
    // "1000 KB".
    if (t > 10.0) {
        text.Add("%.0f TB", t);
    } else if (t >= 1.0) {
        text.Add("%.1f TB", t);
    } else if (g > 10.0) {
        text.Add("%.0f GB", g);
    } else if (g >= 1.0) {
        text.Add("%.1f GB", g);
    } else if (m > 10.0) {
        text.Add("%.0f MB", m);
    } else if (m >= 1.0) {
        text.Add("%.1f MB", m);
    } else if (k > 10.0) {
        text.Add("%.0f KB", k);
    } else if (k >= 1.0) {
        text.Add("%.1f KB", k);
    } else {
        text.Add("%.0f Bytes", b);
    }
    return text.Finish();
}

char* strSetasChannCount(char* out, size_t size, int count) {
    TextOut text(out, size);
    // Negative counts are treated like 0.
    if (count < 1) {
        text.Add("<None>");
    } else if (count == 1) {
        text.Add("Mono");
    } else if (count == 2) {
        text.Add("Stereo");
    } else {
        text.Add("%dCh", count);
    }
    return text.Finish();
}

char* strSetasZGPoint(char* out, size_t size, const ZGPoint& value, int decimals) {
    const double v[] = {value.x, value.y};
    return WriteReals(out, size, v, 2, decimals);
}

char* strSetasZGSize(char* out, size_t size, const ZGSize& value, int decimals) {
    const double v[] = {value.width, value.height};
    return WriteReals(out, size, v, 2, decimals);
}

char* strSetasZGInterval(char* out, size_t size, const ZGInterval& value, int decimals) {
    const double v[] = {value.begin, value.end};
    return WriteReals(out, size, v, 2, decimals);
}

char* strSetasZGRect(char* out, size_t size, const ZGRect& value, int decimals) {
    const double v[] = {value.x0, value.y0, value.x1, value.y1};
    return WriteReals(out, size, v, 4, decimals);
}

char* strSetasZGColor(char* out, size_t size, ZGColor value, bool withAlpha) {
    TextOut text(out, size);
    // Three digits for each component keep the width constant, for example "(255;008;000;255)".
    // The braces widen the bytes to unsigned, the type "%u" expects.
    text.Add("(%03u;%03u;%03u", unsigned{value.red}, unsigned{value.green}, unsigned{value.blue});
    if (withAlpha) text.Add(";%03u", unsigned{value.alpha});
    text.Add(")");
    return text.Finish();
}

char* strSetasZGColorHex(char* out, size_t size, ZGColor value, bool withAlpha) {
    TextOut text(out, size);
    // Red 255, green 128 and blue 0 give FF8000. The upper 8 bits stay free, so the shift that
    // makes room for alpha loses nothing.
    const unsigned rgb = unsigned{value.red} << 16 | unsigned{value.green} << 8 | value.blue;
    if (withAlpha) {
        text.Add("%08X", rgb << 8 | value.alpha);
    } else {
        text.Add("%06X", rgb);
    }
    return text.Finish();
}

// ---- Values in log messages ----

namespace {

// The next of a thread's 8 rotating buffers of one kind.
template <size_t N>
char* NextBuffer() {
    // Each size N has its own set in each thread, so no lock is needed. Colours, points and sizes
    // all use N = 32 and share one set: a returned text is overwritten by the eighth later call
    // among them on the same thread.
    thread_local char buffers[8][N];
    thread_local unsigned int next = 0;
    char* buffer = buffers[next];
    next = (next + 1) % 8;
    return buffer;
}

// Copies a text into a rotating buffer, cut to fit.
template <size_t N>
const char* Rotate(const char* text) {
    char* buffer = NextBuffer<N>();
    // The "%s" keeps a percent sign in the text from being taken as a format, and snprintf ends
    // the cut text with 0.
    std::snprintf(buffer, N, "%s", text);
    return buffer;
}

// Room for four reals of any size with 9 decimals.
constexpr size_t kWideText = 4 * 330;

}  // namespace

const char* _zkstr(ZGColor value) {
    // The longest colour text has 17 characters, so it is not cut.
    char text[32];
    return Rotate<32>(strSetasZGColor(text, value, true));
}

const char* _zkstr(const ZGPoint& value, int decimals) {
    // The wide array is needed because TextOut empties a text that does not fit. A double can have
    // 309 digits before the point; written in full first, such a text is then cut to 31 characters
    // instead of vanishing.
    char text[kWideText];
    return Rotate<32>(strSetasZGPoint(text, value, decimals));
}

const char* _zkstr(const ZGSize& value, int decimals) {
    char text[kWideText];
    return Rotate<32>(strSetasZGSize(text, value, decimals));
}

const char* _zkstr(const ZGRect& value, int decimals) {
    char text[kWideText];
    // Four values need more room than a point, so rectangles use a larger size and thereby a
    // separate set of buffers.
    return Rotate<64>(strSetasZGRect(text, value, decimals));
}
