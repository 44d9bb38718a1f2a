#pragma once

class ZKTree;

// What the fuzz targets that load or edit whole trees share.
//
// The class system of RegisterTreeTestClasses, then the engine's document types and a test type
// (3) whose root accepts the test folders and items. Once per process.
void RegisterTreeTestDocuments();
// Names and draws every symbol of the tree into a small picture, as a view of the document would.
void DrawSymbols(const ZKTree& tree);
