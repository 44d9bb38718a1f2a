/*
 * Finds the links and heading anchors of Markdown texts line by line, and checks that relative
 * links reach something below a root folder. FindMarkdownLinks and HeadingAnchors both go through
 * ForEachProseLine, so they agree on what is code. CheckDocLinks turns each link into a path
 * relative to the root, looks for it on disk and, for a Markdown file, compares the anchor with
 * that file's headings. Faults are collected, not thrown, so one bad link does not hide the next.
 */
#include "DocLinks.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// A tab ends the count, which is why ForEachProseLine tests for a leading tab itself.
size_t LeadingSpaces(const std::string& line) {
    size_t n = 0;
    while (n < line.size() && line[n] == ' ') ++n;
    return n;
}

bool IsBlank(const std::string& line) {
    return line.find_first_not_of(" \t\r") == std::string::npos;
}

// Walks the lines of a Markdown text outside its code blocks, handing each with its number to
// visit. A fence opens with three or more backticks or tildes (indented by at most three spaces)
// and closes with the same character, at least as many; an indented code block is a run of lines
// indented by four spaces or a tab that follows a blank line.
template <class Visit>
void ForEachProseLine(const std::string& text, Visit visit) {
    std::istringstream in(text);
    int number = 0;
    char fence = 0;
    size_t fenceLength = 0;
    // The start of the text counts as a blank line, so an indented first line is code.
    bool previousBlank = true;
    bool inIndentedCode = false;
    for (std::string line; std::getline(in, line);) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t indent = LeadingSpaces(line);
        if (indent <= 3 && indent < line.size() && (line[indent] == '`' || line[indent] == '~')) {
            const char c = line[indent];
            size_t run = 0;
            while (indent + run < line.size() && line[indent + run] == c) ++run;
            // What follows the opening run does not matter: "~~~~ text" opens a fence of length 4.
            if (fence == 0 && run >= 3) {
                fence = c;
                fenceLength = run;
                continue;
            }
            // A closing fence has nothing but blanks after it. Inside a fence opened by "~~~~", a
            // line of "```" or "~~~" falls through and is skipped as code.
            if (fence == c && run >= fenceLength && IsBlank(line.substr(indent + run))) {
                fence = 0;
                previousBlank = false;
                continue;
            }
        }
        if (fence != 0) continue;
        const bool blank = IsBlank(line);
        const bool indented = indent >= 4 || (!line.empty() && line[0] == '\t');
        // An indented line right after a paragraph line continues the paragraph and is visited.
        // After a blank line it starts a code block, and inIndentedCode then carries the block on
        // from one line to the next.
        if (indented && !blank && (previousBlank || inIndentedCode)) {
            inIndentedCode = true;
            previousBlank = false;
            continue;
        }
        if (!blank) inIndentedCode = false;
        previousBlank = blank;
        visit(number, line);
    }
}

// The line with its code spans (a run of backticks up to the next run of as many) blanked out.
std::string WithoutCodeSpans(const std::string& line) {
    std::string out = line;
    size_t i = 0;
    while ((i = out.find('`', i)) != std::string::npos) {
        size_t run = 0;
        while (i + run < out.size() && out[i + run] == '`') ++run;
        const std::string ticks(run, '`');
        size_t close = out.find(ticks, i + run);
        // A single backtick does not close on a pair: the search goes on behind both.
        while (close != std::string::npos && close + run < out.size() && out[close + run] == '`') {
            close = out.find(ticks, close + run + 1);
        }
        // A run without a partner is plain text. Stepping over it lets the loop end and keeps the
        // links that follow it.
        if (close == std::string::npos) {
            i += run;
            continue;
        }
        std::fill(out.begin() + static_cast<std::ptrdiff_t>(i),
                  out.begin() + static_cast<std::ptrdiff_t>(close + run), ' ');
        i = close + run;
    }
    return out;
}

// The brackets let a target hold spaces: "<b c.md>" gives "b c.md".
std::string WithoutAngleBrackets(const std::string& target) {
    if (target.size() >= 2 && target.front() == '<' && target.back() == '>') {
        return target.substr(1, target.size() - 2);
    }
    return target;
}

// The text with each %XX replaced by its byte.
std::string PercentDecoded(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // Both digits must exist and be hexadecimal, so stoi cannot throw; a stray "%" or a
        // cut-off "%2" is copied as it stands. In "a%20b" the digits "20" give byte 32, a space,
        // and i moves on to the "b".
        if (text[i] == '%' && i + 2 < text.size() &&
            std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// The colon must come before any character a scheme cannot hold: "mailto:x" has a scheme,
// "docs/a:b" has none because of the "/".
bool HasScheme(const std::string& target) {
    static const std::regex kScheme("^[A-Za-z][A-Za-z0-9+.-]*:");
    return std::regex_search(target, kScheme);
}

std::string Slug(const std::string& heading) {
    std::string slug;
    for (const char c : heading) {
        // isalnum and tolower are undefined for negative values, which a plain char may have for
        // non-ASCII bytes.
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x80 || std::isalnum(u) || c == '-' || c == '_') {
            slug += u < 0x80 ? static_cast<char>(std::tolower(u)) : c;
        } else if (c == ' ') {
            slug += '-';
        }
    }
    return slug;
}

// On failure *text is left untouched.
bool ReadText(const fs::path& path, std::string* text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream out;
    out << in.rdbuf();
    *text = out.str();
    return true;
}

}  // namespace

