/*
 * Translates between ZKValue and the concrete types of the program: numbers, texts, paths,
 * colours, geometry, lists, enumerations and flag sets. As a rule a type has a setter that fills a
 * given value and does the work, a setter that returns a new value, a reader that reports success,
 * and a reader that returns a default on failure; the returning forms go through LowNewValue and
 * LowRead. Types without a payload of their own are mapped onto one: geometry onto dictionaries of
 * reals, lists onto arrays with a converter per element, colours and enumerations onto texts.
 * Composite payloads are built aside and then moved into the value.
 */
#include "kernel/values/ZKValueHelpers.h"

#include <cstdlib>
#include <type_traits>
#include <utility>

#include "kernel/containers/ZTArray.h"
#include "kernel/system/ZKPlatformDefs.h"
#include "kernel/text/ZKStringForms.h"

const ZKUniChars kZKNullUniChars;

namespace {

// A value made by a setter into a value.
template <class T, class Setter>
ZKValue LowNewValue(const T& x, Setter setter) {
    // Callers wrap the setter in a lambda because its name is overloaded, and a bare overloaded
    // name could not be deduced as Setter.
    ZKValue value;
    setter(&value, x);
    return value;
}

// Reads an integer and keeps the low bits of T; unsigned types refuse a negative integer.
template <class T>
bool LowGetInteger(const ZKValue& value, T* out, bool convert) {
    // Read into a local first, so *out stays untouched when the value does not read or is refused.
    long long integer;
    if (!value.GetasInteger(&integer, convert)) return false;
    // For an unsigned T, −1 fails here. Too large a number does not fail but is cut by the cast
    // below: 300 read as unsigned char gives 44.
    if (std::is_unsigned_v<T> && integer < 0) return false;
    *out = static_cast<T>(integer);
    return true;
}

// The returning reader of T: the value read, or default_value.
template <class T, class Reader>
T LowRead(Reader reader, T defaultValue = T()) {
    // The reader works on a copy of the default. On failure the default itself is returned and not
    // out, because a reader may have changed out before it gave up.
    T out = defaultValue;
    return reader(&out) ? out : defaultValue;
}

// Dictionary-shaped types: a dictionary of reals under the keys.
struct Field {
    // Not copied: the pointer has to stay valid for as long as the field list is in use.
    const char* key;
    double value;
};

// N comes from the braced list at the call, so a point gives 2 and a rectangle 4 without a count
// being passed.
template <size_t N>
ZKValue& LowSetFields(ZKValue* value, const Field (&fields)[N]) {
    ZKDictionary dictionary;
    for (const Field& field : fields) {
        ZKValue real;
        real.SetasFloat(field.value);
        dictionary.SetValue(field.key, std::move(real));
    }
    // Replaces the whole payload; entries the value held before are not merged in.
    value->SetasZKDictionary(std::move(dictionary));
    return *value;
}

// Reads every key into *results; false when the value is no dictionary, an empty one, or a key
// does not read.
template <size_t N>
bool LowGetFields(const ZKValue& value, const char* const (&keys)[N], double (&results)[N],
                  bool convert) {
    // A value of another type yields the shared empty dictionary, so the one test below covers
    // both cases.
    const ZKDictionary& dictionary = ZKValueGetasZKDictionary(value);
    if (dictionary.IsEmpty()) return false;
    for (size_t i = 0; i < N; ++i) {
        // A later key can fail after earlier results were stored. Callers therefore pass a local
        // array and build their output after success. Other keys in the dictionary are not looked
        // at.
        if (!dictionary.GetValue(keys[i]).GetasFloat(&results[i], convert)) return false;
    }
    return true;
}

// Arrays whose elements the setter and the reader convert one by one.
template <class Array, class Setter>
ZKValue& LowSetArray(ZKValue* value, const Array& items, Setter setter) {
    // Filled aside, so value keeps its old payload until the elements have all been converted.
    ZKValueArray array;
    array.reserve(items.size());
    for (const auto& item : items) {
        ZKValue element;
        setter(&element, item);
        array.push_back(std::move(element));
    }
    value->SetasZKValueArray(std::move(array));
    return *value;
}

template <class Array, class Reader>
bool LowGetArray(const ZKValue& value, Array* out, Reader reader) {
    // The order matters to callers: an empty value returns before the clear and leaves *out as it
    // was, while a value of another type or a failing element leaves *out empty.
    if (value.IsEmpty()) return false;
    out->clear();
    const ZKValueArray* array = value.GetasZKValueArray();
    if (array == nullptr) return false;
    // Sized up front so that the reader can write straight into the element at the same index.
    out->resize(array->size());
    for (size_t i = 0; i < array->size(); ++i) {
        if (!reader((*array)[i], &(*out)[i])) {
            // All or nothing: if the second of three elements does not read, the first is dropped
            // as well.
            out->clear();
            return false;
        }
    }
    return true;
}

// Table entries up to the one with the empty word.
template <class Visit>
void LowForEachEntry(const ZKValueEnums* table, Visit visit) {
    // A null table counts as one without entries, so lookups find nothing in it.
    if (table == nullptr) return;
    // The table carries no length. It must end with an entry whose word is empty, or the loop
    // would run past its end.
    for (unsigned int i = 0; !table[i].word.IsEmpty(); ++i) {
        // The visitor returns false to stop early and true to go on.
        if (!visit(i, table[i])) return;
    }
}

// Reduces the horizontal bits to one word, with the first match winning. No horizontal bit at all
// means left.
const char* LowHorizontalWord(ZGPlacement placement) {
    // Stretch has to be tested before center: ZKValueGetasZGPlacement sets both bits for a
    // stretched placement, which would otherwise be written back as centered.
    if ((placement & kZGPlacementHStretch) != 0) return kStr_ZGPlacement_Stretch;
    if ((placement & kZGPlacementRight) != 0) return kStr_ZGPlacement_Right;
    if ((placement & kZGPlacementHCenter) != 0) return kStr_ZGPlacement_Center;
    return kStr_ZGPlacement_Left;
}

// The vertical counterpart, with the same precedence of stretch over center; here the word for no
// bit is bottom.
const char* LowVerticalWord(ZGPlacement placement) {
    if ((placement & kZGPlacementVStretch) != 0) return kStr_ZGPlacement_Stretch;
    if ((placement & kZGPlacementTop) != 0) return kStr_ZGPlacement_Top;
    if ((placement & kZGPlacementVCenter) != 0) return kStr_ZGPlacement_Center;
    return kStr_ZGPlacement_Bottom;
}

}  // namespace

