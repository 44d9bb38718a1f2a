#include "engine/prefs/WKPrefMemberArray.h"

#include "engine/env/WKParametersString.h"
#include "graphics/geometry/ZGColor.h"
#include "graphics/geometry/ZGInterval.h"
#include "kernel/files/ZKFilePath.h"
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
    const auto place =
        static_cast<int32_t>(static_cast<const char*>(field) - reinterpret_cast<const char*>(this));
    fMembers.emplace_back(name, key, flags, type, place);
}

void WKPrefMemberArray::RegisterMember(const char* name, const char* key, bool* field,
                                       uint32_t flags) {
    *field = false;
    LowRegister(name, key, field, kWKPrefTypeBool, flags);
}

void WKPrefMemberArray::RegisterMember(const char* name, const char* key, unsigned int* field,
                                       uint32_t flags) {
    *field = 0;
    LowRegister(name, key, field, kWKPrefTypeUInt, flags);
}

void WKPrefMemberArray::RegisterMember(const char* name, const char* key, int* field,
                                       uint32_t flags) {
    *field = 0;
    LowRegister(name, key, field, kWKPrefTypeSInt, flags);
}

void WKPrefMemberArray::RegisterMember(const char* name, const char* key, float* field,
                                       uint32_t flags) {
    *field = 0.0f;
    LowRegister(name, key, field, kWKPrefTypeFloat32, flags);
}

void WKPrefMemberArray::RegisterMember(const char* name, const char* key, double* field,
                                       uint32_t flags) {
    *field = 0.0;
    LowRegister(name, key, field, kWKPrefTypeFloat64, flags);
}

void WKPrefMemberArray::RegisterMember(const char* name, const char* key, ZKString* field,
                                       uint32_t flags) {
    LowRegister(name, key, field, kWKPrefTypeZKString, flags);
}

void WKPrefMemberArray::RegisterMember(const char* name, const char* key, ZKFilePath* field,
                                       uint32_t flags) {
    LowRegister(name, key, field, kWKPrefTypeZKFilePath, flags);
}

void WKPrefMemberArray::RegisterMember(const char* name, const char* key, ZGColor* field,
                                       uint32_t flags) {
    *field = kZGNullColor;
    LowRegister(name, key, field, kWKPrefTypeZGColor, flags);
}

void WKPrefMemberArray::RegisterMember(const char* name, const char* key, ZGInterval* field,
                                       uint32_t flags) {
    *field = kZGNullInterval;
    LowRegister(name, key, field, kWKPrefTypeZGInterval, flags);
}