std::vector<DocLink> FindMarkdownLinks(const std::string& text) {
    // Group 1 is the target, in angle brackets or up to the first blank or ")"; an optional title
    // may follow. The "(" must stand right after the "]", so "[text] (b.md)" is no link.
    static const std::regex kInline(
        R"(!?\[[^\]]*\]\(\s*(<[^>]*>|[^)\s]+)(\s+("[^"]*"|'[^']*'|\([^)]*\)))?\s*\))");
    static const std::regex kReference(R"(^ {0,3}\[[^\]]+\]:\s*(\S+))");
    std::vector<DocLink> links;
    ForEachProseLine(text, [&](int number, const std::string& raw) {
        const std::string line = WithoutCodeSpans(raw);
        std::smatch m;
        if (std::regex_search(line, m, kReference)) {
            links.push_back({number, WithoutAngleBrackets(m[1].str())});
            // A line that is a reference definition gives this one link and is not searched for
            // inline ones.
            return;
        }
        for (auto it = std::sregex_iterator(line.begin(), line.end(), kInline);
             it != std::sregex_iterator(); ++it) {
            links.push_back({number, WithoutAngleBrackets((*it)[1].str())});
        }
    });
    return links;
}

std::vector<std::string> HeadingAnchors(const std::string& text) {
    // The lazy group leaves trailing blanks and a closing run of "#" outside the heading: "##
    // Notes ##" gives "Notes". The line is matched with its code spans in place, as their text is
    // part of the anchor.
    static const std::regex kHeading(R"(^ {0,3}#{1,6}[ \t]+(.*?)[ \t]*(#+[ \t]*)?$)");
    std::vector<std::string> anchors;
    std::map<std::string, int> seen;
    ForEachProseLine(text, [&](int, const std::string& line) {
        std::smatch m;
        if (!std::regex_match(line, m, kHeading)) return;
        const std::string slug = Slug(m[1].str());
        // The count before this heading: 0 for the first "Notes", giving "notes", then 1, giving
        // "notes-1".
        const int count = seen[slug]++;
        anchors.push_back(count == 0 ? slug : slug + "-" + std::to_string(count));
    });
    return anchors;
}

std::vector<DocLinkFault> CheckDocLinks(const fs::path& root,
                                        const std::vector<std::string>& documents) {
    const fs::path base = root.lexically_normal();
    std::vector<DocLinkFault> faults;
    std::map<std::string, std::vector<std::string>> anchorsByFile;
    // The anchors of the Markdown file at the path (relative to root), read once.
    const auto anchorsOf = [&](const std::string& relative) -> const std::vector<std::string>& {
        // Elements of a std::map do not move, so the reference returned stays valid when later
        // files are added. A file that cannot be read counts as having no anchors.
        auto found = anchorsByFile.find(relative);
        if (found == anchorsByFile.end()) {
            std::string text;
            ReadText(base / relative, &text);
            found = anchorsByFile.emplace(relative, HeadingAnchors(text)).first;
        }
        return found->second;
    };
    for (const std::string& document : documents) {
        std::string text;
        if (!ReadText(base / document, &text)) {
            faults.push_back({document, 0, "cannot read the document"});
            continue;
        }
        const fs::path folder = fs::path(document).parent_path();
        for (const DocLink& link : FindMarkdownLinks(text)) {
            if (HasScheme(link.target)) continue;
            const size_t hash = link.target.find('#');
            // Decoding comes after the split at "#", so a "%23" belongs to the path and starts no
            // anchor. The anchor itself is compared as written.
            const std::string path = PercentDecoded(link.target.substr(0, hash));
            const std::string anchor =
                hash == std::string::npos ? "" : link.target.substr(hash + 1);
            // From docs/a.md, "#part" stays in docs/a.md, "/src/x.cpp" becomes src/x.cpp, and
            // "../README.md" becomes docs/../README.md, which normalizes to README.md.
            fs::path reached = path.empty()          ? fs::path(document)
                               : path.front() == '/' ? fs::path(path.substr(1))
                                                     : folder / path;
            reached = reached.lexically_normal();
            const std::string shown = "the link \"" + link.target + "\"";
            // After normalizing, a ".." that climbs above the root can stand only at the front, so
            // the first element tells. The test for empty comes first because an empty path has no
            // first element to look at. The path's text alone decides, before the disk is asked.
            if (reached.empty() || reached.is_absolute() || *reached.begin() == "..") {
                faults.push_back({document, link.line, shown + " leaves the repository"});
                continue;
            }
            // With an error code, a failing query returns false instead of throwing, and the link
            // is reported as reaching no file.
            std::error_code ec;
            if (!fs::exists(base / reached, ec)) {
                faults.push_back(
                    {document, link.line, shown + " reaches no file: " + reached.generic_string()});
                continue;
            }
            // Anchors into other files, such as "code.cpp#L1", are not checked, nor are those on a
            // folder.
            if (anchor.empty() || reached.extension() != ".md" ||
                !fs::is_regular_file(base / reached, ec)) {
                continue;
            }
            const std::vector<std::string>& anchors = anchorsOf(reached.generic_string());
            if (std::find(anchors.begin(), anchors.end(), anchor) == anchors.end()) {
                faults.push_back({document, link.line,
                                  shown + ": " + reached.generic_string() +
                                      " has no heading whose anchor is #" + anchor});
            }
        }
    }
    return faults;
}

std::string FormatDocLinkFault(const DocLinkFault& fault) {
    return fault.file + ":" + std::to_string(fault.line) + ": " + fault.message;
}
