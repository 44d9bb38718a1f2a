/*
 * Checks the #include lines of a source tree against a table of layers. The table is read first,
 * and a fault in it ends the run. Otherwise the source files below the named top folders are
 * collected and sorted, and each file with a layer is read line by line. An include may point to
 * the same layer or a lower one; a higher one needs an allow row, and system headers are held to
 * the platform rows instead. Files and included names get their layer from the same longest-folder
 * match.
 */
#include "IncludeRules.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Lets files within from include names within to; each may be a folder or a single file. The
// reason is demanded while reading the row but is not kept.
struct AllowRow {
    std::string from;
    std::string to;
};

// Folders are matched by whole path components, header prefixes as plain text: the prefix "X11"
// covers "X11/Xlib.h" and would cover "X11extra.h" too.
struct PlatformRow {
    std::vector<std::string> folders;
    std::vector<std::string> headerPrefixes;
};

struct LayerTable {
    std::vector<LayerRow> layers;  // lowest first
    std::vector<AllowRow> allows;
    std::vector<PlatformRow> platforms;
};

// Whether path is prefix or lies inside it, counted in whole path components.
bool PathWithin(const std::string& path, const std::string& prefix) {
    if (path.size() < prefix.size() || path.compare(0, prefix.size(), prefix) != 0) return false;
    // A plain prefix test is not enough: "kernel2/a.h" starts with "kernel", but the next
    // character is '2' and not '/', so it lies outside.
    return path.size() == prefix.size() || path[prefix.size()] == '/';
}

bool WithinAny(const std::string& path, const std::vector<std::string>& prefixes) {
    return std::any_of(prefixes.begin(), prefixes.end(),
                       [&](const std::string& p) { return PathWithin(path, p); });
}