// ---- Tables of words ----

unsigned int ZKValueEnumsFindEnum(const ZKValueEnums* table, uint32_t value) {
    unsigned int found = kZKNotFound;
    LowForEachEntry(table, [&](unsigned int i, const ZKValueEnums& entry) {
        if (entry.value == value) found = i;
        // Turns false as soon as an index is stored, so with several entries of the same value the
        // first one is found.
        return found == kZKNotFound;
    });
    return found;
}

unsigned int ZKValueEnumsFindWord(const ZKValueEnums* table, const ZKString& word) {
    unsigned int found = kZKNotFound;
    // An empty word marks the end of a table and therefore matches no entry.
    if (word.IsEmpty()) return found;
    LowForEachEntry(table, [&](unsigned int i, const ZKValueEnums& entry) {
        if (entry.word == word) found = i;
        return found == kZKNotFound;
    });
    return found;
}

// ---- Numbers ----

ZKValue& ZKValueSetasBool(ZKValue* value, bool x) {
    // The filling setters in this file return the value they were given, so that a call can be
    // used within a larger expression.
    value->SetasBool(x);
    return *value;
}
ZKValue ZKValueSetasBool(bool x) {
    return LowNewValue(x, [](ZKValue* v, bool b) { ZKValueSetasBool(v, b); });
}
bool ZKValueGetasBool(const ZKValue& value, bool* out, bool convert) {
    return value.GetasBool(out, convert);
}
bool ZKValueGetasBool(const ZKValue& value, bool convert) {
    // The result false stands for a stored false as well as for a failed read; the overload with
    // out tells the two apart.
    return LowRead<bool>([&](bool* out) { return value.GetasBool(out, convert); });
}

ZKValue& ZKValueSetasSInt(ZKValue* value, long long x) {
    value->SetasInteger(x);
    return *value;
}
ZKValue ZKValueSetasSInt(long long x) {
    return LowNewValue(x, [](ZKValue* v, long long i) { ZKValueSetasSInt(v, i); });
}
// These overloads differ in the type of out, from which LowGetInteger deduces T and thus the width
// to which the number is cut.
bool ZKValueGetasSInt(const ZKValue& value, signed char* out, bool convert) {
    return LowGetInteger(value, out, convert);
}
bool ZKValueGetasSInt(const ZKValue& value, short* out, bool convert) {
    return LowGetInteger(value, out, convert);
}
bool ZKValueGetasSInt(const ZKValue& value, int* out, bool convert) {
    return LowGetInteger(value, out, convert);
}
bool ZKValueGetasSInt(const ZKValue& value, long* out, bool convert) {
    return LowGetInteger(value, out, convert);
}
bool ZKValueGetasSInt(const ZKValue& value, long long* out, bool convert) {
    return LowGetInteger(value, out, convert);
}
int ZKValueGetasSInt(const ZKValue& value, bool convert) {
    // Reads as int, so a 64-bit integer keeps its low 32 bits: 4294967297 gives 1. A failed read
    // gives 0.
    return LowRead<int>([&](int* out) { return LowGetInteger(value, out, convert); });
}

