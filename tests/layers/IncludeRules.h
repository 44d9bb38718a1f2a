#pragma once

#include <filesystem>
#include <string>
#include <vector>

// The include rule of the sources: a table of layers, lowest first, says which folder may include
// which. A file may include files of its own layer and of every layer below; an "allow" row lets
// one folder or file include a higher one, with its reason; a "platform" row names the only
// folders that may include a platform library's headers. See cmake/layers.txt for the table.

// One include that breaks the table, or one fault of the table itself (line of the table, empty
// file).
struct IncludeRuleViolation {
    std::string file;  // relative to the source root, or the table's name
    int line = 0;
    std::string message;
};

// Reads the table at tablePath and checks every #include of every C and C++ source file under the
// folders that its layer rows name, below root; a <...> include whose name is a file below root
// is checked as a quoted one, since root is on the include path. The violations come in file order,
// then line order; none when the sources follow the table. A table that cannot be read or that has
// a malformed row gives that row's fault and checks nothing.
std::vector<IncludeRuleViolation> CheckIncludeRules(const std::filesystem::path& root,
                                                    const std::filesystem::path& tablePath);

// "file:line: message".
std::string FormatIncludeRuleViolation(const IncludeRuleViolation& v);

// "file:line" of each violation: where, without depending on the wording.
std::vector<std::string> ViolationPlaces(const std::vector<IncludeRuleViolation>& violations);

// One layer row of the table: its line and its folders, as written without a trailing "/".
struct LayerRow {
    int line = 0;
    std::vector<std::string> folders;
};

// The table's layer rows, lowest first. A table that cannot be read or that has a malformed row
// gives no rows, and its faults are appended to *faults when given.
std::vector<LayerRow> ReadLayerRows(const std::filesystem::path& tablePath,
                                    std::vector<IncludeRuleViolation>* faults);

// The index in layers of the row whose folder holds path (a relative path, "/"-separated) most
// closely, a folder holding itself and what lies below it in whole components; -1 when no row
// does. *folder gets that row's folder when given.
int LayerOfPath(const std::vector<LayerRow>& layers, const std::string& path, std::string* folder);
