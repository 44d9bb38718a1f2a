#pragma once

#include <filesystem>
#include <string>
#include <vector>

// The links of the repository's Markdown documents must reach what they name: a newcomer who
// follows one from the README to a design note, or a contributor from one note to another, must
// not land on nothing.

// One link of a document: where it stands and what it points to, as written.
struct DocLink {
    int line = 0;
    std::string target;
};

// A link that does not resolve, or a document that cannot be read.
struct DocLinkFault {
    std::string file;  // relative to the root, "/"-separated
    int line = 0;
    std::string message;
};

// The links of a Markdown text, in text order: inline links and pictures [text](target) or
// [text](<target> "title"), and reference definitions "[name]: target". Links inside code spans,
// fenced code blocks (``` or ~~~) and indented code blocks are not links.
std::vector<DocLink> FindMarkdownLinks(const std::string& text);

// The anchors of a Markdown text's headings (# to ######, outside code blocks), as GitHub makes
// them: lower case, every character but letters, digits, spaces, "-" and "_" dropped (bytes of
// non-ASCII letters kept), spaces made "-"; a repeated anchor gets "-1", "-2" … in turn.
std::vector<std::string> HeadingAnchors(const std::string& text);

// Checks every relative link of the documents (paths relative to root): a target with a scheme
// ("https:", "mailto:") is outside the check; the path of any other, taken relative to its
// document's folder (or to root when it starts with "/"), must name a file or a folder that
// lies below root; an anchor ("#part", alone or after the path) must be one of the headings of
// the Markdown document it reaches. Faults in document order, then line order; none when every
// link resolves.
std::vector<DocLinkFault> CheckDocLinks(const std::filesystem::path& root,
                                        const std::vector<std::string>& documents);

// "file:line: message".
std::string FormatDocLinkFault(const DocLinkFault& fault);
