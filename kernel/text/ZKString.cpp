/*
 * Implements the text operations over one owned std::string, working on bytes rather than
 * characters. The formatting calls go through LowFormat, which builds its result in a separate
 * string before fText is touched. Case changes and letter tests use small ASCII helpers that
 * ignore the locale and leave bytes from 0x80 up alone. Searches and edits take borrowed
 * ZKStringPiece arguments, which may point into the string being edited, and several Remove calls
 * are thin layers over the Replace, StartsWith and EndsWith ones.
 */
#include "kernel/text/ZKString.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "kernel/text/ZKStringArray.h"

// The extern declaration in the header gives this constant external linkage; without it, a const
// at namespace scope would be private to this file.
const ZKString kZKNullString;

namespace {

// The two ASCII cases lie 32 apart, so 'A' (65) becomes 'a' (97). An accented Mac Roman letter
// passes through unchanged.
inline unsigned char LowLower(unsigned char c) {
    return c >= 'A' && c <= 'Z' ? c + 32 : c;
}
inline unsigned char LowUpper(unsigned char c) {
    return c >= 'a' && c <= 'z' ? c - 32 : c;
}
inline bool LowIsLetter(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
inline bool LowIsDigit(unsigned char c) {
    return c >= '0' && c <= '9';
}

// An empty text never reaches the predicate and gives true. The cast keeps bytes from 0x80 up from
// arriving as negative values where char is signed.
template <class Predicate>
bool LowAllBytes(const std::string& text, Predicate predicate) {
    for (char c : text) {
        if (!predicate(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

// Formats into a new standard string, any length; false on a formatting failure.
bool LowFormat(std::string* out, const char* fmt, va_list args) ZK_PRINTF_FORMAT(2, 0);
// Tries a stack buffer first. vsnprintf returns the full length even when it cuts the text, which
// gives the exact size for a second pass: 255 bytes still fit beside the zero byte, 256 take the
// heap path. On failure *out is left empty.
bool LowFormat(std::string* out, const char* fmt, va_list args) {
    out->clear();
    if (fmt == nullptr || fmt[0] == '\0') return false;
    char small[256];
    va_list copy;
    // vsnprintf uses up the list it is given, so each pass gets its own copy and args stays fresh
    // for the second.
    va_copy(copy, args);
    const int n = std::vsnprintf(small, sizeof small, fmt, copy);
    va_end(copy);
    if (n < 0) return false;
    if (static_cast<size_t>(n) < sizeof small) {
        out->assign(small, static_cast<size_t>(n));
        return true;
    }
    std::unique_ptr<char[]> buffer(new char[static_cast<size_t>(n) + 1]);
    va_copy(copy, args);
    const int m = std::vsnprintf(buffer.get(), static_cast<size_t>(n) + 1, fmt, copy);
    va_end(copy);
    if (m != n) return false;
    out->assign(buffer.get(), static_cast<size_t>(n));
    return true;
}

// Case-insensitive comparison of two texts as zero-terminated texts.
int LowCompareNoCase(const char* a, const char* b) {
    // The difference is tested before the end, so a text that stops first is the smaller one: its
    // 0 is below every other byte. The loop has no length limit and relies on both terminators.
    for (;; ++a, ++b) {
        const unsigned char ca = LowLower(static_cast<unsigned char>(*a));
        const unsigned char cb = LowLower(static_cast<unsigned char>(*b));
        if (ca != cb) return ca < cb ? -1 : 1;
        if (ca == 0) return 0;
    }
}

}  // namespace

ZKString& ZKString::Assign(const ZKString& other) {
    if (this != &other) fText = other.fText;
    return *this;
}

ZKString& ZKString::Assign(const char* text) {
    if (text == nullptr) {
        fText.clear();
    } else {
        fText.assign(text);
    }
    return *this;
}

ZKString& ZKString::Assign(const char* data, unsigned int size) {
    if (data == nullptr || size == 0) {
        fText.clear();
    } else {
        fText.assign(data, size);
    }
    return *this;
}

ZKString& ZKString::Assignf(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    Assignv(fmt, args);
    va_end(args);
    return *this;
}

// A failed format leaves text empty, so the swap clears fText, whereas Appendv and Prependv then
// change nothing. Because fText stays intact until the swap, an argument may be this string's own
// c_str().
ZKString& ZKString::Assignv(const char* fmt, va_list args) {
    std::string text;
    LowFormat(&text, fmt, args);
    fText.swap(text);
    return *this;
}

bool ZKString::SetMaxLength(unsigned int n) {
    if (fText.size() <= n) return false;
    fText.resize(n);
    return true;
}

ZKString& ZKString::Append(ZKStringPiece text) {
    if (!text.empty()) fText.append(text.data(), text.size());
    return *this;
}

ZKString& ZKString::Appendf(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    Appendv(fmt, args);
    va_end(args);
    return *this;
}

ZKString& ZKString::Appendv(const char* fmt, va_list args) {
    std::string text;
    if (LowFormat(&text, fmt, args)) fText.append(text);
    return *this;
}

ZKString& ZKString::Prepend(ZKStringPiece text) {
    if (!text.empty()) fText.insert(0, text.data(), text.size());
    return *this;
}

ZKString& ZKString::Prependf(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    Prependv(fmt, args);
    va_end(args);
    return *this;
}

ZKString& ZKString::Prependv(const char* fmt, va_list args) {
    std::string text;
    if (LowFormat(&text, fmt, args)) fText.insert(0, text);
    return *this;
}

// memcmp decides over the common length and the sizes break a tie, so "ab" is below "abc". The
// case-insensitive branch stops at a 0 byte: two texts that differ only after one are equal there
// and unequal in the other branch.
int ZKString::Compare(const ZKString& other, bool caseSensitive) const {
    if (this == &other) return 0;
    if (!caseSensitive) return LowCompareNoCase(fText.c_str(), other.fText.c_str());
    const size_t common = std::min(fText.size(), other.fText.size());
    const int c = std::memcmp(fText.data(), other.fText.data(), common);  // unsigned bytes
    if (c != 0) return c < 0 ? -1 : 1;
    if (fText.size() == other.fText.size()) return 0;
    return fText.size() < other.fText.size() ? -1 : 1;
}

bool ZKString::IsEqual(const ZKString& other, bool caseSensitive) const {
    if (this == &other) return true;
    if (caseSensitive) return fText == other.fText;
    return LowCompareNoCase(fText.c_str(), other.fText.c_str()) == 0;
}

bool ZKString::Contains(ZKStringPiece text, bool caseSensitive) const {
    // Compares address and size, not content. It comes before the emptiness test so that an empty
    // string contains itself, though it contains nothing else.
    if (text.data() == fText.data() && text.size() == fText.size()) return true;
    if (fText.empty()) return false;
    if (text.empty()) return true;
    if (caseSensitive) return fText.find(text.view()) != std::string::npos;
    // This search is bounded by the sizes, so unlike the case-insensitive IsEqual it also looks
    // beyond a 0 byte.
    auto equalNoCase = [](char a, char b) {
        return LowLower(static_cast<unsigned char>(a)) == LowLower(static_cast<unsigned char>(b));
    };
    return std::search(fText.begin(), fText.end(), text.data(), text.data() + text.size(),
                       equalNoCase) != fText.end();
}

bool ZKString::IsAlpha() const {
    return LowAllBytes(fText, LowIsLetter);
}

bool ZKString::IsAlphaNum() const {
    return LowAllBytes(fText, [](unsigned char c) { return LowIsLetter(c) || LowIsDigit(c); });
}

bool ZKString::IsDigit() const {
    return LowAllBytes(fText, LowIsDigit);
}

bool ZKString::IsPureAscii(unsigned int* position) const {
    for (size_t i = 0; i < fText.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(fText[i]);
        if (c == 0) break;
        // The upper bound lets 127 (DEL) through; the other control bytes, apart from the three
        // named here, and everything from 128 up end the scan.
        if ((c >= 32 && c <= 127) || c == '\t' || c == '\n' || c == '\r') continue;
        if (position != nullptr) *position = static_cast<unsigned int>(i);
        return false;
    }
    if (position != nullptr) *position = kZKNotFound;
    return true;
}

unsigned int ZKString::CountLinesToPosition(unsigned int position, unsigned int* line,
                                            unsigned int* column) const {
    unsigned int l = 0, c = 0;
    if (!fText.empty()) {
        l = 1;
        c = 1;
        const size_t end = std::min<size_t>(position, fText.size());
        for (size_t i = 0; i < end; ++i) {
            const char ch = fText[i];
            if (ch == '\0') break;
            if (ch == '\n' || ch == '\r') {
                ++l;
                c = 1;
            } else {
                ++c;
            }
        }
    }
    if (line != nullptr) *line = l;
    if (column != nullptr) *column = c;
    return l;
}

unsigned int ZKString::CountLinesToEnd(unsigned int* line, unsigned int* column) const {
    return CountLinesToPosition(Length(), line, column);
}

bool ZKString::Find(ZKStringPiece text, unsigned int start, unsigned int* position) const {
    size_t found = std::string::npos;
    // An empty text is turned down here because std::string::find would report it as found at
    // start.
    if (!text.empty() && start < fText.size()) found = fText.find(text.view(), start);
    if (position != nullptr) {
        *position = found == std::string::npos ? kZKNotFound : static_cast<unsigned int>(found);
    }
    return found != std::string::npos;
}

bool ZKString::FindFromEnd(ZKStringPiece text, unsigned int offset, unsigned int* position) const {
    size_t found = std::string::npos;
    if (!text.empty() && offset < fText.size()) {
        // offset counts back from the last byte. In "abcabc", offset 0 searches back from index 5
        // and finds "abc" at 3; offset 3 searches back from index 2 and finds it at 0. The size
        // test above keeps the unsigned subtraction from wrapping.
        found = fText.rfind(text.view(), fText.size() - 1 - offset);
    }
    if (position != nullptr) {
        *position = found == std::string::npos ? kZKNotFound : static_cast<unsigned int>(found);
    }
    return found != std::string::npos;
}

// An empty prefix matches, and *rest then receives the whole text. The answer is worked out before
// *rest is written, so rest may be the string that prefix points into.
bool ZKString::StartsWith(ZKStringPiece prefix, ZKString* rest) const {
    const bool yes =
        fText.size() >= prefix.size() && std::string_view(fText).starts_with(prefix.view());
    if (rest != nullptr) {
        if (yes) {
            rest->fText = fText.substr(prefix.size());
        } else {
            rest->Clear();
        }
    }
    return yes;
}

bool ZKString::EndsWith(ZKStringPiece suffix, ZKString* rest) const {
    const bool yes = std::string_view(fText).ends_with(suffix.view());
    if (rest != nullptr) {
        if (yes) {
            rest->fText = fText.substr(0, fText.size() - suffix.size());
        } else {
            rest->Clear();
        }
    }
    return yes;
}

ZKString ZKString::SubString(unsigned int begin, unsigned int end) const {
    // Both tests are needed to keep the subtraction below positive. end may lie beyond the length,
    // so 0xFFFFFFFF takes everything from begin on.
    if (begin >= end || begin >= fText.size()) return ZKString();
    return ZKString(fText.substr(begin, std::min<size_t>(end, fText.size()) - begin));
}

// For "a=b=c" and "=", AfterFirst gives "b=c", BeforeFirst "a", AfterLast "c" and BeforeLast
// "a=b". An empty result can also mean that the separator was found at the very edge of the text.
ZKString ZKString::AfterFirst(ZKStringPiece separator) const {
    const size_t at = separator.empty() ? std::string::npos : fText.find(separator.view());
    return at == std::string::npos ? ZKString() : ZKString(fText.substr(at + separator.size()));
}

ZKString ZKString::BeforeFirst(ZKStringPiece separator) const {
    const size_t at = separator.empty() ? std::string::npos : fText.find(separator.view());
    return at == std::string::npos ? ZKString() : ZKString(fText.substr(0, at));
}

ZKString ZKString::AfterLast(ZKStringPiece separator) const {
    const size_t at = separator.empty() ? std::string::npos : fText.rfind(separator.view());
    return at == std::string::npos ? ZKString() : ZKString(fText.substr(at + separator.size()));
}

ZKString ZKString::BeforeLast(ZKStringPiece separator) const {
    const size_t at = separator.empty() ? std::string::npos : fText.rfind(separator.view());
    return at == std::string::npos ? ZKString() : ZKString(fText.substr(0, at));
}

unsigned int ZKString::ReplaceFirst(ZKStringPiece text, ZKStringPiece replacement,
                                    unsigned int start) {
    if (text.empty() || text.view() == replacement.view() || start >= fText.size()) return 0;
    const size_t at = fText.find(text.view(), start);
    if (at == std::string::npos) return 0;
    const std::string with(replacement.view());  // the pieces may point into this string
    fText.replace(at, text.size(), with);
    return 1;
}

// Builds the result beside fText, adding the stretch before each match and then the replacement.
// Replacing "a" by "aa" in "aba" gives "aabaa" and a count of 2; the search goes on in the old
// text, so growth cannot make it loop.
unsigned int ZKString::ReplaceAll(ZKStringPiece text, ZKStringPiece replacement,
                                  unsigned int start) {
    if (text.empty() || text.view() == replacement.view() || start >= fText.size()) return 0;
    const std::string what(text.view());
    const std::string with(replacement.view());
    // Bytes before start are carried over without being searched.
    std::string result(fText, 0, start);
    unsigned int count = 0;
    size_t from = start;
    for (size_t at; (at = fText.find(what, from)) != std::string::npos; from = at + what.size()) {
        result.append(fText, from, at - from);
        result.append(with);
        ++count;
    }
    if (count == 0) return 0;
    // from now stands just past the last match, so this adds the untouched tail.
    result.append(fText, from, std::string::npos);
    fText.swap(result);
    return count;
}

unsigned int ZKString::RemoveFirst(ZKStringPiece text, unsigned int start) {
    return ReplaceFirst(text, "", start);
}

unsigned int ZKString::RemoveAll(ZKStringPiece text, unsigned int start) {
    return ReplaceAll(text, "", start);
}

bool ZKString::RemoveBegin(ZKStringPiece prefix) {
    // StartsWith accepts an empty prefix, so it is excluded first; otherwise the call would report
    // a change that did not happen.
    if (prefix.empty() || !StartsWith(prefix)) return false;
    fText.erase(0, prefix.size());
    return true;
}

bool ZKString::RemoveEnd(ZKStringPiece suffix) {
    if (suffix.empty() || !EndsWith(suffix)) return false;
    fText.erase(fText.size() - suffix.size());
    return true;
}

bool ZKString::RemoveFirstChars(unsigned int n) {
    if (n == 0 || fText.empty()) return false;
    fText.erase(0, std::min<size_t>(n, fText.size()));
    return true;
}

bool ZKString::RemoveLastChars(unsigned int n) {
    if (n == 0 || fText.empty()) return false;
    // Clamping n to the length keeps the subtraction from wrapping: with n 10 on "abc" it is 3 - 3
    // = 0, and everything goes.
    fText.erase(fText.size() - std::min<size_t>(n, fText.size()));
    return true;
}

bool ZKString::RemoveExtraQuotes() {
    auto isQuote = [](char c) { return c == '\'' || c == '"'; };
    bool changed = false;
    // The two ends need not carry the same kind of quote. A text of a single quote is emptied
    // here, which is why the front is tested for emptiness again. One quote at most goes from each
    // end, so a doubly quoted text keeps its inner pair.
    if (!fText.empty() && isQuote(fText.back())) {
        fText.pop_back();
        changed = true;
    }
    if (!fText.empty() && isQuote(fText.front())) {
        fText.erase(0, 1);
        changed = true;
    }
    return changed;
}

bool ZKString::RemoveExtraSpacesAndTabs() {
    const size_t first = fText.find_first_not_of(" \t");
    // Either the string is empty or it holds nothing but blanks and tabs; the second case alone
    // counts as a change.
    if (first == std::string::npos) {
        const bool changed = !fText.empty();
        fText.clear();
        return changed;
    }
    const size_t last = fText.find_last_not_of(" \t");
    if (first == 0 && last == fText.size() - 1) return false;
    // For two blanks, "ab" and one more blank, first is 2 and last is 3, so 3 - 2 + 1 = 2 bytes
    // are kept.
    fText = fText.substr(first, last - first + 1);
    return true;
}

bool ZKString::RemoveTrailingZeros() {
    const size_t before = fText.size();
    while (!fText.empty() && fText.back() == '\0') fText.pop_back();
    return fText.size() != before;
}

void ZKString::Reverse() {
    std::reverse(fText.begin(), fText.end());
}

void ZKString::ToUpperCase() {
    for (char& c : fText) c = static_cast<char>(LowUpper(static_cast<unsigned char>(c)));
}

void ZKString::ToLowerCase() {
    for (char& c : fText) c = static_cast<char>(LowLower(static_cast<unsigned char>(c)));
}

void ZKString::ToCapitalized() {
    // Everything is lowered first, so "hELLO wORLD" becomes "Hello world"; later words are not
    // raised.
    ToLowerCase();
    if (!fText.empty())
        fText[0] = static_cast<char>(LowUpper(static_cast<unsigned char>(fText[0])));
}

int ZKString::Scanf(unsigned int position, const char* fmt, ...) const {
    va_list args;
    va_start(args, fmt);
    const int n = Scanv(position, fmt, args);
    va_end(args);
    return n;
}

int ZKString::Scanv(unsigned int position, const char* fmt, va_list args) const {
    if (fmt == nullptr || fmt[0] == '\0' || position >= fText.size()) return 0;
    // vsscanf sees the text up to the first 0 byte after position. It returns a negative value
    // when the input ends before the first conversion, which callers get as 0.
    const int n = std::vsscanf(fText.c_str() + position, fmt, args);
    return n < 0 ? 0 : n;
}

// Each separator closes a piece and the end of the text closes the last one: "a, b,," gives "a",
// "b" and two empty pieces. With an empty separator list the whole text is one trimmed piece.
ZKStringArray ZKString::SplitToArray(const char* separators, const char* trimCharacters) const {
    if (separators == nullptr) separators = ",;";
    if (trimCharacters == nullptr) trimCharacters = " \t\n\r";
    ZKStringArray pieces;
    if (fText.empty()) return pieces;
    const std::string_view seps(separators);
    const std::string_view trim(trimCharacters);
    size_t start = 0;
    for (;;) {
        const size_t end = seps.empty() ? std::string::npos : fText.find_first_of(seps, start);
        std::string_view piece(fText.data() + start,
                               (end == std::string::npos ? fText.size() : end) - start);
        const size_t first = piece.find_first_not_of(trim);
        if (first == std::string_view::npos) {
            piece = std::string_view();
        } else {
            piece = piece.substr(first, piece.find_last_not_of(trim) - first + 1);
        }
        pieces.push_back(ZKString(std::string(piece)));
        if (end == std::string::npos) break;
        // After a separator at the very end, start equals the length; the next round finds nothing
        // more and adds the final empty piece.
        start = end + 1;
    }
    return pieces;
}

// A position at or past the end, or on a byte that cannot be in a token, leaves end equal to
// position and gives the empty string.
ZKString ZKString::GetToken(unsigned int position) const {
    size_t end = position;
    while (end < fText.size()) {
        const unsigned char c = static_cast<unsigned char>(fText[end]);
        if (!LowIsLetter(c) && !LowIsDigit(c) && c != '_') break;
        ++end;
    }
    return end > position ? ZKString(fText.substr(position, end - position)) : ZKString();
}

// The test looks at the joined text, not at the item's index, so empty items vanish at the front
// but count later: "", "a", "", "b" with "," gives "a,,b". Splitting the result need not give the
// same array back.
ZKString ZKString::BuildFromArray(const ZKStringArray& array, ZKStringPiece separator) {
    ZKString joined;
    for (const ZKString& item : array) {
        if (!joined.IsEmpty()) joined.Append(separator);
        joined.Append(item);
    }
    return joined;
}

ZKString operator+(const ZKString& a, ZKStringPiece b) {
    ZKString sum(a);
    sum.Append(b);
    return sum;
}
