#pragma once

#include <cstdint>

#include "kernel/text/ZKString.h"

class WKPrefMemberArray;
class ZKDictionary;
class ZKValue;

// Member flags. Transient members are never read from nor written to a dictionary; members left
// out of comparisons always count as equal. The four tag bits select subsets of members for the
// dictionary operations (WKPrefMember::IsSaveTag).
inline constexpr uint32_t kWKPrefFlagTransient = 0x02;
inline constexpr uint32_t kWKPrefFlagNoCompare = 0x04;
inline constexpr uint32_t kWKPrefFlagTagMask = 0xF0;

// Member types: the field's C++ type.
inline constexpr uint32_t kWKPrefTypeBool = 1;        // bool
inline constexpr uint32_t kWKPrefTypeUInt = 2;        // unsigned int (32 bits)
inline constexpr uint32_t kWKPrefTypeSInt = 3;        // int (32 bits)
inline constexpr uint32_t kWKPrefTypeFloat32 = 4;     // float
inline constexpr uint32_t kWKPrefTypeFloat64 = 5;     // double
inline constexpr uint32_t kWKPrefTypeZKString = 6;    // ZKString
inline constexpr uint32_t kWKPrefTypeZKFilePath = 7;  // ZKFilePath
inline constexpr uint32_t kWKPrefTypeZGColor = 8;     // ZGColor (one 32-bit word)
inline constexpr uint32_t kWKPrefTypeZGInterval = 9;  // ZGInterval

// One named, typed member of a preferences object. The member does not point at its field: it
// keeps the field's byte distance from the object's member table, so that a copy of the object,
// which copies the table with it, reaches its own fields. Every operation therefore takes the
// owning object's table.
class WKPrefMember {
public:
    WKPrefMember(const char* name, const char* key, uint32_t flags, uint32_t type, int32_t place);

    // "Group_Key": found by parameter texts, shown in the log.
    const ZKString& Name() const { return fName; }
    // "Group.Key": a key path, so the value lands inside the group's dictionary.
    const ZKString& Key() const { return fKey; }
    uint32_t Flags() const { return fFlags; }
    uint32_t Type() const { return fType; }
    int32_t Place() const { return fPlace; }

    // Whether the member takes part in an operation with the tag: when the tag has none of the
    // tag bits, or the member has none, or they share one.
    bool IsSaveTag(uint32_t tag) const;

    // The value at the key, read with the kernel's getter of the member's type without
    // conversion (an unsigned member refuses a negative number). A missing key or a value that
    // does not read leaves the field. Transient members and members that fail the tag are
    // skipped. 0.
    int ReadFromDictionary(WKPrefMemberArray* owner, const ZKDictionary& dictionary,
                           uint32_t tag) const;
    // Sets the field's value at the key, replacing what was there; skipped as reading is. 0.
    int WriteToDictionary(const WKPrefMemberArray& owner, ZKDictionary* dictionary,
                          uint32_t tag) const;
    // The same two steps for a value at a key of the caller's choice: reading gives true when
    // the value read into the field; writing gives false (value untouched) for an unknown type.
    bool ReadFromValue(WKPrefMemberArray* owner, const ZKValue& value) const;
    bool WriteToValue(const WKPrefMemberArray& owner, ZKValue* value) const;
    // This member's field in a against the given member's field in b. Members left out of
    // comparisons are equal; bools, integers and colours compare their bits, reals numerically
    // (NaN is never equal), texts and paths exactly, intervals by both ends; members of
    // different types are unequal.
    bool IsEqualMemberValue(const WKPrefMemberArray& a, const WKPrefMemberArray& b,
                            const WKPrefMember& memberOfB) const;
    // Sets the field from a text: numbers, bools (0 or 1), colours "(r;g;b[;a])" and intervals
    // "(begin;end)" only when the text reads; texts and paths always. True when the field was
    // set.
    bool SetupFromStringValue(WKPrefMemberArray* owner, const ZKString& text) const;
    // Logs "%-36s %-12s %s\n": the name, the type's name and the value as text.
    void LogDescription(const WKPrefMemberArray& owner) const;

private:
    ZKString fName;
    ZKString fKey;
    uint32_t fFlags;
    uint32_t fType;
    int32_t fPlace;
};
