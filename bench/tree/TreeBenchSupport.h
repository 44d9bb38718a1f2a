#pragma once

#include <vector>

#include "kernel/files/ZKFile.h"

class ZKTree;

// What the tree benchmarks share: the class system with the test folders and items, and the
// "ARND" bytes of trees of those.

using Bytes = std::vector<unsigned char>;

// Items per folder below the root.
inline constexpr int kItemsPerFolder = 100;

// The shapes of the trees.
inline constexpr int kShapeFolders = 0;
inline constexpr int kShapeFlat = 1;

// Reports the failure and stops the program.
[[noreturn]] void Fail(const char* what);
// The class system with the test folders and items, once.
void RegisterOnce();
// The bytes a memory stream holds.
Bytes StreamBytes(const ZKFile& file);
// The chunk of a tree of n objects: a root folder, then folders of 100 items under it, or one
// folder holding every item. Made once per size and shape.
const Bytes& TreeBytes(int n, int shape);
// Loads the tree from the file, or from a memory stream of the bytes.
void LoadInto(ZKTree& tree, const ZKFile& file);
void LoadBytes(ZKTree& tree, const Bytes& bytes);
