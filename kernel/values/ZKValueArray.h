#pragma once

#include "kernel/containers/ZTArray.h"
#include "kernel/values/ZKValue.h"

class ZKFile;

// The ordered list of values that an array value holds: a ZTArray of ZKValue in insertion order,
// owning its elements (copies are deep). Users use the vector operations for everything else.
class ZKValueArray : public ZTArray<ZKValue> {
public:
    using ZTArray<ZKValue>::ZTArray;

    // Does nothing; kept for the callers that trace values while debugging.
    void DebugPrint(unsigned int) const {}

    // Binary form: an 'arry' chunk holding a 32-bit element count N (file's byte order), then the
    // N value chunks in order. Writing returns the first failing step's status. Reading clears
    // the array, requires the 'arry' signature (−880 otherwise), then reads the N values; on
    // failure the array is empty and the status is the file layer's, already logged. No room is
    // reserved from the count read. Containers nested deeper than kZKValueMaxDepth give −890.
    int ReadFromFile(const ZKFile& file);
    int WriteToFile(ZKFile& file) const;

private:
    friend class ZKValue;

    // depth: the number of arrays and dictionaries that hold this array, itself included.
    int ReadFromFileAtDepth(const ZKFile& file, unsigned int depth);
};

// The shared empty array, returned by reference where a lookup finds nothing. Never modified.
extern const ZKValueArray kZKNullValueArray;