ZKValue& ZKValueSetasUInt(ZKValue* value, unsigned long long x) {
    // The payload has a single integer type, signed 64-bit. Numbers up to 2^63 − 1 are stored
    // unchanged; larger ones keep their bits and appear as negative integers.
    value->SetasInteger(static_cast<long long>(x));
    return *value;
}
ZKValue ZKValueSetasUInt(unsigned long long x) {
    return LowNewValue(x, [](ZKValue* v, unsigned long long i) { ZKValueSetasUInt(v, i); });
}
// As with the signed readers, out decides the width, but a negative integer is refused for each of
// these types.
bool ZKValueGetasUInt(const ZKValue& value, unsigned char* out, bool convert) {
    return LowGetInteger(value, out, convert);
}
bool ZKValueGetasUInt(const ZKValue& value, unsigned short* out, bool convert) {
    return LowGetInteger(value, out, convert);
}
bool ZKValueGetasUInt(const ZKValue& value, unsigned int* out, bool convert) {
    return LowGetInteger(value, out, convert);
}
bool ZKValueGetasUInt(const ZKValue& value, unsigned long* out, bool convert) {
    return LowGetInteger(value, out, convert);
}
bool ZKValueGetasUInt(const ZKValue& value, unsigned long long* out, bool convert) {
    return LowGetInteger(value, out, convert);
}
// A negative integer gives 0 here, as LowRead returns its default when LowGetInteger refuses.
unsigned int ZKValueGetasUInt(const ZKValue& value, bool convert) {
    return LowRead<unsigned int>(
        [&](unsigned int* out) { return LowGetInteger(value, out, convert); });
}

ZKValue& ZKValueSetasFloat32(ZKValue* value, float x) {
    // Widening to double is exact, so the same float reads back. The stored real is the float's
    // value, though: 0.1f is stored as about 0.100000001490116 and does not equal a stored 0.1.
    value->SetasFloat(x);
    return *value;
}
ZKValue ZKValueSetasFloat32(float x) {
    return LowNewValue(x, [](ZKValue* v, float f) { ZKValueSetasFloat32(v, f); });
}
bool ZKValueGetasFloat32(const ZKValue& value, float* out, bool convert) {
    // Read in full precision, then rounded to a float: 16777217.0 gives 16777216.
    double real;
    if (!value.GetasFloat(&real, convert)) return false;
    *out = static_cast<float>(real);
    return true;
}
float ZKValueGetasFloat32(const ZKValue& value, bool convert) {
    return LowRead<float>([&](float* out) { return ZKValueGetasFloat32(value, out, convert); });
}

ZKValue& ZKValueSetasFloat64(ZKValue* value, double x) {
    value->SetasFloat(x);
    return *value;
}
ZKValue ZKValueSetasFloat64(double x) {
    return LowNewValue(x, [](ZKValue* v, double d) { ZKValueSetasFloat64(v, d); });
}
bool ZKValueGetasFloat64(const ZKValue& value, double* out, bool convert) {
    return value.GetasFloat(out, convert);
}
double ZKValueGetasFloat64(const ZKValue& value, bool convert) {
    return LowRead<double>([&](double* out) { return value.GetasFloat(out, convert); });
}

ZKValue& ZKValueSetasZGCoord(ZKValue* value, ZGCoord x) {
    // Coordinates share the form of doubles, so a value written by either setter can be read by
    // either reader.
    return ZKValueSetasFloat64(value, x);
}
ZKValue ZKValueSetasZGCoord(ZGCoord x) {
    return ZKValueSetasFloat64(x);
}
bool ZKValueGetasZGCoord(const ZKValue& value, ZGCoord* out, bool convert) {
    // Passing out on as a double* compiles because ZGCoord is the same type as double. With
    // another type this would need a local and a cast, as in ZKValueGetasFloat32.
    return ZKValueGetasFloat64(value, out, convert);
}
ZGCoord ZKValueGetasZGCoord(const ZKValue& value, bool convert) {
    return ZKValueGetasFloat64(value, convert);
}

// ---- Texts and paths ----

