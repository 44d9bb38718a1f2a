#pragma once

#include "kernel/containers/ZTArray.h"
#include "kernel/files/ZKFilePath.h"

// An ordered array of paths, with the two sorts the folder lists need.
class ZKFilePathArray : public ZTArray<ZKFilePath> {
public:
    using ZTArray<ZKFilePath>::ZTArray;

    // Ascending byte order of the whole texts; the order of equal texts is not defined.
    void SortByFilePath();
    // Ascending byte order of the file names; the order of equal names is not defined.
    void SortByFileName();
};

// The shared empty path array, returned by reference where a lookup finds nothing.
extern const ZKFilePathArray kZKNullFilePathArray;
