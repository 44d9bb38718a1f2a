/*
 * Runs the generic operations of a preferences object by walking its member table in the order of
 * registration. Each step passes this table to the member, because a member holds only a byte
 * distance and needs the table's address to find its field. An operation sees only members that
 * LowRegister has already appended.
 */
#include "engine/prefs/WKPrefMemberArray.h"

#include "engine/env/WKParametersString.h"
#include "kernel/values/ZKDictionary.h"

int WKPrefMemberArray::ReadFromDictionary(const ZKDictionary& dictionary, uint32_t tag) {
    if (dictionary.IsEmpty()) return 0;
    for (const WKPrefMember& member : fMembers) member.ReadFromDictionary(this, dictionary, tag);
    return 0;
}

int WKPrefMemberArray::WriteToDictionary(ZKDictionary* dictionary, uint32_t tag) const {
    for (const WKPrefMember& member : fMembers) member.WriteToDictionary(*this, dictionary, tag);
    return 0;
}

bool WKPrefMemberArray::AreEqualMemberValues(const WKPrefMemberArray& other) const {
    if (&other == this) return true;
    if (other.fMembers.size() != fMembers.size()) return false;
    // Members are paired by index, not by name, so both objects must have registered theirs in the
    // same order.
    for (size_t i = 0; i < fMembers.size(); ++i) {
        if (!fMembers[i].IsEqualMemberValue(*this, other, other.fMembers[i])) return false;
    }
    return true;
}

const WKPrefMember* WKPrefMemberArray::FindMemberByName(const ZKString& name) const {
    if (name.IsEmpty()) return nullptr;
    for (const WKPrefMember& member : fMembers) {
        if (member.Name() == name) return &member;
    }
    return nullptr;
}

bool WKPrefMemberArray::SetupFromParametersString(const char* text) {
    return WKParseParametersString(text, [this](const ZKString& name, const ZKString& value) {
        const WKPrefMember* member = FindMemberByName(name);
        if (member == nullptr) return WKParameterOutcome::kUnknown;
        return member->SetupFromStringValue(this, value) ? WKParameterOutcome::kSet
                                                         : WKParameterOutcome::kWrongValue;
    });
}

void WKPrefMemberArray::LogDescriptions() const {
    for (const WKPrefMember& member : fMembers) member.LogDescription(*this);
}

void WKPrefMemberArray::LowRegister(const char* name, const char* key, const void* field,
                                    uint32_t type, uint32_t flags) {
    // The distance is signed and counts from this table: a field at 0x1040 with the table at
    // 0x1000 gives 64, and in a copy at 0x2000 the same 64 leads to 0x2040.
    const auto place =
        static_cast<int32_t>(static_cast<const char*>(field) - reinterpret_cast<const char*>(this));
    fMembers.emplace_back(name, key, flags, type, place);
}