ZKValue& ZKValueSetasZKString(ZKValue* value, const ZKString& x) {
    value->SetasZKString(x);
    return *value;
}
ZKValue ZKValueSetasZKString(const ZKString& x) {
    return LowNewValue(x, [](ZKValue* v, const ZKString& s) { ZKValueSetasZKString(v, s); });
}
bool ZKValueGetasZKString(const ZKValue& value, ZKString* out) {
    return value.GetasZKString(out);
}
// Returns a reference into value, valid until the value changes, or the shared empty text. Numbers
// are not converted: an integer 5 gives the empty text, which cannot be told from a stored empty
// one.
const ZKString& ZKValueGetasZKString(const ZKValue& value) {
    const ZKString* text = value.GetasZKString();
    return text != nullptr ? *text : kZKNullString;
}

ZKValue& ZKValueSetasZKFilePath(ZKValue* value, const ZKFilePath& x) {
    // The path picks the stored form itself, and ReadFromValue is its counterpart, so the two must
    // stay in step.
    x.WriteToValue(value);
    return *value;
}
ZKValue ZKValueSetasZKFilePath(const ZKFilePath& x) {
    return LowNewValue(x, [](ZKValue* v, const ZKFilePath& p) { ZKValueSetasZKFilePath(v, p); });
}
bool ZKValueGetasZKFilePath(const ZKValue& value, ZKFilePath* out) {
    return out->ReadFromValue(value, false);
}
ZKFilePath ZKValueGetasZKFilePath(const ZKValue& value) {
    ZKFilePath path;
    // The status is not passed on: the caller gets the path as ReadFromValue left it.
    path.ReadFromValue(value, false);
    return path;
}

ZKValue& ZKValueSetasZKUniChars(ZKValue* value, const ZKUniChars& x) {
    ZKString text;
    // Writes the units as hexadecimal numbers of at least four digits, with a semicolon before
    // each but the first: 0x41 and 0x20AC give "0041;20AC". An empty list gives an empty text, not
    // an empty value.
    for (size_t i = 0; i < x.size(); ++i) text.Appendf(i == 0 ? "%04X" : ";%04X", x[i]);
    value->SetasZKString(std::move(text));
    return *value;
}
ZKValue ZKValueSetasZKUniChars(const ZKUniChars& x) {
    return LowNewValue(x, [](ZKValue* v, const ZKUniChars& u) { ZKValueSetasZKUniChars(v, u); });
}
bool ZKValueGetasZKUniChars(const ZKValue& value, ZKUniChars* out) {
    // The same rule as in LowGetArray: an empty value leaves *out alone, a value of another type
    // clears it.
    if (value.IsEmpty()) return false;
    out->clear();
    const ZKString* text = value.GetasZKString();
    if (text == nullptr) return false;
    for (const ZKString& part : text->SplitToArray()) {
        // A hexadecimal number, read as "%X" reads it; its low 16 bits must not be 0.
        char* end = nullptr;
        // strtoull stops at the first character that is no hexadecimal digit, and what follows is
        // ignored. It also accepts leading white space and a "0x" prefix.
        const unsigned long long number = std::strtoull(part.c_str(), &end, 16);
        const uint16_t unit = static_cast<uint16_t>(number);
        // An end that has not moved means there were no digits. Cutting to 16 bits comes first, so
        // "10041" passes as 0x0041 while "10000" is refused like "0000".
        if (end == part.c_str() || unit == 0) {
            // Units already read are dropped, so a failure does not leave half a list.
            out->clear();
            return false;
        }
        out->push_back(unit);
    }
    return true;
}
ZKUniChars ZKValueGetasZKUniChars(const ZKValue& value) {
    // A failed read gives an empty list, the same result as for a stored empty text.
    return LowRead<ZKUniChars>([&](ZKUniChars* out) { return ZKValueGetasZKUniChars(value, out); });
}

ZKValue& ZKValueSetasZKStringArray(ZKValue* value, const ZKStringArray& x) {
    // Stored as an array whose elements are text values, in the order of x.
    return LowSetArray(value, x, [](ZKValue* v, const ZKString& s) { ZKValueSetasZKString(v, s); });
}
ZKValue ZKValueSetasZKStringArray(const ZKStringArray& x) {
    return LowNewValue(x,
                       [](ZKValue* v, const ZKStringArray& a) { ZKValueSetasZKStringArray(v, a); });
}
bool ZKValueGetasZKStringArray(const ZKValue& value, ZKStringArray* out) {
    // The elements are not converted: a single number among the texts makes the whole read fail
    // and leaves *out empty.
    return LowGetArray(value, out,
                       [](const ZKValue& v, ZKString* s) { return v.GetasZKString(s); });
}

