/*
 * Lets code that knows a preference only by its type code read, write, compare, parse and log the
 * field behind it. LowTraits holds these operations for one C++ type each, and LowVisit turns the
 * type code into a tag from which a method picks the right LowTraits. A WKPrefMember stores no
 * value: it keeps the place of the field and asks the WKPrefMemberArray passed in for the address,
 * so one description serves several objects. The dictionary methods add the checks of flags and
 * tags; the value methods beneath them skip those.
 */
#include "engine/prefs/WKPrefMember.h"

#include <type_traits>
#include <utility>

#include "engine/prefs/WKPrefMemberArray.h"
#include "graphics/geometry/ZGColor.h"
#include "graphics/geometry/ZGInterval.h"
#include "kernel/files/ZKFilePath.h"
#include "kernel/system/ZKLog.h"
#include "kernel/text/ZKStringForms.h"
#include "kernel/values/ZKDictionary.h"
#include "kernel/values/ZKValueHelpers.h"

namespace {

// What each member type does: its name in the log, how it reads from and writes to a value,
// compares, reads from a text and shows as text.
template <class T>
struct LowTraits;

// Read leaves conversion to the value helpers, while FromText parses the text of one parameter
// item. ToText serves the log alone.
template <>
struct LowTraits<bool> {
    static constexpr const char* kName = "bool";
    static bool Read(const ZKValue& v, bool* x) { return ZKValueGetasBool(v, x, false); }
    static void Write(ZKValue* v, bool x) { ZKValueSetasBool(v, x); }
    static bool Equal(bool a, bool b) { return a == b; }
    // The field's present value is passed as the fallback, so a text that does not read leaves the
    // setting as it was. The number types below do the same.
    static bool FromText(const ZKString& t, bool* x) { return strGetasBool(t.c_str(), x, *x); }
    static ZKString ToText(bool x) { return x ? "true" : "false"; }
};

template <>
struct LowTraits<unsigned int> {
    static constexpr const char* kName = "UInt";
    static bool Read(const ZKValue& v, unsigned int* x) { return ZKValueGetasUInt(v, x, false); }
    static void Write(ZKValue* v, unsigned int x) { ZKValueSetasUInt(v, x); }
    static bool Equal(unsigned int a, unsigned int b) { return a == b; }
    static bool FromText(const ZKString& t, unsigned int* x) {
        return strGetasUInt32(t.c_str(), x, *x);
    }
    static ZKString ToText(unsigned int x) { return ZKString().Assignf("%d", x); }
};

template <>
struct LowTraits<int> {
    static constexpr const char* kName = "SInt";
    static bool Read(const ZKValue& v, int* x) { return ZKValueGetasSInt(v, x, false); }
    static void Write(ZKValue* v, int x) { ZKValueSetasSInt(v, x); }
    static bool Equal(int a, int b) { return a == b; }
    static bool FromText(const ZKString& t, int* x) { return strGetasSInt32(t.c_str(), x, *x); }
    static ZKString ToText(int x) { return ZKString().Assignf("%d", x); }
};

template <>
struct LowTraits<float> {
    static constexpr const char* kName = "Float32";
    static bool Read(const ZKValue& v, float* x) { return ZKValueGetasFloat32(v, x, false); }
    static void Write(ZKValue* v, float x) { ZKValueSetasFloat32(v, x); }
    // Exact comparison, without a tolerance. A field that is not a number never equals itself, so
    // preferences holding one would always look changed.
    static bool Equal(float a, float b) { return a == b; }
    static bool FromText(const ZKString& t, float* x) { return strGetasFloat32(t.c_str(), x, *x); }
    // Six digits follow the point: 0.25 shows as 0.250000, and 0.0000001 shows as 0.000000
    // although the field is not zero.
    static ZKString ToText(float x) { return ZKString().Assignf("%f", static_cast<double>(x)); }
};

template <>
struct LowTraits<double> {
    static constexpr const char* kName = "Float64";
    static bool Read(const ZKValue& v, double* x) { return ZKValueGetasFloat64(v, x, false); }
    static void Write(ZKValue* v, double x) { ZKValueSetasFloat64(v, x); }
    static bool Equal(double a, double b) { return a == b; }
    static bool FromText(const ZKString& t, double* x) { return strGetasFloat64(t.c_str(), x, *x); }
    static ZKString ToText(double x) { return ZKString().Assignf("%lf", x); }
};

template <>
struct LowTraits<ZKString> {
    static constexpr const char* kName = "ZKString";
    static bool Read(const ZKValue& v, ZKString* x) { return ZKValueGetasZKString(v, x); }
    static void Write(ZKValue* v, const ZKString& x) { ZKValueSetasZKString(v, x); }
    static bool Equal(const ZKString& a, const ZKString& b) { return a == b; }
    // Any text is a valid string, so this cannot fail, and an empty value empties the field.
    static bool FromText(const ZKString& t, ZKString* x) {
        *x = t;
        return true;
    }
    // The quotes make an empty text, or blanks at its ends, visible in the log.
    static ZKString ToText(const ZKString& x) { return ZKString().Assignf("\"%s\"", x.c_str()); }
};

template <>
struct LowTraits<ZKFilePath> {
    static constexpr const char* kName = "ZKFilePath";
    static bool Read(const ZKValue& v, ZKFilePath* x) {
        // The kernel's reader empties the path of a value that is not text; the field keeps its
        // value instead.
        ZKFilePath read;
        if (!ZKValueGetasZKFilePath(v, &read)) return false;
        *x = std::move(read);
        return true;
    }
    static void Write(ZKValue* v, const ZKFilePath& x) { ZKValueSetasZKFilePath(v, x); }
    static bool Equal(const ZKFilePath& a, const ZKFilePath& b) { return a == b; }
    // Succeeds for whatever text is given: nothing here asks whether the path exists.
    static bool FromText(const ZKString& t, ZKFilePath* x) {
        *x = ZKFilePath(t);
        return true;
    }
    static ZKString ToText(const ZKFilePath& x) { return ZKString().Assignf("\"%s\"", x.c_str()); }
};

template <>
struct LowTraits<ZGColor> {
    static constexpr const char* kName = "ZGColor";
    static bool Read(const ZKValue& v, ZGColor* x) { return ZKValueGetasZGColor(v, x, false); }
    static void Write(ZKValue* v, ZGColor x) { ZKValueSetasZGColor(v, x); }
    // Compares the packed words, so two colours are equal only when all their bits are.
    static bool Equal(ZGColor a, ZGColor b) { return a.Word() == b.Word(); }
    static bool FromText(const ZKString& t, ZGColor* x) {
        ZGColor read;
        // Parses into a local so that a failure cannot touch the field. The black given as
        // fallback goes no further than that local.
        if (!strGetasZGColor(t.c_str(), &read, ZGColor::FromWord(0xFF000000))) return false;
        *x = read;
        return true;
    }
    static ZKString ToText(ZGColor x) {
        char text[32];
        // The ZKString returned is built from the text while the local buffer still exists.
        return strSetasZGColor(text, x, true);
    }
};

template <>
struct LowTraits<ZGInterval> {
    static constexpr const char* kName = "ZGInterval";
    static bool Read(const ZKValue& v, ZGInterval* x) {
        return ZKValueGetasZGInterval(v, x, false);
    }
    static void Write(ZKValue* v, const ZGInterval& x) { ZKValueSetasZGInterval(v, x); }
    static bool Equal(const ZGInterval& a, const ZGInterval& b) {
        // Both ends have to match, and an end that is not a number makes the interval unequal even
        // to itself.
        return a.begin == b.begin && a.end == b.end;
    }
    static bool FromText(const ZKString& t, ZGInterval* x) {
        ZGInterval read;
        // As with the colour, the null interval given as fallback never reaches the field when the
        // text does not read.
        if (!strGetasZGInterval(t.c_str(), &read, kZGNullInterval)) return false;
        *x = read;
        return true;
    }
    static ZKString ToText(const ZGInterval& x) {
        char text[96];
        return strSetasZGInterval(text, x, -1);
    }
};

// Carries a type as an empty argument, so that a generic lambda can learn the C++ type without a
// value of it being built.
template <class T>
struct LowTypeTag {
    using Type = T;
};

// Calls op with the tag of the member type's C++ type; fallback for a type without one.
template <class Result, class Op>
Result LowVisit(uint32_t type, Result fallback, Op&& op) {
    // The one place that pairs type codes with C++ types. A new member type needs a case here and
    // its own LowTraits, and each operation passed in must compile for all the types listed.
    switch (type) {
        case kWKPrefTypeBool:
            return op(LowTypeTag<bool>{});
        case kWKPrefTypeUInt:
            return op(LowTypeTag<unsigned int>{});
        case kWKPrefTypeSInt:
            return op(LowTypeTag<int>{});
        case kWKPrefTypeFloat32:
            return op(LowTypeTag<float>{});
        case kWKPrefTypeFloat64:
            return op(LowTypeTag<double>{});
        case kWKPrefTypeZKString:
            return op(LowTypeTag<ZKString>{});
        case kWKPrefTypeZKFilePath:
            return op(LowTypeTag<ZKFilePath>{});
        case kWKPrefTypeZGColor:
            return op(LowTypeTag<ZGColor>{});
        case kWKPrefTypeZGInterval:
            return op(LowTypeTag<ZGInterval>{});
        default:
            return fallback;
    }
}

}  // namespace

