/*
 * Tests the link finder and the anchor maker on short texts, then the whole check on a small
 * scratch tree, and last on the repository's own documents. The first tests pin the rules that the
 * last one relies on: a failure in the last alone points to the documents rather than to the
 * checker.
 */
#include "DocLinks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../layers/ScratchFolder.h"

namespace fs = std::filesystem;

namespace {

// "line target" of each link.
std::vector<std::string> Described(const std::vector<DocLink>& links) {
    std::vector<std::string> out;
    for (const DocLink& link : links) out.push_back(std::to_string(link.line) + " " + link.target);
    return out;
}

TEST(DocLinks, FindsLinksOutsideCodeOnly) {
    struct Case {
        const char* text;
        std::vector<std::string> links;
    };
    const Case cases[] = {
        {"See [the map](docs/architecture.md) and ![a picture](docs/p.png).\n",
         {"1 docs/architecture.md", "1 docs/p.png"}},
        {"[titled](a.md \"A title\") [angled](<b c.md>) [anchored](c.md#part) [local](#here)\n",
         {"1 a.md", "1 b c.md", "1 c.md#part", "1 #here"}},
        {"text\n[ref]: refs/target.md\n   [other]: <refs/other.md> \"title\"\n",
         {"2 refs/target.md", "3 refs/other.md"}},
        {"a `[span](no.md)` b ``[two `ticks`](no.md)`` [yes](yes.md)\n", {"1 yes.md"}},
        {"```\n[fenced](no.md)\n```\n~~~~ text\n[tilde](no.md)\n```\n~~~~\n[after](after.md)\n",
         {"8 after.md"}},
        {"Para.\n\n    [indented](no.md)\n    scripts/run\n\n- item\n  [in a list](list.md)\n",
         {"7 list.md"}},
        {"A paragraph\n    [continued](cont.md)\n", {"2 cont.md"}},
        {"[unclosed](a.md and [text] (b.md) and an array[i] call\n", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Described(FindMarkdownLinks(c.text)), c.links) << c.text;
    }
}

TEST(DocLinks, MakesHeadingAnchorsAsGitHubDoes) {
    // The heading inside the fence and "##No space" give no anchor, and the second "Notes" gets
    // "-1".
    EXPECT_EQ(HeadingAnchors("# Files, folders and values\n"
                             "text # not a heading\n"
                             "## What it does not do yet ##\n"
                             "### How `scripts/test` is made fast\n"
                             "```\n## Fenced\n```\n"
                             "## Notes\n"
                             "#### Notes\n"
                             "##No space\n"
                             "   ## Indented_by-three\n"),
              (std::vector<std::string>{"files-folders-and-values", "what-it-does-not-do-yet",
                                        "how-scriptstest-is-made-fast", "notes", "notes-1",
                                        "indented_by-three"}));
}

// Gives these tests a suite name of their own; root_ and Write come from the base class.
class ScratchDocs : public ScratchFolder {};

TEST_F(ScratchDocs, NamesEachLinkThatReachesNothing) {
    Write("docs/a.md", "# A\n\n## Part one\n\nBack to the [top](../README.md#readme).\n");
    Write("docs/p.png", "png");
    Write("src/code.cpp", "int x;\n");
    // Lines 5, 6 (twice) and 7 reach nothing; the rest resolve or are outside the check.
    Write("README.md",
          "# Readme\n"
          "[a](docs/a.md) [part](docs/a.md#part-one) [here](#readme)\n"
          "[folder](docs/) [picture](docs/p.png) [root](/src/code.cpp#L1)\n"
          "[web](https://example.org/x.md) [mail](mailto:x@example.org)\n"
          "[gone](docs/gone.md)\n"
          "[no part](docs/a.md#part-two) [no local](#nowhere)\n"
          "[outside](../outside.md) [spaced](docs/a%20b.md)\n");
    // The target "docs/a%20b.md" resolves to this file only if the path is percent-decoded.
    Write("docs/a b.md", "# Spaced\n");
    std::vector<std::string> places;
    for (const DocLinkFault& f : CheckDocLinks(root_, {"README.md", "docs/a.md", "docs/none.md"})) {
        places.push_back(f.file + ":" + std::to_string(f.line));
    }
    EXPECT_EQ(places, (std::vector<std::string>{"README.md:5", "README.md:6", "README.md:6",
                                                "README.md:7", "docs/none.md:0"}));
}

// The repository's own documents: the README at the top and every Markdown file of docs/.
TEST(DocLinks, RepositoryDocumentsReachFilesOfTheRepository) {
    const fs::path root = ZONO_SOURCE_DIR;
    std::vector<std::string> documents = {"README.md"};
    // The iterator does not go down into subfolders of docs/.
    for (const auto& entry : fs::directory_iterator(root / "docs")) {
        if (entry.path().extension() == ".md") {
            documents.push_back("docs/" + entry.path().filename().string());
        }
    }
    // The order of a directory listing is unspecified; sorting makes the reports repeatable, with
    // README.md kept first.
    std::sort(documents.begin() + 1, documents.end());
    ASSERT_GT(documents.size(), 2u) << "the documentation's files are missing";
    size_t links = 0;
    for (const std::string& document : documents) {
        std::string text;
        std::ifstream in(root / document);
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        links += FindMarkdownLinks(text).size();
    }
    // If the finder stopped finding links, the check below would pass with nothing to check; this
    // count catches that.
    EXPECT_GT(links, documents.size()) << "the documents link to each other";
    // One failure for each fault, so a single run shows them all.
    for (const DocLinkFault& fault : CheckDocLinks(root, documents)) {
        ADD_FAILURE() << FormatDocLinkFault(fault);
    }
}

}  // namespace
