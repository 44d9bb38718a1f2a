#pragma once

#include <compare>
#include <cstdarg>
#include <cstdint>
#include <string>
#include <string_view>

#include "kernel/system/ZKPlatformDefs.h"

class ZKFile;
class ZKString;
class ZKStringArray;

// A borrowed run of bytes that the search and edit operations take: a ZKString, a standard
// string, or zero-terminated text (null reads as empty).
class ZKStringPiece {
public:
    ZKStringPiece(const char* text)
        : fData(text), fSize(text != nullptr ? std::char_traits<char>::length(text) : 0) {}
    ZKStringPiece(const char* data, size_t size) : fData(data), fSize(data != nullptr ? size : 0) {}
    ZKStringPiece(const std::string& text) : fData(text.data()), fSize(text.size()) {}
    inline ZKStringPiece(const ZKString& text);

    const char* data() const { return fData; }
    size_t size() const { return fSize; }
    bool empty() const { return fSize == 0; }
    std::string_view view() const {
        return fSize == 0 ? std::string_view() : std::string_view(fData, fSize);
    }

private:
    const char* fData;
    size_t fSize;
};

// The kernel's one text type: an owned byte string in the Mac Roman character set, with value
// semantics. Positions are byte indexes; a position not found is 0xFFFFFFFF. Byte 0 may occur
// inside; operations that treat the text as zero-terminated stop at it (noted below).
class ZKString {
public:
    ZKString() = default;
    ZKString(const ZKString&) = default;
    ZKString(ZKString&&) noexcept = default;
    ZKString(const std::string& text) : fText(text) {}
    ZKString(std::string&& text) noexcept : fText(std::move(text)) {}
    // Null gives the empty string.
    ZKString(const char* text) { Assign(text); }
    ZKString(const char* data, unsigned int size) { Assign(data, size); }
    ~ZKString() = default;

    ZKString& operator=(const ZKString&) = default;
    ZKString& operator=(ZKString&&) noexcept = default;
    ZKString& operator=(const char* text) { return Assign(text); }

    ZKString& Assign(const ZKString& other);
    // Null or empty clears.
    ZKString& Assign(const char* text);
    // Null or size 0 clears.
    ZKString& Assign(const char* data, unsigned int size);
    // The printf-formatted text, of any length. A null or empty format, a formatting failure or
    // an empty result clears the string.
    ZKString& Assignf(const char* fmt, ...) ZK_PRINTF_FORMAT(2, 3);
    ZKString& Assignv(const char* fmt, va_list args) ZK_PRINTF_FORMAT(2, 0);

    void Clear() { fText.clear(); }
    // Empties and releases the storage.
    void Free() { std::string().swap(fText); }
    void Shrink() { fText.shrink_to_fit(); }
    void SetCapacity(unsigned int n) { fText.reserve(n); }
    // Cuts the text to n bytes; true when it was longer.
    bool SetMaxLength(unsigned int n);

    // Appending and prepending: a null or empty argument changes nothing.
    ZKString& Append(ZKStringPiece text);
    ZKString& Append(const char* data, unsigned int size) {
        return Append(ZKStringPiece(data, size));
    }
    ZKString& operator+=(ZKStringPiece text) { return Append(text); }
    ZKString& Appendf(const char* fmt, ...) ZK_PRINTF_FORMAT(2, 3);
    ZKString& Appendv(const char* fmt, va_list args) ZK_PRINTF_FORMAT(2, 0);
    ZKString& Prepend(ZKStringPiece text);
    ZKString& Prepend(const char* data, unsigned int size) {
        return Prepend(ZKStringPiece(data, size));
    }
    ZKString& Prependf(const char* fmt, ...) ZK_PRINTF_FORMAT(2, 3);
    ZKString& Prependv(const char* fmt, va_list args) ZK_PRINTF_FORMAT(2, 0);

    // Byte-wise comparison of unsigned bytes; a prefix is smaller.
    friend bool operator==(const ZKString& a, const ZKString& b) { return a.fText == b.fText; }
    friend std::strong_ordering operator<=>(const ZKString& a, const ZKString& b) {
        return a.Compare(b, true) <=> 0;
    }
    friend bool operator==(const ZKString& a, const char* b) {
        return a.view() == ZKStringPiece(b).view();
    }

    // Case-insensitive forms compare as zero-terminated texts, ignoring ASCII case.
    bool IsEqual(const ZKString& other, bool caseSensitive = true) const;
    int Compare(const ZKString& other, bool caseSensitive = true) const;
    // The same object gives true; an empty string contains nothing; an empty text is contained in
    // every non-empty string.
    bool Contains(ZKStringPiece text, bool caseSensitive = true) const;

    bool IsEmpty() const { return fText.empty(); }
    unsigned int Length() const { return static_cast<unsigned int>(fText.size()); }
    unsigned int Capacity() const { return static_cast<unsigned int>(fText.capacity()); }

