/*
 * Holds one value of varying type in a std::variant and copies, compares, converts and streams it.
 * The index of the active alternative is the one record of the type, so tag and payload cannot
 * disagree. Larger payloads sit behind unique_ptr and are swapped in whole, after the new one is
 * complete. Getters first look for the exact alternative and convert just on request. Reading
 * recurses: a value reads its chunk header, hands container chunks to the array or dictionary
 * reader with a depth one higher, and those come back through LowReadContainer for their items.
 * Writing produces the same layouts in the same order.
 */
#include "kernel/values/ZKValue.h"

#include <cmath>
#include <limits>
#include <utility>

#include "kernel/files/ZKFile.h"
#include "kernel/files/ZKFileChunk.h"
#include "kernel/files/ZKFileTyped.h"
#include "kernel/memory/ZKMemoryBlock.h"
#include "kernel/system/ZKLog.h"
#include "kernel/system/ZKStatus.h"
#include "kernel/text/ZKString.h"
#include "kernel/text/ZKStringForms.h"
#include "kernel/values/ZKDictionary.h"
#include "kernel/values/ZKValueArray.h"

// A const object may be default-initialised here because the out-of-line ZKValue() counts as
// user-provided. The extern declaration in the header gives it external linkage, which a
// namespace-scope const would otherwise lack.
const ZKValue kZKNullValue;

namespace {

// The tags in the order of the payload's alternatives.
constexpr ZKValueType kTypeOfIndex[] = {
    kZKValueTypeNull,   kZKValueTypeBool,  kZKValueTypeInteger,    kZKValueTypeFloat,
    kZKValueTypeString, kZKValueTypeArray, kZKValueTypeDictionary, kZKValueTypeBinary,
};

// floor(x + 0.5) as a 64-bit integer: false for a NaN; beyond the range, the nearest end.
bool LowRoundToInteger(double x, long long* out) {
    // A NaN compares false with both limits below and would reach the cast, which is undefined for
    // it.
    if (std::isnan(x)) return false;
    // Halves go up, not away from zero: 2.5 gives 3, while −2.5 gives floor(−2.0) = −2.
    const double rounded = std::floor(x + 0.5);
    // 2^63 is exact as a double; every double below it converts without overflow.
    constexpr double kLimit = 9223372036854775808.0;
    // The two tests differ on purpose. 2^63 itself is one more than the largest long long and must
    // saturate, whereas −2^63 is exactly the smallest one and may be cast. Infinities end in these
    // branches too.
    if (rounded >= kLimit) {
        *out = std::numeric_limits<long long>::max();
    } else if (rounded < -kLimit) {
        *out = std::numeric_limits<long long>::min();
    } else {
        *out = static_cast<long long>(rounded);
    }
    return true;
}

// Stores a copy of object in payload, or does nothing when it is the payload's own object. The
// object may live inside the payload, so the new payload is made before the old one goes.
template <class T, class Payload>
void LowSetObject(Payload& payload, const T& object) {
    // Just an alternative of the same T can own object directly, so for another type the address
    // test is skipped.
    if (auto* held = std::get_if<std::unique_ptr<T>>(&payload); held != nullptr) {
        if (held->get() == &object) return;
    }
    // If this allocation or copy throws, the payload still holds its old content.
    auto copy = std::make_unique<T>(object);
    payload = std::move(copy);
}

// Moves the contents of object into a newly allocated T; the caller keeps object in its moved-from
// state. T is deduced from a forwarding reference, so callers must pass an rvalue: an lvalue would
// make T a reference type, which no unique_ptr can hold.
template <class T, class Payload>
void LowMoveObject(Payload& payload, T&& object) {
    if (auto* held = std::get_if<std::unique_ptr<T>>(&payload); held != nullptr) {
        if (held->get() == &object) return;
    }
    // As in LowSetObject, object may be nested in the old payload, so its contents are taken out
    // before that payload is destroyed.
    auto moved = std::make_unique<T>(std::move(object));
    payload = std::move(moved);
}

// Type test and access in one step: get_if gives null for another alternative. The result is const
// T because unique_ptr would not pass on the constness of the payload by itself.
template <class T, class Payload>
const T* LowObject(const Payload& payload) {
    const auto* held = std::get_if<std::unique_ptr<T>>(&payload);
    return held != nullptr ? held->get() : nullptr;
}

}  // namespace

// The first alternative is std::monostate, so the value starts empty without an allocation.
ZKValue::ZKValue() = default;