ZKValue& ZKValueSetasZKFilePathArray(ZKValue* value, const ZKFilePathArray& x) {
    // Elements take the same form as a single path, so either can be read by
    // ZKValueGetasZKFilePath.
    return LowSetArray(value, x,
                       [](ZKValue* v, const ZKFilePath& p) { ZKValueSetasZKFilePath(v, p); });
}
ZKValue ZKValueSetasZKFilePathArray(const ZKFilePathArray& x) {
    return LowNewValue(
        x, [](ZKValue* v, const ZKFilePathArray& a) { ZKValueSetasZKFilePathArray(v, a); });
}
bool ZKValueGetasZKFilePathArray(const ZKValue& value, ZKFilePathArray* out) {
    return LowGetArray(
        value, out, [](const ZKValue& v, ZKFilePath* p) { return ZKValueGetasZKFilePath(v, p); });
}

// ---- Containers and byte blocks ----

ZKValue& ZKValueSetasZKValueArray(ZKValue* value, const ZKValueArray& x) {
    // Stores a deep copy, so later changes to x do not reach the value.
    value->SetasZKValueArray(x);
    return *value;
}
ZKValue ZKValueSetasZKValueArray(const ZKValueArray& x) {
    return LowNewValue(x, [](ZKValue* v, const ZKValueArray& a) { v->SetasZKValueArray(a); });
}
bool ZKValueGetasZKValueArray(const ZKValue& value, ZKValueArray* out) {
    return value.GetasZKValueArray(out);
}
// Falls back on the shared empty array, so callers can loop over the result without a null check.
// The reference otherwise points into value and ends with its next change; do not keep it when
// value is a temporary.
const ZKValueArray& ZKValueGetasZKValueArray(const ZKValue& value) {
    const ZKValueArray* array = value.GetasZKValueArray();
    return array != nullptr ? *array : kZKNullValueArray;
}

ZKValue& ZKValueSetasZKDictionary(ZKValue* value, const ZKDictionary& x) {
    value->SetasZKDictionary(x);
    return *value;
}
ZKValue ZKValueSetasZKDictionary(const ZKDictionary& x) {
    return LowNewValue(x, [](ZKValue* v, const ZKDictionary& d) { v->SetasZKDictionary(d); });
}
bool ZKValueGetasZKDictionary(const ZKValue& value, ZKDictionary* out) {
    return value.GetasZKDictionary(out);
}
// LowGetFields and ZKValueGetasZGPlacement build on this fallback: a value without a dictionary
// looks to them like one with an empty dictionary.
const ZKDictionary& ZKValueGetasZKDictionary(const ZKValue& value) {
    const ZKDictionary* dictionary = value.GetasZKDictionary();
    return dictionary != nullptr ? *dictionary : kZKNullDictionary;
}

ZKValue& ZKValueSetasBinary(ZKValue* value, const ZKMemoryBlock& x) {
    value->SetasBinary(x);
    return *value;
}
ZKValue ZKValueSetasBinary(const ZKMemoryBlock& x) {
    return LowNewValue(x, [](ZKValue* v, const ZKMemoryBlock& b) { v->SetasBinary(b); });
}
bool ZKValueGetasBinary(const ZKValue& value, ZKMemoryBlock* out) {
    return value.GetasBinary(out);
}
// The same lifetime rule as for the other returned references: the block belongs to value or is
// the shared empty one.
const ZKMemoryBlock& ZKValueGetasBinary(const ZKValue& value) {
    const ZKMemoryBlock* block = value.GetasBinary();
    return block != nullptr ? *block : kZKNullMemoryBlock;
}

// ---- Graphic values ----

ZKValue& ZKValueSetasZGColor(ZKValue* value, ZGColor x) {
    // The formatter is given no length, so its text, terminator included, has to fit into these 32
    // characters.
    char text[32];
    value->SetasZKString(ZKString(strSetasZGColor(text, x, true)));
    return *value;
}
ZKValue ZKValueSetasZGColor(ZGColor x) {
    return LowNewValue(x, [](ZKValue* v, ZGColor c) { ZKValueSetasZGColor(v, c); });
}
// Accepts convert to match the other readers but ignores it: a colour is read from a text, and a
// stored integer fails either way.
bool ZKValueGetasZGColor(const ZKValue& value, ZGColor* out, bool) {
    const ZKString* text = value.GetasZKString();
    // Parsed into a local, so *out is not touched when the text is no colour.
    ZGColor color;
    if (text == nullptr || !strGetasZGColor(text->c_str(), &color, kZGNullColor)) return false;
    *out = color;
    return true;
}
ZGColor ZKValueGetasZGColor(const ZKValue& value, bool convert) {
    // A failed read gives ZGColor(), LowRead's default, and not the kZGNullColor passed to the
    // parser.
    return LowRead<ZGColor>([&](ZGColor* out) { return ZKValueGetasZGColor(value, out, convert); });
}

