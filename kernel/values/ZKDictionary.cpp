#include "kernel/values/ZKDictionary.h"

#include <array>
#include <utility>

#include "kernel/files/ZKFile.h"
#include "kernel/files/ZKFileChunk.h"
#include "kernel/system/ZKStatus.h"

const ZKString kZKNullKey;
const ZKDictionary kZKNullDictionary;

namespace {

// Permissions of a write through a key path.
constexpr unsigned int kMayCreate = 1;
constexpr unsigned int kMayReplace = 2;

// The characters of key components: 0-9, A-Z, a-z and "_".
constexpr std::array<bool, 256> LowMakeAuthorizedChars() {
    std::array<bool, 256> table{};
    for (int c = '0'; c <= '9'; ++c) table[c] = true;
    for (int c = 'A'; c <= 'Z'; ++c) table[c] = true;
    for (int c = 'a'; c <= 'z'; ++c) table[c] = true;
    table['_'] = true;
    return table;
}
constexpr std::array<bool, 256> kAuthorizedChars = LowMakeAuthorizedChars();

// The key as the key operations read it: up to its first NUL byte.
std::string_view LowKeyPath(const ZKString& key) {
    const std::string_view text = key.view();
    return text.substr(0, text.find('\0'));
}

// The number of components of a valid key path, or 0 for an invalid one. A path of more
// components than kZKValueMaxDepth would nest more dictionaries than the readers accept, and
// than the deep copies, comparisons and frees of a dictionary may recurse through.
unsigned int LowAnalyseKey(std::string_view path) {
    if (path.empty()) return 0;
    unsigned int count = 1;
    bool componentEmpty = true;
    for (const char c : path) {
        if (c == '.') {
            if (componentEmpty || count == kZKValueMaxDepth) return 0;
            componentEmpty = true;
            ++count;
        } else if (kAuthorizedChars[static_cast<unsigned char>(c)]) {
            componentEmpty = false;
        } else {
            return 0;
        }
    }
    return componentEmpty ? 0 : count;
}

// The component of a valid path that starts at *position; *position moves behind its ".".
// True when it is the last one.
bool LowGetNextSubKey(std::string_view path, size_t* position, std::string_view* component) {
    const size_t dot = path.find('.', *position);
    *component = path.substr(*position, dot - *position);
    if (dot == std::string_view::npos) return true;
    *position = dot + 1;
    return false;
}

}  // namespace

int ZKDictionary::LowFindEntry(std::string_view path, const ZKDictionary** holder,
                               Entries::const_iterator* entry) const {
    if (LowAnalyseKey(path) == 0) return kZKErrKeyInvalid;
    const ZKDictionary* dictionary = this;
    size_t position = 0;
    for (;;) {
        std::string_view component;
        const bool last = LowGetNextSubKey(path, &position, &component);
        const auto it = dictionary->fEntries.find(component);
        if (it == dictionary->fEntries.end()) return kZKErrKeyNotFound;
        if (last) {
            *holder = dictionary;
            *entry = it;
            return kZKNoErr;
        }
        dictionary = it->second.GetasZKDictionary();
        if (dictionary == nullptr) return kZKErrKeyInvalid;
    }
}

int ZKDictionary::LowFindValue(std::string_view path, const ZKValue** value) const {
    const ZKDictionary* holder = nullptr;
    Entries::const_iterator entry;
    const int status = LowFindEntry(path, &holder, &entry);
    if (status == kZKNoErr) *value = &entry->second;
    return status;
}

int ZKDictionary::LowSetValue(std::string_view path, ZKValue&& value, unsigned int permissions) {
    if (LowAnalyseKey(path) == 0) return kZKErrKeyInvalid;
    // Dictionaries are created only behind the first absent component, where every further one
    // is absent too: a walk that fails has changed nothing.
    ZKDictionary* dictionary = this;
    size_t position = 0;
    for (;;) {
        std::string_view component;
        const bool last = LowGetNextSubKey(path, &position, &component);
        auto it = dictionary->fEntries.find(component);
        if (it == dictionary->fEntries.end()) {
            if ((permissions & kMayCreate) == 0) return kZKErrKeyNotFound;
            if (last) {
                dictionary->fEntries.emplace(ZKString(std::string(component)), std::move(value));
                return kZKNoErr;
            }
            it = dictionary->fEntries.emplace(ZKString(std::string(component)), ZKValue()).first;
            it->second.SetasZKDictionary(ZKDictionary());
        } else if (last) {
            if ((permissions & kMayReplace) == 0) return kZKErrKeyExists;
            it->second = std::move(value);
            return kZKNoErr;
        }
        dictionary = it->second.LowMutableDictionary();
        if (dictionary == nullptr) {
            return (permissions & kMayReplace) != 0 ? kZKErrKeyInvalid : kZKErrKeyExists;
        }
    }
}

const ZKValue& ZKDictionary::GetValue(const ZKString& key) const {
    const ZKValue* value = nullptr;
    return LowFindValue(LowKeyPath(key), &value) == kZKNoErr ? *value : kZKNullValue;
}

