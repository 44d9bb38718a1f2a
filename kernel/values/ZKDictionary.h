#pragma once

#include <cstdint>
#include <map>
#include <string_view>

#include "kernel/text/ZKString.h"
#include "kernel/values/ZKValue.h"

class ZKFile;
class ZKFilePath;

// The shared empty key.
extern const ZKString kZKNullKey;

// An ordered map from key texts to values, one value per key, owning its values (copies are
// deep). Keys compare byte by byte as unsigned bytes, a prefix first, so digits sort before
// capitals, capitals before "_" and "_" before small letters; entries are always visited in that
// order.
//
// The key operations take key paths: 1 to kZKValueMaxDepth components separated by ".", each a
// non-empty run of 0-9, A-Z, a-z and "_" (a NUL byte ends the path). A path of several reaches
// through dictionaries held as values: "Player.MinSelDuration" is the entry "MinSelDuration" of
// the dictionary under "Player". Their codes, returned without a log line:
//   −872 kZKErrKeyExists   AddValue: the key exists, or a middle component holds something other
//                          than a dictionary;
//   −873 kZKErrKeyNotFound the key or a middle component is absent;
//   −874 kZKErrKeyInvalid  the key is not a valid key path, or (all operations but AddValue) a
//                          middle component holds something other than a dictionary.
// A failing operation changes nothing.
//
// Used by one thread at a time; kZKNullDictionary may be read from any thread.
class ZKDictionary {
public:
    struct KeyLess {
        using is_transparent = void;
        bool operator()(std::string_view a, std::string_view b) const { return a < b; }
        bool operator()(const ZKString& a, const ZKString& b) const { return a.view() < b.view(); }
        bool operator()(const ZKString& a, std::string_view b) const { return a.view() < b; }
        bool operator()(std::string_view a, const ZKString& b) const { return a < b.view(); }
    };
    using Entries = std::map<ZKString, ZKValue, KeyLess>;

    ZKDictionary() = default;
    ZKDictionary(const ZKDictionary&) = default;
    ZKDictionary(ZKDictionary&&) noexcept = default;
    ZKDictionary& operator=(const ZKDictionary& other) {
        Assign(other);
        return *this;
    }
    ZKDictionary& operator=(ZKDictionary&&) noexcept = default;
    ~ZKDictionary() = default;

    // The value under the key path, or kZKNullValue when the key is invalid or absent or the path
    // crosses a value that is not a dictionary. Valid until the dictionary changes.
    const ZKValue& GetValue(const ZKString& key) const;
    // 0 with *out a copy of the value; −873 or −874 with *out emptied.
    int GetValueCopy(const ZKString& key, ZKValue* out) const;
    // True when GetValueCopy would return 0.
    bool ContainsKey(const ZKString& key) const;
    // Makes a new entry: 0; −872 when the key exists; −874 for an invalid key. Missing
    // dictionaries along the path are created.
    int AddValue(const ZKString& key, const ZKValue& value);
    // Inserts or replaces: 0, or −874 for an invalid key or a path through a value that is not a
    // dictionary. Missing dictionaries along the path are created.
    int SetValue(const ZKString& key, const ZKValue& value);
    int SetValue(const ZKString& key, ZKValue&& value);
    // Replaces an existing entry: 0; −873 when the key or a middle component is absent (nothing
    // is created); −874 as for SetValue.
    int ReplaceValue(const ZKString& key, const ZKValue& value);
    // Removes the entry: 0; −873 when absent; −874 for an invalid key or a path through a value
    // that is not a dictionary. An inner dictionary left empty stays in place.
    int RemoveValue(const ZKString& key);

    // Copies the top-level entries of other into this dictionary (key paths and nested
    // dictionaries are not merged): with otherWins the other's value replaces an existing one,
    // otherwise existing entries keep their values and only the other's new keys are added.
    void Merge(const ZKDictionary& other, bool otherWins);

    // Remove every entry.
    void Clear() { fEntries.clear(); }
    void Free() { fEntries.clear(); }
    // Exchanges the contents of the two dictionaries without copying.
    void Swap(ZKDictionary* other) { fEntries.swap(other->fEntries); }
    // Becomes a deep copy of other; nothing happens for the dictionary itself.
    void Assign(const ZKDictionary& other);

    // The same count, and in key order equal keys with equal values (ZKValue::IsEqual).
    bool IsEqual(const ZKDictionary& other) const;
    friend bool operator==(const ZKDictionary& a, const ZKDictionary& b) { return a.IsEqual(b); }
    bool IsEmpty() const { return fEntries.empty(); }
    uint32_t Count() const { return static_cast<uint32_t>(fEntries.size()); }
    // The key of the only entry when there is exactly one, else the empty text.
    ZKString GetUniqueSubKey() const;

