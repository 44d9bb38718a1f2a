/*
 * Compares the layout table of a Markdown document with the layer table, in both directions. The
 * layer rows are read first, then the document's rows, and a fault in either reading ends the
 * check with that fault alone. One pass over the document's rows tests that the folders exist and
 * stand in layer order, and collects their names; a second pass over the layer rows looks for
 * folders missing from those names.
 */
#include "LayoutTable.h"

#include <algorithm>
#include <fstream>

namespace fs = std::filesystem;

namespace {

struct LayoutRow {
    int line = 0;
    std::vector<std::string> folders;
};

// The first cell of a Markdown table row: the text between the leading "|" and the next one.
std::string FirstCell(const std::string& row) {
    const size_t start = row.find('|');
    if (start == std::string::npos) return {};
    const size_t end = row.find('|', start + 1);
    // A row without a second "|" gives all the text after the first one.
    return row.substr(start + 1, end == std::string::npos ? std::string::npos : end - start - 1);
}

// The code spans of the cell that end in "/", without that slash.
std::vector<std::string> FoldersOfCell(const std::string& cell) {
    std::vector<std::string> folders;
    size_t open = cell.find('`');
    while (open != std::string::npos) {
        const size_t close = cell.find('`', open + 1);
        if (close == std::string::npos) break;
        std::string span = cell.substr(open + 1, close - open - 1);
        // The length test keeps a lone "/" from counting as a folder.
        if (span.size() > 1 && span.back() == '/') {
            while (span.size() > 1 && span.back() == '/') span.pop_back();
            folders.push_back(span);
        }
        // Goes on behind the closing backtick, which would otherwise be taken for the opening of
        // the next span.
        open = cell.find('`', close + 1);
    }
    return folders;
}

// Reads the rows of the layout table below the heading; false, with the fault in *faults, when
// the document cannot be read or holds no such table.
bool ReadLayoutRows(const fs::path& documentPath, const std::string& heading,
                    std::vector<LayoutRow>* rows, std::vector<IncludeRuleViolation>* faults) {
    const std::string name = documentPath.filename().string();
    std::ifstream in(documentPath);
    if (!in) {
        faults->push_back({name, 0, "cannot read the document"});
        return false;
    }
    int lineNumber = 0;
    int headingLine = 0;
    bool inTable = false;
    for (std::string line; std::getline(in, line);) {
        ++lineNumber;
        // getline leaves the "\r" of a CRLF line, and with it the heading would not compare equal.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (headingLine == 0) {
            if (line == heading) headingLine = lineNumber;
            continue;
        }
        // True only for a "|" in the first column; an indented row ends the table.
        const bool tableLine = line.rfind('|', 0) == 0;
        if (!inTable) {
            inTable = tableLine;
            if (!inTable) continue;
        } else if (!tableLine) {
            break;
        }
        // The header and the "|---|" line are kept too, with no folders, so an empty list of rows
        // means that no table line was found at all.
        rows->push_back({lineNumber, FoldersOfCell(FirstCell(line))});
    }
    if (headingLine == 0) {
        faults->push_back({name, 0, "has no line \"" + heading + "\""});
        return false;
    }
    if (rows->empty()) {
        faults->push_back({name, headingLine, "has no table after \"" + heading + "\""});
        return false;
    }
    return true;
}

}  // namespace

std::vector<IncludeRuleViolation> CheckLayoutTable(const fs::path& root, const fs::path& tablePath,
                                                   const fs::path& documentPath,
                                                   const std::string& heading) {
    std::vector<IncludeRuleViolation> out;
    const std::vector<LayerRow> layers = ReadLayerRows(tablePath, &out);
    if (!out.empty()) return out;
    std::vector<LayoutRow> rows;
    if (!ReadLayoutRows(documentPath, heading, &rows, &out)) return out;

    const std::string document = documentPath.filename().string();
    std::vector<std::string> named;
    // Layers are indices from 0, so -1 lets the first folder stand in any layer.
    int highest = -1;
    std::string highestFolder;
    for (const LayoutRow& row : rows) {
        for (const std::string& folder : row.folders) {
            // Noted before the folder is looked up, so that one gone from disk is not also
            // reported as lacking a row.
            named.push_back(folder);
            std::error_code ec;
            if (!fs::is_directory(root / folder, ec)) {
                out.push_back({document, row.line, "names `" + folder + "/`, which is no folder"});
                continue;
            }
            const int layer = LayerOfPath(layers, folder, nullptr);
            if (layer < 0) continue;
            // Equal layers pass. With draw/low (index 1) seen, base/geometry (index 0) is reported
            // as layer 1 after layer 2. The highest layer stays as it was, so one misplaced row
            // does not make the rows after it wrong.
            if (layer < highest) {
                out.push_back({document, row.line,
                               "lists `" + folder + "/` (layer " + std::to_string(layer + 1) +
                                   ") after `" + highestFolder + "/` (layer " +
                                   std::to_string(highest + 1) + "): the rows go lowest first"});
            } else {
                highest = layer;
                highestFolder = folder;
            }
        }
    }
    const std::string table = tablePath.filename().string();
    for (const LayerRow& layer : layers) {
        for (const std::string& folder : layer.folders) {
            // Whole names are compared: `base/text/` does not stand for base. Each missing folder
            // gives its own violation, so a layer row may be named more than once.
            if (std::find(named.begin(), named.end(), folder) == named.end()) {
                out.push_back({table, layer.line,
                               "`" + folder + "/` has no row in the layout table of " + document});
            }
        }
    }
    return out;
}
