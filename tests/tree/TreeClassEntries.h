#pragma once

#include <vector>

#include "tests/objects/ClassSystemEnvironment.h"

// The classes a tree test program registers: the objects' test point and symbol, and the tree's
// folders, items and vector symbol, each as a plug-in class.
std::vector<TestClassEntry> TreeTestClassEntries();