    // The entries in key order, read-only.
    Entries::const_iterator begin() const { return fEntries.begin(); }
    Entries::const_iterator end() const { return fEntries.end(); }

    // Does nothing; kept for the callers that trace values while debugging.
    void DebugPrint(unsigned int) const {}

    // Binary form: a 'dict' chunk holding a 32-bit entry count N (file's byte order), then N
    // pairs of a key in the string file form and a value chunk, in key order. Writing returns the
    // first failing step's status. Reading clears the dictionary, requires the 'dict' signature
    // (−880 otherwise), reads the count and the pairs (a key seen twice keeps the later value;
    // keys are stored as they are, unchecked) and leaves the position behind the last pair; on
    // failure the dictionary is empty and the status is the file layer's, already logged. No room
    // is reserved from the count read. Containers nested deeper than kZKValueMaxDepth give −890.
    int ReadFromFile(const ZKFile& file);
    int WriteToFile(ZKFile& file) const;
    // Requires a 'dict' chunk header and moves to the chunk's end.
    static int SkipFromFile(const ZKFile& file);

    // A file that holds one 'dict' chunk. Loading opens the file for reading and reads the
    // dictionary from its start; saving puts a new file holding the chunk in place of the one at
    // the path in one step (written to a new file in the same folder, synced and renamed over
    // the old one), so that a failed save leaves the old file whole. The open status is returned
    // when opening fails; the file is closed in every case.
    int LoadFromBinFile(const ZKFilePath& path);
    int SaveToBinFile(const ZKFilePath& path) const;

    // XML property lists (plist true: the "plist" root with a declaration; false: the bare "dict"
    // root). Loading replaces the contents (empty after a failure) and stores the 1-based line of
    // the failure, or 0, through errorLine when it is not null (not written when the file cannot
    // be opened or positioned). Codes and messages:
    //   −870 "Can't read the Xml-file \"%s\" (error at line %d)": the text cannot be parsed (it
    //        is empty, not XML, not UTF-8, or nests elements deeper than the readers accept);
    //   −867 "Bad structure in Xml-file at line %d": a root, "dict", "key" or value element
    //        missing or misplaced, an empty key, a number that does not read, more than
    //        kZKValueMaxDepth containers around a value (each "." of a key path is one more);
    //   −868 "Bad version (%s) in Xml-file at line %d": a plist version above "1.0";
    //   −866 "Unknown type <%s> in Xml-file at line %d": an element of an unknown name;
    //   −874 (no line logged): a key that is not a valid key path.
    int LoadFromXmlFile(const ZKFilePath& path, bool plist, int* errorLine);
    // Reads the whole open file from position 0.
    int LoadFromOpenedXmlFile(const ZKFile& file, bool plist, int* errorLine);
    // The bytes of text, which must be UTF-8.
    int LoadFromXmlString(const ZKString& text, bool plist, int* errorLine);
    // Saving builds the whole document first: a value that cannot be written (an empty value)
    // gives −866 "Unknown type <enum %d> in Xml-file at line -1" and writes nothing. The file is
    // then put in place of the one at the path in one step (new file in the same folder, synced,
    // renamed over the old one); the open status is returned when the new file cannot be made,
    // −869 "Can't write the Xml-file \"%s\"" when writing or completing it fails, and the old
    // file is left whole in both cases.
    int SaveToXmlFile(const ZKFilePath& path, bool plist) const;
    // Writes the document from position 0 of a file open for writing (a longer content keeps
    // its tail); −869 when a write fails.
    int SaveToOpenedXmlFile(ZKFile& file, bool plist) const;
    // Empties text and fills it with the document's UTF-8 bytes.
    int SaveToXmlString(ZKString* text, bool plist) const;

private:
    friend class ZKValue;

    // The entry of a key path and the dictionary that holds it: 0, −873 or −874.
    int LowFindEntry(std::string_view path, const ZKDictionary** holder,
                     Entries::const_iterator* entry) const;
    // The value of a key path: 0 with *value set, or −873 or −874.
    int LowFindValue(std::string_view path, const ZKValue** value) const;
    // Stores value through the key path, as far as permissions (kMayCreate, kMayReplace) allow.
    int LowSetValue(std::string_view path, ZKValue&& value, unsigned int permissions);
    // depth: the number of arrays and dictionaries that hold this dictionary, itself included.
    int ReadFromFileAtDepth(const ZKFile& file, unsigned int depth);

    Entries fEntries;
};

// The shared empty dictionary, returned by reference where a lookup finds nothing. Never modified.
extern const ZKDictionary kZKNullDictionary;
