#pragma once

#include <cstdint>
#include <type_traits>

#include "engine/prefs/WKPrefMember.h"
#include "graphics/geometry/ZGColor.h"
#include "graphics/geometry/ZGInterval.h"
#include "kernel/containers/ZTArray.h"
#include "kernel/files/ZKFilePath.h"
#include "kernel/text/ZKString.h"
#include "kernel/values/ZKConstants.h"

// The table of named, typed members that a preferences class is built on, with the modified
// flag and the change stamp. A preferences class derives from it (as its first base, with no
// virtual functions, so that the table sits at the object's start) and registers its members in
// its constructor, in the order in which the generic operations below then visit them. Copying a
// preferences object copies the table, which keeps serving the copy (WKPrefMember).
class WKPrefMemberArray {
public:
    // Dictionary operations: a member takes part unless it is transient or fails the tag
    // (WKPrefMember::IsSaveTag); a tag of 0 takes every member that is not transient.

    // Reads every member in order; nothing when the dictionary is empty. 0.
    int ReadFromDictionary(const ZKDictionary& dictionary, uint32_t tag);
    // Writes every member in order. 0.
    int WriteToDictionary(ZKDictionary* dictionary, uint32_t tag) const;
    // True for the object itself; false when the tables' lengths differ; true when both are
    // empty; otherwise true when every member equals the member at the same index of other.
    bool AreEqualMemberValues(const WKPrefMemberArray& other) const;
    // The first member named exactly so; null for none or an empty name.
    const WKPrefMember* FindMemberByName(const ZKString& name) const;
    // Sets members by name from a parameter text (engine/env/WKParametersString.h), logging
    // warning 507 for an unknown name and 508 for a value that does not set the member. True
    // when at least one member was set. Neither the modified flag nor the stamp changes.
    bool SetupFromParametersString(const char* text);
    // Every member's log line in order.
    void LogDescriptions() const;

    unsigned int MemberCount() const { return static_cast<unsigned int>(fMembers.size()); }
    const WKPrefMember& Member(unsigned int index) const { return fMembers[index]; }

    // Set by every setter that changes a value, never by reads or settings checks.
    bool IsModified() const { return fModified; }
    // Raised by 1 with every change that sets the modified flag; starts at kZKNullStampVers.
    ZKStampVers ChangeStamp() const { return fChangeStamp; }

protected:
    WKPrefMemberArray() = default;
    WKPrefMemberArray(const WKPrefMemberArray&) = default;
    WKPrefMemberArray& operator=(const WKPrefMemberArray&) = default;
    ~WKPrefMemberArray() = default;

    void ReserveMembers(unsigned int count) { fMembers.reserve(count); }
    // Appends a member of the field's type (bool, unsigned int, int, float, double, ZKString,
    // ZKFilePath, ZGColor or ZGInterval), placed at the field's distance from this table (the
    // field must lie in the same object), and resets the field: false, 0 or (0, 0); texts and
    // paths keep theirs.
    template <class T>
    void RegisterMember(const char* name, const char* key, T* field, uint32_t flags) {
        constexpr uint32_t type = LowTypeOf<T>();
        static_assert(type != 0, "no member type for this field");
        if constexpr (type != kWKPrefTypeZKString && type != kWKPrefTypeZKFilePath) *field = T{};
        LowRegister(name, key, field, type, flags);
    }

    // Sets the modified flag and raises the stamp.
    void MarkModified() {
        fModified = true;
        ++fChangeStamp;
    }
    // The setters' step: assigns a different value and marks the change; false for an equal one.
    template <class T>
    bool SetMember(T* field, const T& value) {
        if (*field == value) return false;
        *field = value;
        MarkModified();
        return true;
    }

    // Puts the flag and the stamp back as they were when it was made: a settings check that
    // clamps through setters does not count as a change.
    class ModifiedKeeper {
    public:
        explicit ModifiedKeeper(WKPrefMemberArray* owner)
            : fOwner(owner), fModified(owner->fModified), fChangeStamp(owner->fChangeStamp) {}
        ~ModifiedKeeper() {
            fOwner->fModified = fModified;
            fOwner->fChangeStamp = fChangeStamp;
        }
        ModifiedKeeper(const ModifiedKeeper&) = delete;
        ModifiedKeeper& operator=(const ModifiedKeeper&) = delete;

    private:
        WKPrefMemberArray* fOwner;
        bool fModified;
        ZKStampVers fChangeStamp;
    };

private:
    friend class WKPrefMember;

    template <class T>
    static constexpr uint32_t LowTypeOf() {
        if constexpr (std::is_same_v<T, bool>) return kWKPrefTypeBool;
        if constexpr (std::is_same_v<T, unsigned int>) return kWKPrefTypeUInt;
        if constexpr (std::is_same_v<T, int>) return kWKPrefTypeSInt;
        if constexpr (std::is_same_v<T, float>) return kWKPrefTypeFloat32;
        if constexpr (std::is_same_v<T, double>) return kWKPrefTypeFloat64;
        if constexpr (std::is_same_v<T, ZKString>) return kWKPrefTypeZKString;
        if constexpr (std::is_same_v<T, ZKFilePath>) return kWKPrefTypeZKFilePath;
        if constexpr (std::is_same_v<T, ZGColor>) return kWKPrefTypeZGColor;
        if constexpr (std::is_same_v<T, ZGInterval>) return kWKPrefTypeZGInterval;
        return 0;
    }
    void LowRegister(const char* name, const char* key, const void* field, uint32_t type,
                     uint32_t flags);
    // The field of a member in this object.
    void* FieldAt(int32_t place) { return reinterpret_cast<char*>(this) + place; }
    const void* FieldAt(int32_t place) const { return reinterpret_cast<const char*>(this) + place; }

    ZTArray<WKPrefMember> fMembers;
    bool fModified = false;
    ZKStampVers fChangeStamp = kZKNullStampVers;
};
