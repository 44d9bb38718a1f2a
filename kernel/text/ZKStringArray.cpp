/*
 * Fills string arrays from C string lists and applies the string operations item by item.
 */
#include "kernel/text/ZKStringArray.h"

const ZKStringArray kZKNullStringArray;

void ZKStringArray::AssignWithCStrings(const char* const* list) {
    // The old items are destroyed before the list is read, so its entries must not point into this
    // array's strings.
    clear();
    if (list == nullptr) return;
    for (; *list != nullptr; ++list) emplace_back(*list);
}

void ZKStringArray::AssignWithCStrings(const char* const* list, unsigned int count) {
    clear();
    if (list == nullptr) return;
    // Each entry up to count is read; a null one does not end the list.
    reserve(count);
    for (unsigned int i = 0; i < count; ++i) emplace_back(list[i]);
}

ZKString ZKStringArray::ConcatToString(ZKStringPiece separator) const {
    return ZKString::BuildFromArray(*this, separator);
}

void ZKStringArray::ToUpperCase() {
    for (ZKString& item : *this) item.ToUpperCase();
}

void ZKStringArray::ToLowerCase() {
    for (ZKString& item : *this) item.ToLowerCase();
}

void ZKStringArray::ToCapitalized() {
    for (ZKString& item : *this) item.ToCapitalized();
}