    // Every byte an ASCII letter / letter or digit / digit; the empty string gives true.
    bool IsAlpha() const;
    bool IsAlphaNum() const;
    bool IsDigit() const;
    // True when every byte is 32 to 127, tab, line feed or carriage return (a 0 byte ends the
    // scan); otherwise false with the position of the first other byte in *position.
    bool IsPureAscii(unsigned int* position = nullptr) const;
    // Counts lines and columns (both from 1) over the first min(position, length) bytes; each LF
    // and each CR starts a line; a 0 byte ends the count. The empty string gives 0 and 0.
    unsigned int CountLinesToPosition(unsigned int position, unsigned int* line,
                                      unsigned int* column) const;
    unsigned int CountLinesToEnd(unsigned int* line, unsigned int* column) const;

    // First occurrence at or after start. An empty text or a start at or past the end finds
    // nothing.
    bool Find(ZKStringPiece text, unsigned int start, unsigned int* position) const;
    // Last occurrence beginning at or before length − 1 − offset.
    bool FindFromEnd(ZKStringPiece text, unsigned int offset, unsigned int* position) const;
    // When true, *rest receives the text after the prefix (before the suffix); when false it is
    // cleared.
    bool StartsWith(ZKStringPiece prefix, ZKString* rest = nullptr) const;
    bool EndsWith(ZKStringPiece suffix, ZKString* rest = nullptr) const;
    // Bytes [begin, end), cut at the length.
    ZKString SubString(unsigned int begin, unsigned int end) const;
    // Text after or before the first or last separator; empty when it does not occur.
    ZKString AfterFirst(ZKStringPiece separator) const;
    ZKString BeforeFirst(ZKStringPiece separator) const;
    ZKString AfterLast(ZKStringPiece separator) const;
    ZKString BeforeLast(ZKStringPiece separator) const;

    // Replace from start; nothing (0) for an empty text, a replacement equal to the text or a
    // start at or past the end. ReplaceAll never searches inserted text again.
    unsigned int ReplaceFirst(ZKStringPiece text, ZKStringPiece replacement,
                              unsigned int start = 0);
    unsigned int ReplaceAll(ZKStringPiece text, ZKStringPiece replacement, unsigned int start = 0);
    unsigned int RemoveFirst(ZKStringPiece text, unsigned int start = 0);
    unsigned int RemoveAll(ZKStringPiece text, unsigned int start = 0);
    bool RemoveBegin(ZKStringPiece prefix);
    bool RemoveEnd(ZKStringPiece suffix);
    // Removes n bytes (all when n >= length); false when n is 0 or the string is empty.
    bool RemoveFirstChars(unsigned int n);
    bool RemoveLastChars(unsigned int n);
    // Removes a last byte that is ' or ", then a first byte that is one of them (independently).
    bool RemoveExtraQuotes();
    // Removes blanks and tabs at both ends.
    bool RemoveExtraSpacesAndTabs();
    bool RemoveTrailingZeros();
    void Reverse();
    void ToUpperCase();
    void ToLowerCase();
    void ToCapitalized();

    // scanf over the text from position; the number of items assigned, 0 when nothing could be
    // scanned.
    int Scanf(unsigned int position, const char* fmt, ...) const ZK_SCANF_FORMAT(3, 4);
    int Scanv(unsigned int position, const char* fmt, va_list args) const ZK_SCANF_FORMAT(3, 0);

    // Splits at any of the separators (default ",;"), trims each piece of the trim characters
    // (default " \t\n\r") and keeps empty pieces. The empty string gives no piece.
    ZKStringArray SplitToArray(const char* separators = nullptr,
                               const char* trimCharacters = nullptr) const;
    // The longest run from position of ASCII letters, digits and "_".
    ZKString GetToken(unsigned int position) const;

    // Joins the items; a separator goes before an item only when the text so far is not empty.
    static ZKString BuildFromArray(const ZKStringArray& array, ZKStringPiece separator);

    // File form: a 32-bit length (a multiple of 4, in the file's byte order), then the text in
    // UTF-8 padded with zero bytes. Reading drops the trailing zeros and converts back ("?" for
    // characters outside Mac Roman; invalid UTF-8 reads as the empty string). A failed read, a
    // length beyond the bytes left included, clears the string and returns the file's status.
    // Defined with the files (kernel/files/ZKStringFileForm.cpp), which stand on the strings.
    int ReadFromFile(const ZKFile& file);
    int WriteToFile(ZKFile& file) const;
    static int SkipFromFile(const ZKFile& file);

    // Zero-terminated bytes (with any inner 0 bytes).
    const char* c_str() const { return fText.c_str(); }
    const char* data() const { return fText.data(); }
    char operator[](unsigned int i) const { return fText[i]; }
    std::string_view view() const { return fText; }
    const std::string& str() const { return fText; }

private:
    std::string fText;
};

inline ZKStringPiece::ZKStringPiece(const ZKString& text)
    : fData(text.data()), fSize(text.Length()) {}

ZKString operator+(const ZKString& a, ZKStringPiece b);

// The shared empty string, returned by reference where a lookup finds nothing. Never modified.
extern const ZKString kZKNullString;