// The type must be that of the field at the place: the methods below cast the address by it, and
// nothing checks the match at run time.
WKPrefMember::WKPrefMember(const char* name, const char* key, uint32_t flags, uint32_t type,
                           int32_t place)
    : fName(name), fKey(key), fFlags(flags), fType(type), fPlace(place) {}

// A side without tag bits puts no limit on the save, so it matches anything. Otherwise one shared
// bit is enough: with both values inside the mask, 0x20 against 0xF0 shares 0x20 and matches,
// while 0x40 against 0x20 shares nothing and does not.
bool WKPrefMember::IsSaveTag(uint32_t tag) const {
    const uint32_t tagBits = tag & kWKPrefFlagTagMask;
    const uint32_t memberBits = fFlags & kWKPrefFlagTagMask;
    return tagBits == 0 || memberBits == 0 || (tagBits & memberBits) != 0;
}

// Looks at neither flags nor the member's key, which lets WKDocPrefs read a member from a value it
// found under a stored key of its own. False means that the value did not read or the type is
// unknown.
bool WKPrefMember::ReadFromValue(WKPrefMemberArray* owner, const ZKValue& value) const {
    return LowVisit(fType, false, [&](auto tagOfType) {
        using T = typename decltype(tagOfType)::Type;
        return LowTraits<T>::Read(value, static_cast<T*>(owner->FieldAt(fPlace)));
    });
}