ZKValue& ZKValueSetasZGPoint(ZKValue* value, const ZGPoint& x) {
    // Both coordinates are stored as reals, so the point reads back even without convert.
    return LowSetFields(value, {{kKey_ZGPoint_x, x.x}, {kKey_ZGPoint_y, x.y}});
}
ZKValue ZKValueSetasZGPoint(const ZGPoint& x) {
    return LowNewValue(x, [](ZKValue* v, const ZGPoint& p) { ZKValueSetasZGPoint(v, p); });
}
bool ZKValueGetasZGPoint(const ZKValue& value, ZGPoint* out, bool convert) {
    double f[2];
    // The order of the keys fixes the order in f, from which the point is built; keys and members
    // must be listed alike.
    if (!LowGetFields(value, {kKey_ZGPoint_x, kKey_ZGPoint_y}, f, convert)) return false;
    *out = ZGPoint{f[0], f[1]};
    return true;
}
ZGPoint ZKValueGetasZGPoint(const ZKValue& value, bool convert) {
    return LowRead<ZGPoint>([&](ZGPoint* out) { return ZKValueGetasZGPoint(value, out, convert); });
}

ZKValue& ZKValueSetasZGSize(ZKValue* value, const ZGSize& x) {
    // Uses keys of its own, so a dictionary written for a point does not read as a size unless the
    // key texts coincide.
    return LowSetFields(value, {{kKey_ZGSize_width, x.width}, {kKey_ZGSize_height, x.height}});
}
ZKValue ZKValueSetasZGSize(const ZGSize& x) {
    return LowNewValue(x, [](ZKValue* v, const ZGSize& s) { ZKValueSetasZGSize(v, s); });
}
bool ZKValueGetasZGSize(const ZKValue& value, ZGSize* out, bool convert) {
    double f[2];
    // Both keys must read. With just one of them present the call fails and *out keeps its old
    // size.
    if (!LowGetFields(value, {kKey_ZGSize_width, kKey_ZGSize_height}, f, convert)) return false;
    *out = ZGSize{f[0], f[1]};
    return true;
}
ZGSize ZKValueGetasZGSize(const ZKValue& value, bool convert) {
    return LowRead<ZGSize>([&](ZGSize* out) { return ZKValueGetasZGSize(value, out, convert); });
}

ZKValue& ZKValueSetasZGRect(ZKValue* value, const ZGRect& x) {
    // The keys count from 1 and the members from 0: a rectangle with x0 = 10 and x1 = 30 stores 10
    // under kKey_ZGRect_x1 and 30 under kKey_ZGRect_x2. Pairing them by equal names would mix up
    // the corners.
    return LowSetFields(value, {{kKey_ZGRect_x1, x.x0},
                                {kKey_ZGRect_y1, x.y0},
                                {kKey_ZGRect_x2, x.x1},
                                {kKey_ZGRect_y2, x.y1}});
}
ZKValue ZKValueSetasZGRect(const ZGRect& x) {
    return LowNewValue(x, [](ZKValue* v, const ZGRect& r) { ZKValueSetasZGRect(v, r); });
}
bool ZKValueGetasZGRect(const ZKValue& value, ZGRect* out, bool convert) {
    double f[4];
    // The same shift in reverse: f holds the first corner and then the second, which is the order
    // the ZGRect is built in.
    if (!LowGetFields(value, {kKey_ZGRect_x1, kKey_ZGRect_y1, kKey_ZGRect_x2, kKey_ZGRect_y2}, f,
                      convert)) {
        return false;
    }
    *out = ZGRect{f[0], f[1], f[2], f[3]};
    return true;
}
ZGRect ZKValueGetasZGRect(const ZKValue& value, bool convert) {
    return LowRead<ZGRect>([&](ZGRect* out) { return ZKValueGetasZGRect(value, out, convert); });
}