std::string Trim(const std::string& s) {
    // The carriage return is in the set so that a table with CRLF line ends reads the same.
    size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return {};
    size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

std::vector<std::string> Words(const std::string& s) {
    std::vector<std::string> words;
    std::istringstream in(s);
    // Trailing slashes are dropped so that "gui/" and "gui" are the same folder for PathWithin,
    // which expects none. This applies to header prefixes too; a lone "/" is kept.
    for (std::string w; in >> w;) {
        while (w.size() > 1 && w.back() == '/') w.pop_back();
        words.push_back(w);
    }
    return words;
}

// Fills table from the file; a fault of the file goes to faults and leaves the table unusable.
void ReadTable(const fs::path& tablePath, LayerTable& table,
               std::vector<IncludeRuleViolation>& faults) {
    const std::string name = tablePath.filename().string();
    std::ifstream in(tablePath);
    if (!in) {
        faults.push_back({name, 0, "cannot read the layer table"});
        return;
    }
    int lineNumber = 0;
    for (std::string line; std::getline(in, line);) {
        ++lineNumber;
        std::string reason;
        // The comment is cut off before the line is split, but its text is kept because an allow
        // row has to give its reason there. A # anywhere starts it, so no name in the table can
        // contain one.
        if (size_t hash = line.find('#'); hash != std::string::npos) {
            reason = Trim(line.substr(hash + 1));
            line.erase(hash);
        }
        std::vector<std::string> words = Words(line);
        if (words.empty()) continue;
        const std::string keyword = words.front();
        words.erase(words.begin());
        if (keyword == "layer" && !words.empty()) {
            // The order of the rows becomes the rank: the index in this list is the layer number,
            // so moving a row in the table changes what may include what.
            table.layers.push_back({lineNumber, words});
        } else if (keyword == "allow" && words.size() == 2) {
            if (reason.empty()) {
                faults.push_back({name, lineNumber, "an allow row needs its reason after #"});
            } else {
                table.allows.push_back({words[0], words[1]});
            }
        } else if (keyword == "platform") {
            // The colon must stand as a word of its own. In "platform gui: X11" it sticks to the
            // folder, so no header list is found and the row is reported as a fault.
            auto colon = std::find(words.begin(), words.end(), ":");
            PlatformRow row{{words.begin(), colon}, {}};
            if (colon != words.end()) row.headerPrefixes.assign(colon + 1, words.end());
            if (row.folders.empty() || row.headerPrefixes.empty()) {
                faults.push_back({name, lineNumber, "a platform row reads FOLDER... : HEADER..."});
            } else {
                table.platforms.push_back(std::move(row));
            }
        } else {
            faults.push_back(
                {name, lineNumber, "unknown or incomplete row \"" + Trim(line) + "\""});
        }
    }
    // Reported only when nothing else is wrong, so that a table whose layer row was malformed does
    // not get a second fault for the same cause.
    if (table.layers.empty() && faults.empty()) {
        faults.push_back({name, 0, "the table has no layer row"});
    }
}

int LayerOf(const LayerTable& table, const std::string& path, std::string* folder) {
    return LayerOfPath(table.layers, path, folder);
}

bool IsSourceFile(const fs::path& p) {
    static const char* const kExtensions[] = {".h", ".hpp", ".inl", ".c", ".cc", ".cpp"};
    // The comparison is exact, including case, so a file ending in ".CPP" or ".cxx" is not
    // scanned.
    const std::string ext = p.extension().string();
    return std::any_of(std::begin(kExtensions), std::end(kExtensions),
                       [&](const char* e) { return ext == e; });
}

// The included name and whether it was quoted, when line is an #include with a literal name.
bool ParseInclude(const std::string& line, std::string& name, bool& quoted) {
    size_t i = line.find_first_not_of(" \t");
    if (i == std::string::npos || line[i] != '#') return false;
    // Blanks may stand before and after the #, as the preprocessor allows.
    i = line.find_first_not_of(" \t", i + 1);
    if (i == std::string::npos || line.compare(i, 7, "include") != 0) return false;
    i = line.find_first_not_of(" \t", i + 7);
    // Also turns away "#include_next" and an include through a macro, where the next character is
    // neither a quote nor an angle bracket.
    if (i == std::string::npos || (line[i] != '"' && line[i] != '<')) return false;
    quoted = line[i] == '"';
    size_t end = line.find(quoted ? '"' : '>', i + 1);
    if (end == std::string::npos) return false;
    name = line.substr(i + 1, end - i - 1);
    return true;
}

// Whether name, as written in an #include, is a file below root.
bool IsTreeFile(const fs::path& root, const std::string& name) {
    // Normalising works on the text alone: "a/../b.h" becomes "b.h", while "../b.h" keeps its
    // leading ".." and is refused below as leaving the root.
    const fs::path relative = fs::path(name).lexically_normal();
    if (relative.empty() || relative.is_absolute() || *relative.begin() == "..") return false;
    // With an error code the query does not throw; a path that cannot be examined counts as not
    // being in the tree.
    std::error_code ec;
    return fs::is_regular_file(root / relative, ec);
}

void CheckFile(const LayerTable& table, const fs::path& root, const std::string& file,
               std::vector<IncludeRuleViolation>& out) {
    std::string sourceFolder;
    // The caller passes only files that have a layer, so this is never -1 and the messages below
    // can name the folder.
    const int sourceLayer = LayerOf(table, file, &sourceFolder);
    std::ifstream in(root / file);
    int lineNumber = 0;
    // Conditions are not evaluated, so an include under an #if is checked whatever platform the
    // check runs on.
    for (std::string line; std::getline(in, line);) {
        ++lineNumber;
        std::string name;
        bool quoted = false;
        if (!ParseInclude(line, name, quoted)) continue;
        // The source root is on every target's include path, so a <...> name that is a file of
        // the tree reaches that file as a quoted one would, and is held to the same rule.
        if (!quoted && !IsTreeFile(root, name)) {
            // A header from outside the tree has no layer and is judged by the platform rows
            // alone. Each row is applied on its own, so a header that matches two rows must
            // satisfy both and can give two violations.
            for (const PlatformRow& row : table.platforms) {
                bool names = std::any_of(
                    row.headerPrefixes.begin(), row.headerPrefixes.end(),
                    [&](const std::string& h) { return name.compare(0, h.size(), h) == 0; });
                if (names && !WithinAny(file, row.folders)) {
                    std::string where;
                    for (const std::string& f : row.folders)
                        where += (where.empty() ? "" : ", ") + f;
                    out.push_back(
                        {file, lineNumber,
                         "includes <" + name + ">, which only " + where + " may include"});
                }
            }
            continue;
        }
        // A quoted name without a folder is a neighbour in the includer's own folder.
        if (quoted && name.find('/') == std::string::npos) continue;
        const std::string shown = quoted ? "\"" + name + "\"" : "<" + name + ">";
        std::string targetFolder;
        // The name is looked up as written, as a path from the root. One that climbs with "../"
        // matches no ordinary folder row and is reported as having no layer.
        const int targetLayer = LayerOf(table, name, &targetFolder);
        if (targetLayer < 0) {
            out.push_back(
                {file, lineNumber, "includes " + shown + ", whose folder has no layer row"});
            continue;
        }
        if (targetLayer <= sourceLayer) continue;
        // Reached only for an include of a higher layer. Both ends must fit the same row; two rows
        // that each fit one end do not add up to a permission.
        bool allowed = std::any_of(
            table.allows.begin(), table.allows.end(),
            [&](const AllowRow& a) { return PathWithin(file, a.from) && PathWithin(name, a.to); });
        if (!allowed) {
            // Indexes count from 0 and the message from 1: a file of index 0 that includes index 2
            // is told that layer 1 stands below layer 3.
            out.push_back({file, lineNumber,
                           "includes " + shown + ": " + sourceFolder + " (layer " +
                               std::to_string(sourceLayer + 1) + ") stands below " + targetFolder +
                               " (layer " + std::to_string(targetLayer + 1) + ")"});
        }
    }
}

}  // namespace

