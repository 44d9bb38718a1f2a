#pragma once

#include <initializer_list>
#include <utility>
#include <vector>

#include "kernel/containers/ZTObjectArray.h"

class ZKFile;
class ZKNode;
class ZKObject;
class ZKTree;

// The trees that the tree's benchmarks work on, filled with the folders and items of the tree's
// tests (tests/tree/TreeTestClasses.h).

// The shapes of the trees.
inline constexpr int kBenchTreeFolders = 0;  // folders of 100 items under the root
inline constexpr int kBenchTreeFlat = 1;     // every item a child of one folder

// Prints "<program>: what" and aborts.
[[noreturn]] void BenchFail(const char* what);
// A new node of the tree owning the object, the target's last child; aborts when the object is
// null or the tree refuses it.
ZKNode* BenchAddNode(ZKTree& tree, ZKNode* target, ZKObject* object);
// n new test vector symbols, each at a place of its own (a grid of 100 columns, sizes varying),
// owned by no node yet.
ZTObjectArray<ZKObject> BenchSpreadSymbols(int n);
// A class beyond the tree's own: its entry procedure and the name it registers under.
using BenchClassEntry = std::pair<int (*)(void* record), const char*>;
// Registers the built-in classes with the test folders and items, and the extra classes, once per
// process: a later call asking for extra classes aborts, since registration is closed by then.
void BenchRegisterTreeClasses(std::initializer_list<BenchClassEntry> extra = {});
// The "ARND" chunk of a tree of n objects in the shape: a root folder, then folders of 100 items
// under it, or one folder holding every item. Made once per size and shape.
const std::vector<unsigned char>& BenchTreeBytes(int n, int shape);
// The tree of n objects in the shape, loaded once and kept for the whole run.
ZKTree& BenchLoadedTree(int n, int shape);
// Loads the empty tree from the file, or from a memory stream of the bytes.
void BenchLoadTree(ZKTree& tree, const ZKFile& file);
void BenchLoadTree(ZKTree& tree, const std::vector<unsigned char>& bytes);
