/*
 * Walks an XML text from front to back, building nothing, and counts how many elements stand open.
 * IsWithin picks the kind of markup by its opening characters and lets the matching skip method
 * move behind it; a non-empty start tag raises the depth and an end tag inside an element lowers
 * it. The skip methods share one position, and one that returns false means that the parser would
 * get no further, which ends the walk with true.
 */
#include "kernel/values/ZKXmlDepthScan.h"

namespace {

// The walk keeps one position in the text; every step checks it against the text's end.
class XmlDepthScan {
public:
    explicit XmlDepthScan(std::string_view text) : fText(text) {}

    bool IsWithin(unsigned int maxDepth, size_t* position) {
        if (Starts("\xEF\xBB\xBF")) fPos = 3;
        unsigned int depth = 0;
        for (;;) {
            SkipWhiteSpace();
            if (AtEnd()) return true;
            if (fText[fPos] != '<') {
                // Outside the elements the parser stops at text; inside, text runs to the next
                // "<".
                if (depth == 0 || !SkipPast("<", 0)) return true;
                // SkipPast lands behind the "<", so one step back lets the next turn read it as
                // the start of markup.
                --fPos;
                continue;
            }
            // The depth test keeps the unsigned count from wrapping below 0: an end tag outside
            // the elements falls through to the last branch, which steps over it as other markup.
            if (depth > 0 && Starts("</")) {
                if (!SkipPast(">", 2)) return true;
                --depth;
            } else if (StartsNoCase("<?xml")) {
                if (!SkipDeclaration()) return true;
            } else if (Starts("<!--")) {
                // The offset 4 starts the search behind "<!--", so that in "<!-->" the opening's
                // own dashes do not close the comment.
                if (!SkipPast("-->", 4)) return true;
            } else if (Starts("<![CDATA[")) {
                if (!SkipPast("]]>", 9)) return true;
            } else if (fPos + 1 < fText.size() && IsNameStart(fText[fPos + 1])) {
                const size_t tagStart = fPos;
                bool empty = false;
                if (!SkipStartTag(&empty)) return true;
                // With maxDepth 2, "<a><b><c>" counts 1, 2, 3 and is refused at the "<" of c,
                // while "<a><b><c/>" stays at 2 and passes.
                if (!empty && ++depth > maxDepth) {
                    *position = tagStart;
                    return false;
                }
            } else if (!SkipPast(">", 1)) {
                return true;
            }
        }
    }

private:
    static bool IsWhiteSpace(char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
    }
    static bool IsAsciiAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
    static bool IsNameStart(char c) {
        // The cast matters where char is signed: a byte such as 0xC3 would be negative there, and
        // names in UTF-8 would not be recognised.
        return IsAsciiAlpha(c) || c == '_' || static_cast<unsigned char>(c) >= 127;
    }
    static bool IsNameChar(char c) {
        return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == ':';
    }

    bool AtEnd() const { return fPos >= fText.size(); }
    bool Starts(std::string_view s) const { return fText.substr(fPos).starts_with(s); }
    // Only the text's letters are folded, so s must be given in lower case.
    bool StartsNoCase(std::string_view s) const {
        if (fText.size() - fPos < s.size()) return false;
        for (size_t i = 0; i < s.size(); ++i) {
            char c = fText[fPos + i];
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            if (c != s[i]) return false;
        }
        return true;
    }
    void SkipWhiteSpace() {
        while (!AtEnd() && IsWhiteSpace(fText[fPos])) ++fPos;
    }
    void SkipName() {
        while (!AtEnd() && IsNameChar(fText[fPos])) ++fPos;
    }
    // Moves behind the first s found from fPos + offset; false when there is none.
    bool SkipPast(std::string_view s, size_t offset) {
        const size_t found = fText.find(s, fPos + offset);
        if (found == std::string_view::npos) return false;
        fPos = found + s.size();
        return true;
    }

    // name = "value", name = 'value' or name = value; false where the parser fails.
    bool SkipAttribute() {
        if (AtEnd() || !IsNameStart(fText[fPos])) return false;
        SkipName();
        SkipWhiteSpace();
        if (AtEnd() || fText[fPos] != '=') return false;
        ++fPos;
        SkipWhiteSpace();
        if (AtEnd()) return false;
        const char quote = fText[fPos];
        if (quote == '"' || quote == '\'') {
            // The offset 1 passes the opening quote. A closing quote that ends the text fails too,
            // since no ">" can follow it.
            return SkipPast(std::string_view(&quote, 1), 1) && !AtEnd();
        }
        // An unquoted value ends before "/" or ">", which SkipStartTag then reads: in "<a b=c/>"
        // the value is c and the tag is empty.
        while (!AtEnd() && !IsWhiteSpace(fText[fPos]) && fText[fPos] != '/' && fText[fPos] != '>') {
            if (fText[fPos] == '"' || fText[fPos] == '\'') return false;
            ++fPos;
        }
        return true;
    }

    // From "<" to behind the tag's ">"; *empty for a "/>" tag.
    bool SkipStartTag(bool* empty) {
        ++fPos;
        SkipName();
        // Each turn either leaves the method or consumes a whole attribute, so the loop ends.
        for (;;) {
            SkipWhiteSpace();
            if (AtEnd()) return false;
            if (fText[fPos] == '/') {
                if (!Starts("/>")) return false;
                fPos += 2;
                *empty = true;
                return true;
            }
            if (fText[fPos] == '>') {
                ++fPos;
                return true;
            }
            if (!SkipAttribute()) return false;
        }
    }

    // From "<?xml": the parser reads its version, encoding and standalone attributes and steps
    // over anything else up to the first ">" outside them.
    bool SkipDeclaration() {
        fPos += 5;
        while (!AtEnd()) {
            if (fText[fPos] == '>') {
                ++fPos;
                return true;
            }
            // The white space may lead straight to a ">": then neither branch moves, and the next
            // turn finds it.
            SkipWhiteSpace();
            if (StartsNoCase("version") || StartsNoCase("encoding") || StartsNoCase("standalone")) {
                if (!SkipAttribute()) return false;
            } else {
                while (!AtEnd() && fText[fPos] != '>' && !IsWhiteSpace(fText[fPos])) ++fPos;
            }
        }
        return false;
    }

    std::string_view fText;
    // Must not go beyond fText.size(): substr in Starts would throw, and the subtraction in
    // StartsNoCase would wrap.
    size_t fPos = 0;
};

}  // namespace

bool ZKXmlIsWithinDepth(std::string_view text, unsigned int maxDepth, size_t* position) {
    return XmlDepthScan(text).IsWithin(maxDepth, position);
}