// Writing a known type always reports true; false comes only from an unknown type code, and the
// value is then left as it was passed in.
bool WKPrefMember::WriteToValue(const WKPrefMemberArray& owner, ZKValue* value) const {
    return LowVisit(fType, false, [&](auto tagOfType) {
        using T = typename decltype(tagOfType)::Type;
        LowTraits<T>::Write(value, *static_cast<const T*>(owner.FieldAt(fPlace)));
        return true;
    });
}

int WKPrefMember::ReadFromDictionary(WKPrefMemberArray* owner, const ZKDictionary& dictionary,
                                     uint32_t tag) const {
    if ((fFlags & kWKPrefFlagTransient) != 0 || !IsSaveTag(tag)) return 0;
    // The result is dropped, so a missing or mistyped entry is not an error and the caller gets 0
    // as for a good one. The caller should fill in defaults beforehand, since the field is not
    // reset here.
    ReadFromValue(owner, dictionary.GetValue(fKey));
    return 0;
}

int WKPrefMember::WriteToDictionary(const WKPrefMemberArray& owner, ZKDictionary* dictionary,
                                    uint32_t tag) const {
    if ((fFlags & kWKPrefFlagTransient) != 0 || !IsSaveTag(tag)) return 0;
    ZKValue value;
    // A member of unknown type leaves no entry at all, instead of an empty value under its key.
    if (WriteToValue(owner, &value)) dictionary->SetValue(fKey, std::move(value));
    return 0;
}

bool WKPrefMember::IsEqualMemberValue(const WKPrefMemberArray& a, const WKPrefMemberArray& b,
                                      const WKPrefMember& memberOfB) const {
    // Only this member's flag counts, not that of memberOfB, and it is tested before the types, so
    // an excluded member is equal even to one of another type.
    if ((fFlags & kWKPrefFlagNoCompare) != 0) return true;
    // Needed before the visit, which casts both fields to the type of this member.
    if (fType != memberOfB.fType) return false;
    return LowVisit(fType, false, [&](auto tagOfType) {
        using T = typename decltype(tagOfType)::Type;
        return LowTraits<T>::Equal(*static_cast<const T*>(a.FieldAt(fPlace)),
                                   *static_cast<const T*>(b.FieldAt(memberOfB.fPlace)));
    });
}

// Flags are not consulted, so a transient member can be set from a text too. Limits are not
// applied either; the owner checks them after the whole text is in, as WKDocPrefs does with
// CheckSettings.
bool WKPrefMember::SetupFromStringValue(WKPrefMemberArray* owner, const ZKString& text) const {
    return LowVisit(fType, false, [&](auto tagOfType) {
        using T = typename decltype(tagOfType)::Type;
        return LowTraits<T>::FromText(text, static_cast<T*>(owner->FieldAt(fPlace)));
    });
}

// The visit needs a result type, so the lambda returns a true that nobody reads. A member of
// unknown type logs no line.
void WKPrefMember::LogDescription(const WKPrefMemberArray& owner) const {
    LowVisit(fType, false, [&](auto tagOfType) {
        using T = typename decltype(tagOfType)::Type;
        const ZKString value = LowTraits<T>::ToText(*static_cast<const T*>(owner.FieldAt(fPlace)));
        // The name and the type are padded to 36 and 12 characters to form columns; a longer name
        // is not cut but pushes the rest of its line to the right.
        ZKLog("%-36s %-12s %s\n", fName.c_str(), LowTraits<T>::kName, value.c_str());
        return true;
    });
}