// The unique_ptr alternatives make the variant itself non-copyable, so the copy starts empty and
// Assign builds the payload.
ZKValue::ZKValue(const ZKValue& other) {
    Assign(other);
}

ZKValue::ZKValue(ZKValue&& other) noexcept : fPayload(std::move(other.fPayload)) {
    // Moving from a variant keeps its alternative active, here with a null unique_ptr. Without
    // this reset the source of a moved text would still report kZKValueTypeString while
    // GetasZKString() returned null.
    other.Clear();
}

ZKValue& ZKValue::operator=(ZKValue&& other) noexcept {
    // On self-assignment the Clear below would empty the very value that should be kept.
    if (this != &other) {
        fPayload = std::move(other.fPayload);
        other.Clear();
    }
    return *this;
}

// Defined here because destroying the unique_ptrs needs the complete payload types, which the
// header just forward-declares.
ZKValue::~ZKValue() = default;

// Assigning monostate destroys the active alternative and the object it owns, so pointers obtained
// earlier from the getters dangle afterwards.
void ZKValue::Clear() {
    fPayload = std::monostate();
}

ZKValueType ZKValue::Type() const {
    // The table and the variant's list of alternatives must change together: unique_ptr<ZKString>
    // is alternative 4, and entry 4 is the string tag.
    return kTypeOfIndex[fPayload.index()];
}

void ZKValue::Assign(const ZKValue& other) {
    if (this == &other) return;
    // The other value may live inside this one's payload, so the copy is made before the old
    // payload goes.
    decltype(fPayload) copy;
    // At most one of these tests succeeds, since a variant has one active alternative; their order
    // does not affect the result.
    if (const auto* text = other.GetasZKString()) {
        copy = std::make_unique<ZKString>(*text);
    } else if (const auto* array = other.GetasZKValueArray()) {
        // Copying the array copies its elements through ZKValue's copy constructor and thus
        // through Assign again, which is what makes the copy deep.
        copy = std::make_unique<ZKValueArray>(*array);
    } else if (const auto* dictionary = other.GetasZKDictionary()) {
        copy = std::make_unique<ZKDictionary>(*dictionary);
    } else if (const auto* block = other.GetasBinary()) {
        copy = std::make_unique<ZKMemoryBlock>(*block);
    } else if (const bool* b = std::get_if<bool>(&other.fPayload)) {
        copy = *b;
    } else if (const long long* i = std::get_if<long long>(&other.fPayload)) {
        copy = *i;
    } else if (const double* r = std::get_if<double>(&other.fPayload)) {
        copy = *r;
    }
    // An empty other matches none of the branches, so copy is still monostate here and this value
    // becomes empty.
    fPayload = std::move(copy);
}

bool ZKValue::IsEqual(const ZKValue& other) const {
    if (this == &other) return true;
    // From here on both sides hold the same alternative, so std::get cannot throw and both payload
    // accessors give a pointer. An integer 1 (index 2) and a real 1.0 (index 3) part here.
    if (fPayload.index() != other.fPayload.index()) return false;
    switch (Type()) {
        case kZKValueTypeBool:
            return std::get<bool>(fPayload) == std::get<bool>(other.fPayload);
        case kZKValueTypeInteger:
            return std::get<long long>(fPayload) == std::get<long long>(other.fPayload);
        case kZKValueTypeFloat:
            return std::get<double>(fPayload) == std::get<double>(other.fPayload);
        case kZKValueTypeString:
            return *GetasZKString() == *other.GetasZKString();
        case kZKValueTypeArray:
            return GetasZKValueArray()->IsEqual(*other.GetasZKValueArray());
        case kZKValueTypeDictionary:
            return GetasZKDictionary()->IsEqual(*other.GetasZKDictionary());
        case kZKValueTypeBinary:
            return GetasBinary()->IsEqual(*other.GetasBinary());
        // What remains is the null tag: two empty values are equal.
        default:
            return true;
    }
}

// The static type of value selects the alternative. The parameters of the scalar setters match the
// variant's types exactly, which keeps a number from landing under another tag.
void ZKValue::SetasBool(bool value) {
    fPayload = value;
}

void ZKValue::SetasInteger(long long value) {
    fPayload = value;
}

double ZKValue::SetasFloat(double value) {
    fPayload = value;
    return value;
}

// The reference returned by this value's own GetasZKString() may be passed; LowSetObject
// recognises its address.
void ZKValue::SetasZKString(const ZKString& value) {
    LowSetObject(fPayload, value);
}