int ZKDictionary::GetValueCopy(const ZKString& key, ZKValue* out) const {
    const ZKValue* value = nullptr;
    const int status = LowFindValue(LowKeyPath(key), &value);
    if (status != kZKNoErr) {
        out->Clear();
        return status;
    }
    out->Assign(*value);
    return kZKNoErr;
}

bool ZKDictionary::ContainsKey(const ZKString& key) const {
    const ZKValue* value = nullptr;
    return LowFindValue(LowKeyPath(key), &value) == kZKNoErr;
}

int ZKDictionary::AddValue(const ZKString& key, const ZKValue& value) {
    // The value may lie inside this dictionary: it is copied before anything changes.
    return LowSetValue(LowKeyPath(key), ZKValue(value), kMayCreate);
}

int ZKDictionary::SetValue(const ZKString& key, const ZKValue& value) {
    return LowSetValue(LowKeyPath(key), ZKValue(value), kMayCreate | kMayReplace);
}

int ZKDictionary::SetValue(const ZKString& key, ZKValue&& value) {
    return LowSetValue(LowKeyPath(key), std::move(value), kMayCreate | kMayReplace);
}

int ZKDictionary::ReplaceValue(const ZKString& key, const ZKValue& value) {
    return LowSetValue(LowKeyPath(key), ZKValue(value), kMayReplace);
}

int ZKDictionary::RemoveValue(const ZKString& key) {
    const ZKDictionary* holder = nullptr;
    Entries::const_iterator entry;
    const int status = LowFindEntry(LowKeyPath(key), &holder, &entry);
    // The holder is this dictionary or one that it owns, so it may be changed.
    if (status == kZKNoErr) const_cast<ZKDictionary*>(holder)->fEntries.erase(entry);
    return status;
}

void ZKDictionary::Merge(const ZKDictionary& other, bool otherWins) {
    // The other dictionary may lie inside this one: its copy is taken before anything changes.
    Entries copy(other.fEntries);
    if (otherWins) {
        // The copy keeps its own entries and takes this dictionary's other keys.
        copy.merge(fEntries);
        fEntries.swap(copy);
    } else {
        fEntries.merge(copy);
    }
}

void ZKDictionary::Assign(const ZKDictionary& other) {
    if (this == &other) return;
    Entries copy(other.fEntries);
    fEntries.swap(copy);
}

bool ZKDictionary::IsEqual(const ZKDictionary& other) const {
    if (this == &other) return true;
    if (fEntries.size() != other.fEntries.size()) return false;
    for (auto a = fEntries.begin(), b = other.fEntries.begin(); a != fEntries.end(); ++a, ++b) {
        if (!(a->first == b->first) || !a->second.IsEqual(b->second)) return false;
    }
    return true;
}

ZKString ZKDictionary::GetUniqueSubKey() const {
    return fEntries.size() == 1 ? fEntries.begin()->first : ZKString();
}

int ZKDictionary::ReadFromFile(const ZKFile& file) {
    return ReadFromFileAtDepth(file, 1);
}

int ZKDictionary::ReadFromFileAtDepth(const ZKFile& file, unsigned int depth) {
    Clear();
    const int status = ZKValue::LowReadContainer(file, kZKValueTypeDictionary, depth, [&] {
        ZKString key;
        ZKValue value;
        int err = key.ReadFromFile(file);
        if (err == kZKNoErr) err = value.ReadFromFileAtDepth(file, depth);
        if (err == kZKNoErr) fEntries.insert_or_assign(std::move(key), std::move(value));
        return err;
    });
    if (status != kZKNoErr) Clear();
    return status;
}

int ZKDictionary::WriteToFile(ZKFile& file) const {
    return ZKValue::LowWriteContainer(file, kZKValueTypeDictionary, Count(), [&] {
        int status = kZKNoErr;
        for (auto it = fEntries.begin(); status == kZKNoErr && it != fEntries.end(); ++it) {
            status = it->first.WriteToFile(file);
            if (status == kZKNoErr) status = it->second.WriteToFile(file);
        }
        return status;
    });
}

int ZKDictionary::SkipFromFile(const ZKFile& file) {
    ZKFileChunk chunk;
    chunk.signature = kZKValueTypeDictionary;
    const int status = ZKFileCheckChunkHeader(file, &chunk);
    return status == kZKNoErr ? ZKFileGotoChunkEnd(file, chunk) : status;
}

int ZKDictionary::LoadFromBinFile(const ZKFilePath& path) {
    Clear();
    ZKFile file(path, 0);
    // The path may name a FIFO or a device, which an ordinary open or read would wait on for ever.
    if (const int err = file.OpenRegularForRead()) return err;
    const int status = ReadFromFile(file);
    file.Close();
    return status;
}

int ZKDictionary::SaveToBinFile(const ZKFilePath& path) const {
    ZKFile file(path, 0);
    if (const int err = file.CreateForReplace()) return err;
    const int status = WriteToFile(file);
    // A failed write makes the closing drop the new file and keep the old one.
    const int closed = file.Close();
    return status != kZKNoErr ? status : closed;
}
