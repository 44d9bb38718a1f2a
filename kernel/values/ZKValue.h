#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <variant>

class ZKDictionary;
class ZKFile;
class ZKMemoryBlock;
class ZKString;
class ZKValueArray;

// The type tag of a value: the four-character code of its type (the big-endian reading of its
// four letters), or 0 for the empty value. The tags are also the signatures of the values' chunks
// in binary files.
using ZKValueType = uint32_t;
inline constexpr ZKValueType kZKValueTypeNull = 0;
inline constexpr ZKValueType kZKValueTypeBool = 0x626F6F6C;        // 'bool'
inline constexpr ZKValueType kZKValueTypeInteger = 0x696E7467;     // 'intg'
inline constexpr ZKValueType kZKValueTypeFloat = 0x7265616C;       // 'real'
inline constexpr ZKValueType kZKValueTypeString = 0x73747267;      // 'strg'
inline constexpr ZKValueType kZKValueTypeArray = 0x61727279;       // 'arry'
inline constexpr ZKValueType kZKValueTypeDictionary = 0x64696374;  // 'dict'
inline constexpr ZKValueType kZKValueTypeBinary = 0x62696E61;      // 'bina'

// How many arrays and dictionaries the readers of the binary and XML forms accept inside one
// another; deeper data is refused as damaged rather than read by an unbounded recursion.
inline constexpr unsigned int kZKValueMaxDepth = 256;

// The one variant type of the system: nothing, a bool, a 64-bit integer, a double, a text, an
// array of values, a dictionary of values or a block of bytes. A value owns its payload
// exclusively: copying copies it deeply (arrays and dictionaries element by element), clearing or
// destroying frees it. Moving hands the payload over and leaves the source empty.
//
// Used by one thread at a time; the shared empty value kZKNullValue may be read from any thread.
class ZKValue {
public:
    // The empty value.
    ZKValue();
    ZKValue(const ZKValue& other);
    ZKValue(ZKValue&& other) noexcept;
    ZKValue& operator=(const ZKValue& other) {
        Assign(other);
        return *this;
    }
    ZKValue& operator=(ZKValue&& other) noexcept;
    ~ZKValue();

    // The tag of what the value holds; kZKValueTypeNull for the empty value.
    ZKValueType Type() const;
    bool IsEmpty() const { return fPayload.index() == 0; }

    // Becomes a deep copy of other; assigning a value to itself does nothing.
    void Assign(const ZKValue& other);
    // Frees the payload; the value becomes empty.
    void Clear();

    // Same tag and equal payloads: integers, bools and texts exactly, reals as doubles compare (a
    // NaN is unequal to itself, 0.0 equals −0.0), arrays element by element, dictionaries entry by
    // entry in key order, byte blocks byte by byte. An integer 1 and a real 1.0 are unequal.
    bool IsEqual(const ZKValue& other) const;
    friend bool operator==(const ZKValue& a, const ZKValue& b) { return a.IsEqual(b); }

    // Does nothing; kept for the callers that trace values while debugging.
    void DebugPrint(unsigned int) const {}

    // Setters: each frees the previous payload and stores a copy of its argument (or takes over
    // the moved argument). Setting an object to the value's own payload object changes nothing.
    void SetasBool(bool value);
    void SetasInteger(long long value);
    // Returns value.
    double SetasFloat(double value);
    void SetasZKString(const ZKString& value);
    void SetasZKString(ZKString&& value);
    void SetasZKValueArray(const ZKValueArray& value);
    void SetasZKValueArray(ZKValueArray&& value);
    void SetasZKDictionary(const ZKDictionary& value);
    void SetasZKDictionary(ZKDictionary&& value);
    void SetasBinary(const ZKMemoryBlock& value);
    void SetasBinary(ZKMemoryBlock&& value);

    // Getters with conversion: true with *out written on success; false with *out untouched.
    // Without convert only a value of the matching tag succeeds. With convert: a bool gives 1 or
    // 0; an integer is true when not 0 and converts to the nearest double; a real is true when not
    // 0.0 (a NaN is true) and converts to an integer as floor(x + 0.5), saturated to the 64-bit
    // range (a NaN fails); a text is read as a leading whole number, or else as a real (so "2.7"
    // reads as the integer 2 and "0.5" as false). Empty values, arrays, dictionaries and byte
    // blocks never convert.
    bool GetasBool(bool* out, bool convert) const;
    bool GetasInteger(long long* out, bool convert) const;
    bool GetasFloat(double* out, bool convert) const;

    // Copies of the payload: true when the tag matches, otherwise false with *out untouched.
    bool GetasZKString(ZKString* out) const;
    bool GetasZKValueArray(ZKValueArray* out) const;
    bool GetasZKDictionary(ZKDictionary* out) const;
    bool GetasBinary(ZKMemoryBlock* out) const;

    // The payload itself, read-only, or null when the tag differs. Valid until the value changes.
    const ZKString* GetasZKString() const;
    const ZKValueArray* GetasZKValueArray() const;
    const ZKDictionary* GetasZKDictionary() const;
    const ZKMemoryBlock* GetasBinary() const;

    // Binary form: one chunk whose signature is the tag (zero for the empty value), its payload
    // size in the file's byte order, then the payload (bools as a 32-bit 1 or 0, integers as
    // 64-bit, reals as doubles, texts in the string file form, the containers and byte blocks as
    // their own chunks). Writing stops at the first failing write and returns its status.
    // Reading clears the value first; a chunk of an unknown type is skipped (the value stays
    // empty, the status is that of moving behind it); on failure the value is empty and the
    // status is the file layer's, already logged. Arrays and dictionaries nested deeper than
    // kZKValueMaxDepth are refused with −890.
    int ReadFromFile(const ZKFile& file);
    int WriteToFile(ZKFile& file) const;

private:
    friend class ZKValueArray;
    friend class ZKDictionary;

    // depth: the number of arrays and dictionaries that hold this value.
    int ReadFromFileAtDepth(const ZKFile& file, unsigned int depth);
    // The chunk of an array or a dictionary, whose depth counts the containers around its items,
    // itself included (−890, logged, beyond kZKValueMaxDepth): the header with the signature, a
    // 32-bit count, then the items, which readItem reads one at a time (no room is reserved from
    // the count) and writeItems writes all. The first failing step's status is returned.
    static int LowReadContainer(const ZKFile& file, uint32_t signature, unsigned int depth,
                                const std::function<int()>& readItem);
    static int LowWriteContainer(ZKFile& file, uint32_t signature, uint32_t count,
                                 const std::function<int()>& writeItems);
    // The held dictionary for the key-path writes, or null when the value holds none.
    ZKDictionary* LowMutableDictionary();

    std::variant<std::monostate, bool, long long, double, std::unique_ptr<ZKString>,
                 std::unique_ptr<ZKValueArray>, std::unique_ptr<ZKDictionary>,
                 std::unique_ptr<ZKMemoryBlock>>
        fPayload;
};

// The shared empty value, returned by reference where a lookup finds nothing. Never modified.
extern const ZKValue kZKNullValue;