void ZKValue::SetasZKString(ZKString&& value) {
    // A named rvalue reference is an lvalue, so std::move has to be repeated for LowMoveObject to
    // deduce T correctly.
    LowMoveObject(fPayload, std::move(value));
}

// An array nested in the held one is a valid argument: a value holding [[1, 2], 3] that is set to
// its own first element becomes [1, 2].
void ZKValue::SetasZKValueArray(const ZKValueArray& value) {
    LowSetObject(fPayload, value);
}

void ZKValue::SetasZKValueArray(ZKValueArray&& value) {
    LowMoveObject(fPayload, std::move(value));
}

void ZKValue::SetasZKDictionary(const ZKDictionary& value) {
    LowSetObject(fPayload, value);
}

void ZKValue::SetasZKDictionary(ZKDictionary&& value) {
    LowMoveObject(fPayload, std::move(value));
}

void ZKValue::SetasBinary(const ZKMemoryBlock& value) {
    LowSetObject(fPayload, value);
}

void ZKValue::SetasBinary(ZKMemoryBlock&& value) {
    LowMoveObject(fPayload, std::move(value));
}

bool ZKValue::GetasBool(bool* out, bool convert) const {
    if (const bool* b = std::get_if<bool>(&fPayload)) {
        *out = *b;
        return true;
    }
    // Below this line there are just conversions, so without convert an integer 1 is no true but a
    // failure.
    if (!convert) return false;
    if (const long long* i = std::get_if<long long>(&fPayload)) {
        *out = *i != 0;
        return true;
    }
    if (const double* r = std::get_if<double>(&fPayload)) {
        *out = *r != 0.0;
        return true;
    }
    if (const ZKString* text = GetasZKString()) {
        // The parsers write to locals, so *out changes after a successful read and not before.
        long long integer;
        if (strGetasSInt64(text->c_str(), &integer, 0)) {
            *out = integer != 0;
            return true;
        }
        double real;
        // Reached when the text has no leading whole number. "0.5" does not get here: its leading
        // 0 has already answered false.
        if (strGetasFloat64(text->c_str(), &real, 0.0)) {
            *out = real != 0.0;
            return true;
        }
    }
    return false;
}

bool ZKValue::GetasInteger(long long* out, bool convert) const {
    if (const long long* i = std::get_if<long long>(&fPayload)) {
        *out = *i;
        return true;
    }
    if (!convert) return false;
    if (const bool* b = std::get_if<bool>(&fPayload)) {
        *out = *b ? 1 : 0;
        return true;
    }
    // Rounds and saturates: 2.7 gives 3, and 1e30 gives the largest long long.
    if (const double* r = std::get_if<double>(&fPayload)) return LowRoundToInteger(*r, out);
    if (const ZKString* text = GetasZKString()) {
        long long integer;
        // A leading whole number wins over the rounding further down, so the text "2.7" gives 2
        // although the real 2.7 gives 3.
        if (strGetasSInt64(text->c_str(), &integer, 0)) {
            *out = integer;
            return true;
        }
        double real;
        return strGetasFloat64(text->c_str(), &real, 0.0) && LowRoundToInteger(real, out);
    }
    return false;
}

bool ZKValue::GetasFloat(double* out, bool convert) const {
    if (const double* r = std::get_if<double>(&fPayload)) {
        *out = *r;
        return true;
    }
    if (!convert) return false;
    if (const bool* b = std::get_if<bool>(&fPayload)) {
        *out = *b ? 1.0 : 0.0;
        return true;
    }
    // Integers beyond 2^53 can lose their low bits: 9007199254740993 becomes 9007199254740992.
    if (const long long* i = std::get_if<long long>(&fPayload)) {
        *out = static_cast<double>(*i);
        return true;
    }
    // Unlike the other two conversions, this one makes no attempt at a whole number first, which
    // would cut off the fraction.
    if (const ZKString* text = GetasZKString()) {
        double real;
        if (!strGetasFloat64(text->c_str(), &real, 0.0)) return false;
        *out = real;
        return true;
    }
    return false;
}

bool ZKValue::GetasZKString(ZKString* out) const {
    const ZKString* held = GetasZKString();
    if (held == nullptr) return false;
    if (held != out) *out = *held;
    return true;
}

