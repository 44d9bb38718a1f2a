// The provider records by which a document lists the sounds it uses.

#include "kernel/files/ZKFileUtils.h"
#include "kernel/system/ZKLog.h"
#include "kernel/values/ZKDictionary.h"
#include "kernel/values/ZKValue.h"
#include "kernel/values/ZKValueArray.h"
#include "kernel/values/ZKValueHelpers.h"
#include "sound/providers/WKProviderMgr.h"
#include "sound/providers/WKProviderStatus.h"

namespace {

// The keys of one record and of the array of records.
constexpr const char* kKeyProviders = "Providers";
constexpr const char* kKeyID = "ID";
constexpr const char* kKeyPath = "Path";
constexpr const char* kKeyPathRel = "PathRel";
constexpr const char* kKeyInfo = "Info";

// One decoded element of the "Providers" array, held between reading the records and registering
// their sounds.
struct ProviderRecord {
    WKProviderID id = kWKNullProviderID;
    ZKFilePath path;
    WKAudioInfo info;
};

// The record's identifier and path when both are complete; "PathRel" stands in for a "Path"
// whose file is gone.
bool ReadRecord(const ZKDictionary& fields, const ZKFilePath& base, ProviderRecord* record) {
    // The null identifier counts as missing, so a record that carries it is rejected like one
    // without an "ID".
    const bool hasID = ZKValueGetasWKProviderID(fields.GetValue(kKeyID), &record->id) &&
                       record->id != kWKNullProviderID;
    bool hasPath =
        ZKValueGetasZKFilePath(fields.GetValue(kKeyPath), &record->path) && !record->path.IsEmpty();
    ZKFilePath relative;
    const bool hasRelative =
        ZKValueGetasZKFilePath(fields.GetValue(kKeyPathRel), &relative) && !relative.IsEmpty();
    // The result is not tested: a record without usable "Info" is still complete and keeps
    // whatever the info holds after the attempt.
    record->info.ReadFromValue(fields.GetValue(kKeyInfo), false);
    // "Path" wins while its file exists. Otherwise "PathRel" is taken without checking that its
    // file exists, so a sound missing from both places still gives a complete record. With base
    // /songs and "PathRel" snd/a.wav, the path becomes /songs/snd/a.wav.
    if (hasRelative && !ZKFileUtils::FileExists(record->path)) {
        relative.MakeAbsolute(base);
        record->path = relative;
        hasPath = true;
    }
    return hasID && hasPath;
}

}  // namespace

int WKProviderMgr::ReadMoreFromDictionary(const ZKDictionary& dictionary, const ZKFilePath& base,
                                          WKProviderRenum* renum) {
    // RegisterProvider takes the same exclusion again below, which works only because the mutex is
    // recursive.
    const auto exclusion = Exclude();
    // Cleared before the early return, so a document without records leaves no mappings from an
    // earlier read.
    if (renum != nullptr) renum->Clear();
    const ZKValueArray* records = dictionary.GetValue(kKeyProviders).GetasZKValueArray();
    if (records == nullptr) return 0;
    ZTArray<ProviderRecord> kept;
    for (const ZKValue& element : *records) {
        const ZKDictionary* fields = element.GetasZKDictionary();
        if (fields == nullptr || fields->IsEmpty()) continue;
        ProviderRecord record;
        if (!ReadRecord(*fields, base, &record)) {
            ZKLogWarning(kWKWarnProviderRecordIncomplete,
                         "Incomplete provider field in document file");
            continue;
        }
        kept.push_back(std::move(record));
    }
    bool collision = false;
    for (const ProviderRecord& record : kept) {
        // Null comes from a "#n" path that matches no provider; such a record gets no mapping.
        WKProvider* provider = RegisterProvider(record.path);
        if (provider == nullptr) continue;
        provider->SetSavedInfo(record.info);
        // Maps the recorded identifier to the one in use now: a record with ID 7 whose sound is
        // registered as provider 3 adds 7 to 3. A refused entry only sets the flag, so the
        // remaining records are still registered and one warning covers all collisions.
        if (renum != nullptr && !renum->AddEntry(record.id, provider->GetID())) collision = true;
    }
    if (collision) {
        ZKLogWarning(kWKWarnProviderRecordCollision,
                     "Collision detected between IDs in the provider-renumberer while parsing "
                     "document");
    }
    return 0;
}

int WKProviderMgr::WriteLinkedToDictionary(ZKDictionary* dictionary, const ZKFilePath& base,
                                           const WKDocument* document) {
    const auto exclusion = Exclude();
    ZTArray<WKProvider*> used;
    LowGrabActiveProvidersInDocument(&used, document);
    // Returns before touching the dictionary, so a "Providers" value already in it stays.
    if (used.empty()) return 0;
    ZKValueArray records;
    for (const WKProvider* provider : used) {
        ZKDictionary fields;
        fields.SetValue(kKeyID, ZKValueSetasWKProviderID(provider->GetID()));
        fields.SetValue(kKeyPath, ZKValueSetasZKFilePath(provider->GetFilePath()));
        // Works on a copy, because MakeRelative changes the path in place and the provider must
        // keep its own.
        ZKFilePath relative = provider->GetFilePath();
        relative.MakeRelative(base);
        fields.SetValue(kKeyPathRel, ZKValueSetasZKFilePath(relative));
        ZKValue info;
        provider->GetBestInfo().WriteToValue(&info);
        fields.SetValue(kKeyInfo, std::move(info));
        ZKValue record;
        record.SetasZKDictionary(std::move(fields));
        records.push_back(std::move(record));
    }
    ZKValue array;
    array.SetasZKValueArray(std::move(records));
    dictionary->SetValue(kKeyProviders, std::move(array));
    return 0;
}
