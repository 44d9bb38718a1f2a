#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "IncludeRules.h"

// The layout table of the architecture document must stay with the layer table: a folder that
// gains a layer row and no line in the document, or a line that names a folder gone, would leave a
// contributor with a wrong map of the sources.
//
// The layout table is the first Markdown table after the line that reads heading exactly (such as
// "## Source layout"), up to its first line that does not start with "|". A row names the folders
// of the code spans in its first cell that end in "/" (`sound/readers/`); code spans elsewhere in
// the row, and spans without the slash (library names), name nothing.

// Checks the document's layout table against the layer table at tablePath:
// - every folder of a layer row is named by a row of the layout table (a row naming one of its
//   subfolders does not count); the violation names the layer table and the folder's row;
// - every folder that a row names is a folder below root;
// - the rows follow the layer table's order: a row whose folder stands in a lower layer than a
//   folder of an earlier row breaks it. Folders that no layer row holds (tests/, bench/ …) are
//   only held to exist.
// Violations of the layout table name the document's file name and the row's line. A layer table
// that cannot be read, or a document without the heading or without a table after it, gives
// that fault alone. None when the two agree.
std::vector<IncludeRuleViolation> CheckLayoutTable(const std::filesystem::path& root,
                                                   const std::filesystem::path& tablePath,
                                                   const std::filesystem::path& documentPath,
                                                   const std::string& heading);