ZKValue& ZKValueSetasZGInterval(ZKValue* value, const ZGInterval& x) {
    // The two ends are stored as they are; neither here nor on reading is begin checked against
    // end.
    return LowSetFields(value, {{kKey_ZGInterval_beg, x.begin}, {kKey_ZGInterval_end, x.end}});
}
ZKValue ZKValueSetasZGInterval(const ZGInterval& x) {
    return LowNewValue(x, [](ZKValue* v, const ZGInterval& i) { ZKValueSetasZGInterval(v, i); });
}
bool ZKValueGetasZGInterval(const ZKValue& value, ZGInterval* out, bool convert) {
    double f[2];
    if (!LowGetFields(value, {kKey_ZGInterval_beg, kKey_ZGInterval_end}, f, convert)) return false;
    *out = ZGInterval{f[0], f[1]};
    return true;
}
ZGInterval ZKValueGetasZGInterval(const ZKValue& value, bool convert) {
    return LowRead<ZGInterval>(
        [&](ZGInterval* out) { return ZKValueGetasZGInterval(value, out, convert); });
}

ZKValue& ZKValueSetasZGPlacement(ZKValue* value, ZGPlacement x) {
    ZKDictionary dictionary;
    // The bits become one word per axis. Right combined with vertical center gives the right word
    // under the h key and the center word under the v key.
    dictionary.SetValue(kKey_ZGPlacement_h, ZKValueSetasZKString(LowHorizontalWord(x)));
    dictionary.SetValue(kKey_ZGPlacement_v, ZKValueSetasZKString(LowVerticalWord(x)));
    value->SetasZKDictionary(std::move(dictionary));
    return *value;
}
ZKValue ZKValueSetasZGPlacement(ZGPlacement x) {
    return LowNewValue(x, [](ZKValue* v, ZGPlacement p) { ZKValueSetasZGPlacement(v, p); });
}
// The convert argument has no effect here, since both entries must be texts.
bool ZKValueGetasZGPlacement(const ZKValue& value, ZGPlacement* out, bool) {
    const ZKDictionary& dictionary = ZKValueGetasZKDictionary(value);
    if (dictionary.IsEmpty()) return false;
    const ZKString* h = dictionary.GetValue(kKey_ZGPlacement_h).GetasZKString();
    const ZKString* v = dictionary.GetValue(kKey_ZGPlacement_v).GetasZKString();
    // Both axes are required; a dictionary with just one of them fails, and *out keeps its value.
    if (h == nullptr || v == nullptr) return false;
    ZGPlacement placement = 0;
    // The left word has no branch because it stands for no bit. A word that is not known here
    // therefore reads as left too.
    if (*h == kStr_ZGPlacement_Stretch) {
        // Stretch brings the center bit along, so a placement that was written with the stretch
        // bit alone comes back with both. LowHorizontalWord still turns the pair into the stretch
        // word.
        placement |= kZGPlacementHStretch | kZGPlacementHCenter;
    } else if (*h == kStr_ZGPlacement_Right) {
        placement |= kZGPlacementRight;
    } else if (*h == kStr_ZGPlacement_Center) {
        placement |= kZGPlacementHCenter;
    }
    // The vertical axis works the same way, with bottom as the word that sets no bit.
    if (*v == kStr_ZGPlacement_Stretch) {
        placement |= kZGPlacementVStretch | kZGPlacementVCenter;
    } else if (*v == kStr_ZGPlacement_Top) {
        placement |= kZGPlacementTop;
    } else if (*v == kStr_ZGPlacement_Center) {
        placement |= kZGPlacementVCenter;
    }
    *out = placement;
    return true;
}
ZGPlacement ZKValueGetasZGPlacement(const ZKValue& value, bool convert) {
    // A failed read gives 0, the same bits as a stored left and bottom.
    return LowRead<ZGPlacement>(
        [&](ZGPlacement* out) { return ZKValueGetasZGPlacement(value, out, convert); });
}

ZKValue& ZKValueSetasZGColorArray(ZKValue* value, const ZGColorArray& x) {
    // An array of colour texts, each in the form ZKValueSetasZGColor writes.
    return LowSetArray(value, x, [](ZKValue* v, ZGColor c) { ZKValueSetasZGColor(v, c); });
}
ZKValue ZKValueSetasZGColorArray(const ZGColorArray& x) {
    return LowNewValue(x,
                       [](ZKValue* v, const ZGColorArray& a) { ZKValueSetasZGColorArray(v, a); });
}
bool ZKValueGetasZGColorArray(const ZKValue& value, ZGColorArray* out, bool convert) {
    return LowGetArray(value, out, [convert](const ZKValue& v, ZGColor* c) {
        // Passed on for uniformity; the colour reader does not use convert.
        return ZKValueGetasZGColor(v, c, convert);
    });
}
ZGColorArray ZKValueGetasZGColorArray(const ZKValue& value, bool convert) {
    return LowRead<ZGColorArray>(
        [&](ZGColorArray* out) { return ZKValueGetasZGColorArray(value, out, convert); });
}

