#pragma once

#include "kernel/containers/ZTArray.h"

// An array of pointers to objects of T. It does not own the objects.
template <class T>
class ZTObjectArray : public ZTArray<T*> {
public:
    using ZTArray<T*>::ZTArray;
};