bool ZKValue::GetasZKValueArray(ZKValueArray* out) const {
    const ZKValueArray* held = GetasZKValueArray();
    if (held == nullptr) return false;
    if (held != out) {
        // out may lie inside the array; the copy is made before it changes.
        ZKValueArray copy(*held);
        *out = std::move(copy);
    }
    return true;
}

bool ZKValue::GetasZKDictionary(ZKDictionary* out) const {
    const ZKDictionary* held = GetasZKDictionary();
    if (held == nullptr) return false;
    if (held != out) out->Assign(*held);
    return true;
}

bool ZKValue::GetasBinary(ZKMemoryBlock* out) const {
    const ZKMemoryBlock* held = GetasBinary();
    if (held == nullptr) return false;
    out->Assign(*held);
    return true;
}

// Null doubles as the type test; callers here check the pointer instead of comparing Type().
const ZKString* ZKValue::GetasZKString() const {
    return LowObject<ZKString>(fPayload);
}

const ZKValueArray* ZKValue::GetasZKValueArray() const {
    return LowObject<ZKValueArray>(fPayload);
}

const ZKDictionary* ZKValue::GetasZKDictionary() const {
    return LowObject<ZKDictionary>(fPayload);
}

const ZKMemoryBlock* ZKValue::GetasBinary() const {
    return LowObject<ZKMemoryBlock>(fPayload);
}

// Gives write access to the dictionary in place, without replacing the payload. LowObject cannot
// serve here, as it returns a pointer to const.
ZKDictionary* ZKValue::LowMutableDictionary() {
    auto* held = std::get_if<std::unique_ptr<ZKDictionary>>(&fPayload);
    return held != nullptr ? held->get() : nullptr;
}

int ZKValue::LowReadContainer(const ZKFile& file, uint32_t signature, unsigned int depth,
                              const std::function<int()>& readItem) {
    // Checked before anything is read, so recursion ends even if the data nests on. A container at
    // depth 256 is still accepted, one at 257 is not.
    if (depth > kZKValueMaxDepth) {
        unsigned long long position = 0;
        file.GetPos(&position);
        return ZKLogError(kZKErrFileRead,
                          "In file \"%s\" at pos %llu, values nested deeper than %u levels",
                          file.GetFilePath().c_str(), position, kZKValueMaxDepth);
    }
    ZKFileChunk chunk;
    // The expected signature goes in before the call, as that is what the header is checked
    // against. The file must stand at the beginning of the chunk.
    chunk.signature = signature;
    int status = ZKFileCheckChunkHeader(file, &chunk);
    uint32_t count = 0;
    if (status == kZKNoErr) status = ZKFileReadUInt32(file, &count);
    // After a failed header or count the loop does not start, and a failing item ends it at once
    // with that item's status.
    for (uint32_t i = 0; status == kZKNoErr && i < count; ++i) status = readItem();
    return status;
}

int ZKValue::LowWriteContainer(ZKFile& file, uint32_t signature, uint32_t count,
                               const std::function<int()>& writeItems) {
    ZKFileChunk chunk;
    chunk.signature = signature;
    // The same chunk object serves the header and the completion, which runs just when the count
    // and the items have been written.
    int status = ZKFileWriteChunkHeader(file, chunk);
    if (status == kZKNoErr) status = ZKFileWriteUInt32(file, count);
    if (status == kZKNoErr) status = writeItems();
    return status == kZKNoErr ? ZKFileWriteChunkComplete(file, chunk) : status;
}

int ZKValue::ReadFromFile(const ZKFile& file) {
    // Depth 0: no container holds this value. An array directly in it is read at depth 1, and an
    // array in that one at depth 2.
    return ReadFromFileAtDepth(file, 0);
}