ZKValue& ZKValueSetasZGPointArray(ZKValue* value, const ZGPointArray& x) {
    // An array of dictionaries, one per point, so the keys are repeated in each element.
    return LowSetArray(value, x, [](ZKValue* v, const ZGPoint& p) { ZKValueSetasZGPoint(v, p); });
}
ZKValue ZKValueSetasZGPointArray(const ZGPointArray& x) {
    return LowNewValue(x,
                       [](ZKValue* v, const ZGPointArray& a) { ZKValueSetasZGPointArray(v, a); });
}
bool ZKValueGetasZGPointArray(const ZKValue& value, ZGPointArray* out, bool convert) {
    return LowGetArray(value, out, [convert](const ZKValue& v, ZGPoint* p) {
        // Here convert matters: it reaches each coordinate, so coordinates stored as integers or
        // texts read just when it is true.
        return ZKValueGetasZGPoint(v, p, convert);
    });
}
ZGPointArray ZKValueGetasZGPointArray(const ZKValue& value, bool convert) {
    return LowRead<ZGPointArray>(
        [&](ZGPointArray* out) { return ZKValueGetasZGPointArray(value, out, convert); });
}

// ---- Enumerations and flag sets ----

ZKValue& ZKValueSetasEnum(ZKValue* value, uint32_t x, const ZKValueEnums* table) {
    const unsigned int index = ZKValueEnumsFindEnum(table, x);
    // A number that is not in the table is stored as an empty text. The value then has the string
    // tag and does not count as empty.
    value->SetasZKString(index != kZKNotFound ? table[index].word : kZKNullString);
    return *value;
}
ZKValue ZKValueSetasEnum(uint32_t x, const ZKValueEnums* table) {
    ZKValue value;
    // The setter returns a reference to the local, and the return type makes a deep copy of it
    // before the local is destroyed.
    return ZKValueSetasEnum(&value, x, table);
}
bool ZKValueGetasEnum(const ZKValue& value, uint32_t* out, const ZKValueEnums* table) {
    const ZKString* text = value.GetasZKString();
    if (text == nullptr) return false;
    // An unknown word is no failure: the call returns true with 0, as it also does for an entry
    // whose value is 0. False means that the value is no text.
    const unsigned int index = ZKValueEnumsFindWord(table, *text);
    *out = index != kZKNotFound ? table[index].value : 0;
    return true;
}
uint32_t ZKValueGetasEnum(const ZKValue& value, const ZKValueEnums* table) {
    return LowRead<uint32_t>([&](uint32_t* out) { return ZKValueGetasEnum(value, out, table); });
}

ZKValue& ZKValueSetasFlags(ZKValue* value, uint32_t x, const ZKValueEnums* table) {
    // Zero has no bits to list, so it is written as an enumeration: the word of the entry with
    // value 0, or an empty text if the table has none.
    if (x == 0) return ZKValueSetasEnum(value, 0, table);
    ZKString words;
    LowForEachEntry(table, [&](unsigned int, const ZKValueEnums& entry) {
        // An entry with several bits needs them all set. With a = 1, b = 2 and ab = 3 in the
        // table, 3 gives "a b ab" and 2 gives "b". Bits that no entry covers are not written.
        if ((entry.value & x) == entry.value) {
            if (!words.IsEmpty()) words.Append(" ");
            words.Append(entry.word);
        }
        // Unlike the lookups, this goes on to the end of the table, since several entries can
        // match.
        return true;
    });
    value->SetasZKString(std::move(words));
    return *value;
}
ZKValue ZKValueSetasFlags(uint32_t x, const ZKValueEnums* table) {
    ZKValue value;
    return ZKValueSetasFlags(&value, x, table);
}
bool ZKValueGetasFlags(const ZKValue& value, uint32_t* out, const ZKValueEnums* table) {
    const ZKString* text = value.GetasZKString();
    if (text == nullptr) return false;
    const ZKStringArray words = text->SplitToArray(" ", "");
    uint32_t flags = 0;
    LowForEachEntry(table, [&](unsigned int, const ZKValueEnums& entry) {
        // The table drives the loop, so the order and repetition of words in the text do not
        // matter, and words the table does not know are ignored. With a = 1 and b = 2, "b a b"
        // gives 3.
        if (words.Find(entry.word)) flags |= entry.value;
        return true;
    });
    *out = flags;
    return true;
}
uint32_t ZKValueGetasFlags(const ZKValue& value, const ZKValueEnums* table) {
    // The result 0 stands for a value that is no text as well as for a text without any known
    // word.
    return LowRead<uint32_t>([&](uint32_t* out) { return ZKValueGetasFlags(value, out, table); });
}
