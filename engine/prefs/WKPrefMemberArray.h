#pragma once

#include <cstdint>

#include "engine/prefs/WKPrefMember.h"
#include "kernel/containers/ZTArray.h"
#include "kernel/values/ZKConstants.h"

class ZKFilePath;
struct ZGColor;
struct ZGInterval;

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
    // Each appends a member of the field's type, placed at the field's distance from this table
    // (the field must lie in the same object), and resets the field: false, 0 or (0, 0); texts
    // and paths keep theirs.
    void RegisterMember(const char* name, const char* key, bool* field, uint32_t flags);
    void RegisterMember(const char* name, const char* key, unsigned int* field, uint32_t flags);
    void RegisterMember(const char* name, const char* key, int* field, uint32_t flags);
    void RegisterMember(const char* name, const char* key, float* field, uint32_t flags);
    void RegisterMember(const char* name, const char* key, double* field, uint32_t flags);
    void RegisterMember(const char* name, const char* key, ZKString* field, uint32_t flags);
    void RegisterMember(const char* name, const char* key, ZKFilePath* field, uint32_t flags);
    void RegisterMember(const char* name, const char* key, ZGColor* field, uint32_t flags);
    void RegisterMember(const char* name, const char* key, ZGInterval* field, uint32_t flags);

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

    void LowRegister(const char* name, const char* key, const void* field, uint32_t type,
                     uint32_t flags);
    // The field of a member in this object.
    void* FieldAt(int32_t place) { return reinterpret_cast<char*>(this) + place; }
    const void* FieldAt(int32_t place) const { return reinterpret_cast<const char*>(this) + place; }

    ZTArray<WKPrefMember> fMembers;
    bool fModified = false;
    ZKStampVers fChangeStamp = kZKNullStampVers;
};