int ZKValue::ReadFromFileAtDepth(const ZKFile& file, unsigned int depth) {
    // Cleared before the header is read, so the early return below also leaves an empty value.
    Clear();
    ZKFileChunk chunk;
    int status = ZKFileReadChunkHeader(file, &chunk);
    if (status != kZKNoErr) return status;
    switch (chunk.signature) {
        case kZKValueTypeBool: {
            uint32_t b = 0;
            status = ZKFileReadUInt32(file, &b);
            // Any nonzero word reads as true, although WriteToFile writes 1 or 0.
            if (status == kZKNoErr) SetasBool(b != 0);
            break;
        }
        case kZKValueTypeInteger: {
            // int64_t and long long may be distinct types of the same width, so the read goes
            // through a local instead of a long long.
            int64_t integer = 0;
            status = ZKFileReadSInt64(file, &integer);
            if (status == kZKNoErr) SetasInteger(integer);
            break;
        }
        case kZKValueTypeFloat: {
            double real = 0.0;
            status = ZKFileReadFloat64(file, &real);
            if (status == kZKNoErr) SetasFloat(real);
            break;
        }
        case kZKValueTypeString: {
            // The chunk's size field is the string form's own length field.
            ZKString text;
            // The header read has consumed signature and size, 8 bytes. For a chunk at offset 100
            // the position is 108, and going back 4 puts it at 104, where the text's length
            // starts.
            status = ZKFileSkipBack(file, 4);
            if (status == kZKNoErr) status = text.ReadFromFile(file);
            if (status == kZKNoErr) SetasZKString(std::move(text));
            break;
        }
        case kZKValueTypeArray: {
            ZKValueArray array;
            // The array reader checks the chunk header itself, so the file returns to the start of
            // the chunk first.
            status = ZKFileGotoChunkBegin(file, chunk);
            if (status == kZKNoErr) status = array.ReadFromFileAtDepth(file, depth + 1);
            if (status == kZKNoErr) SetasZKValueArray(std::move(array));
            break;
        }
        case kZKValueTypeDictionary: {
            ZKDictionary dictionary;
            status = ZKFileGotoChunkBegin(file, chunk);
            if (status == kZKNoErr) status = dictionary.ReadFromFileAtDepth(file, depth + 1);
            if (status == kZKNoErr) SetasZKDictionary(std::move(dictionary));
            break;
        }
        case kZKValueTypeBinary: {
            ZKMemoryBlock block;
            // Also read from its own header, but without a depth, since a byte block holds no
            // values.
            status = ZKFileGotoChunkBegin(file, chunk);
            if (status == kZKNoErr) status = block.ReadFromFile(file);
            if (status == kZKNoErr) SetasBinary(std::move(block));
            break;
        }
        default:
            // A type this reader does not know (or the empty value) is skipped.
            status = ZKFileGotoChunkEnd(file, chunk);
            break;
    }
    // Each case stores its payload after a complete read, so a failure finds the value still
    // empty; this line keeps that promise if a case changes.
    if (status != kZKNoErr) Clear();
    return status;
}

int ZKValue::WriteToFile(ZKFile& file) const {
    const ZKValueType type = Type();
    switch (type) {
        case kZKValueTypeBool: {
            int status = ZKFileWriteSignat32(file, type);
            // The scalar cases write the chunk header by hand because their payload sizes are
            // fixed: 4 bytes here, 8 for integers and reals.
            if (status == kZKNoErr) status = ZKFileWriteUInt32(file, 4);
            if (status == kZKNoErr) status = ZKFileWriteUInt32(file, std::get<bool>(fPayload));
            return status;
        }
        case kZKValueTypeInteger: {
            int status = ZKFileWriteSignat32(file, type);
            if (status == kZKNoErr) status = ZKFileWriteUInt32(file, 8);
            if (status == kZKNoErr) status = ZKFileWriteSInt64(file, std::get<long long>(fPayload));
            return status;
        }
        case kZKValueTypeFloat: {
            int status = ZKFileWriteSignat32(file, type);
            if (status == kZKNoErr) status = ZKFileWriteUInt32(file, 8);
            if (status == kZKNoErr) status = ZKFileWriteFloat64(file, std::get<double>(fPayload));
            return status;
        }
        case kZKValueTypeString: {
            const int status = ZKFileWriteSignat32(file, type);
            // No size is written here: the string form begins with its own length, which takes the
            // place of the chunk's size field. The string case of the reader depends on this.
            return status == kZKNoErr ? GetasZKString()->WriteToFile(file) : status;
        }
        case kZKValueTypeArray:
            // Containers and byte blocks write signature and size themselves, so nothing may be
            // written ahead of them.
            return GetasZKValueArray()->WriteToFile(file);
        case kZKValueTypeDictionary:
            return GetasZKDictionary()->WriteToFile(file);
        case kZKValueTypeBinary:
            return GetasBinary()->WriteToFile(file);
        default: {
            // An empty value still takes up a chunk, signature 0 and size 0. An array of two
            // items, one of them empty, thus writes count 2 followed by two chunks.
            const int status = ZKFileWriteSignat32(file, kZKValueTypeNull);
            return status == kZKNoErr ? ZKFileWriteUInt32(file, 0) : status;
        }
    }
}
