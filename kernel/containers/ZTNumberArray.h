#pragma once

#include "kernel/containers/ZTArray.h"

// An array of plain items T made of numbers of type N, which the file layer reads and writes
// number by number in the file's byte order. B (0 or 32) names the items' number width for the
// readers that care and changes no operation.
template <class T, class N = T, int B = 0>
class ZTNumberArray : public ZTArray<T> {
public:
    using ZTArray<T>::ZTArray;
    using NumberType = N;
    static constexpr int kNumberBits = B;

    // Number of N in one item.
    static constexpr unsigned int kNumbersPerItem = sizeof(T) / sizeof(N);
    static_assert(sizeof(T) % sizeof(N) == 0, "an item is made of whole numbers");

    // Takes the values up to, not including, the first one equal to 0.0 (a NaN is not equal to
    // it); null empties the array.
    void AssignWithRawValues(const double* values) requires std::is_same_v<T, double> {
        this->clear();
        if (values == nullptr) return;
        for (; !(*values == 0.0); ++values) this->push_back(*values);
    }
};