std::vector<IncludeRuleViolation> CheckIncludeRules(const fs::path& root,
                                                    const fs::path& tablePath) {
    LayerTable table;
    std::vector<IncludeRuleViolation> out;
    ReadTable(tablePath, table, out);
    // Going on with a row missing would report includes that the full table permits.
    if (!out.empty()) return out;

    // Every folder at the top that a layer row names is scanned whole, so that a new folder
    // beneath it without a row of its own is caught, not skipped.
    std::vector<std::string> tops;
    for (const LayerRow& layer : table.layers) {
        for (const std::string& f : layer.folders) {
            // "kernel/text" gives "kernel"; a folder without a slash is taken whole, since find
            // then returns npos.
            std::string top = f.substr(0, f.find('/'));
            // Several rows can share a top folder, and scanning it twice would double its
            // violations.
            if (std::find(tops.begin(), tops.end(), top) == tops.end()) tops.push_back(top);
        }
    }
    std::vector<std::string> files;
    for (const std::string& top : tops) {
        std::error_code ec;
        // A folder that is named in the table but absent from the tree is passed over without a
        // violation.
        if (!fs::is_directory(root / top, ec)) continue;
        // Errors go to ec instead of being thrown. A failed start or step ends the walk of this
        // top folder, and the files found so far are kept.
        for (auto it = fs::recursive_directory_iterator(root / top, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            if (it->is_regular_file(ec) && IsSourceFile(it->path())) {
                // The generic form has "/" as separator on every platform, which the folder
                // matching depends on.
                files.push_back(fs::relative(it->path(), root).generic_string());
            }
        }
    }
    // The order of a directory walk is unspecified; sorting makes the report the same on each run.
    std::sort(files.begin(), files.end());
    for (const std::string& file : files) {
        if (LayerOf(table, file, nullptr) < 0) {
            out.push_back({file, 0, "its folder has no layer row"});
            continue;
        }
        CheckFile(table, root, file, out);
    }
    return out;
}

std::vector<LayerRow> ReadLayerRows(const fs::path& tablePath,
                                    std::vector<IncludeRuleViolation>* faults) {
    LayerTable table;
    // A list of its own, because *faults may already hold entries from the caller that say nothing
    // about this table.
    std::vector<IncludeRuleViolation> found;
    ReadTable(tablePath, table, found);
    if (faults != nullptr) faults->insert(faults->end(), found.begin(), found.end());
    if (!found.empty()) return {};
    return table.layers;
}

int LayerOfPath(const std::vector<LayerRow>& layers, const std::string& path, std::string* folder) {
    int layer = -1;
    size_t best = 0;
    for (size_t i = 0; i < layers.size(); ++i) {
        for (const std::string& f : layers[i].folders) {
            // Every match is a prefix of the same path, so the longer one is the closer one: for
            // "kernel/text/a.h" the row with "kernel/text" (11 characters) beats "kernel" (6),
            // whichever comes first. Matches of equal length are the same folder named twice, and
            // the later row wins. Without a match *folder is left untouched.
            if (PathWithin(path, f) && f.size() >= best) {
                best = f.size();
                layer = static_cast<int>(i);
                if (folder) *folder = f;
            }
        }
    }
    return layer;
}

std::string FormatIncludeRuleViolation(const IncludeRuleViolation& v) {
    return v.file + ":" + std::to_string(v.line) + ": " + v.message;
}

std::vector<std::string> ViolationPlaces(const std::vector<IncludeRuleViolation>& violations) {
    std::vector<std::string> places;
    // Order and repeats are kept, so two violations on one line give the same place twice.
    for (const auto& v : violations) places.push_back(v.file + ":" + std::to_string(v.line));
    return places;
}
