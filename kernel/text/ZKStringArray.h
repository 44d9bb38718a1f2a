#pragma once

#include "kernel/containers/ZTArray.h"
#include "kernel/text/ZKString.h"

// An ordered array of strings.
class ZKStringArray : public ZTArray<ZKString> {
public:
    using ZTArray<ZKString>::ZTArray;

    // The strings of a null-terminated list (a null list leaves the array empty).
    void AssignWithCStrings(const char* const* list);
    // The first count entries; a null entry gives an empty string.
    void AssignWithCStrings(const char* const* list, unsigned int count);
    // Joins the items; the separator goes before an item only when the text so far is not empty.
    ZKString ConcatToString(ZKStringPiece separator) const;

    void ToUpperCase();
    void ToLowerCase();
    void ToCapitalized();
};

// The shared empty string array, returned by reference where a lookup finds nothing. Never
// modified.
extern const ZKStringArray kZKNullStringArray;
