/*
 * Runs CheckLayoutTable over a small document and layer table in a scratch folder, and last over
 * the project's own pair. SetUp makes the folders and writes the layer table; Check builds the
 * document from the given rows and returns the places of the violations. Most cases start from
 * kRows, which agrees with kLayers, and change a row or two, so an expected line number follows
 * from the row's index.
 */
#include "LayoutTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScratchFolder.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kLayers =
    "# lowest first\n"
    "layer base base/geometry\n"
    "layer draw/low\n"
    "layer draw/paths draw/native\n";

// The document's lines before its table (the table's header row is line 5), then the rows, one
// line each: row i stands on line 7 + i.
constexpr const char* kBeforeTable =
    "# Map\n"
    "\n"
    "## Source layout\n"
    "\n"
    "| folder | library | what it holds |\n"
    "|---|---|---|\n";

// The first row mentions `draw/low/` outside its first cell, and tests/ is in no layer row:
// neither may lead to a violation.
const std::vector<std::string> kRows = {
    "| `base/` | `zk_base` | the base, whose texts sit beside `draw/low/` |",
    "| `base/text/` | `zk_base` | texts |",
    "| `base/geometry/` | `zk_base` | points |",
    "| `draw/low/` | `zd_draw` | the low level |",
    "| `draw/paths/`, `draw/native/` | `zd_draw` | paths; the native side |",
    "| `tests/` | | tests |",
};

class ScratchLayout : public ScratchFolder {
protected:
    void SetUp() override {
        // The base class must run first: it sets root_ and empties the folder that the lines below
        // fill.
        ScratchFolder::SetUp();
        for (const char* folder : {"base/text", "base/geometry", "draw/low", "draw/paths",
                                   "draw/native", "draw/gone-soon", "tests"}) {
            fs::create_directories(root_ / folder);
        }
        Write("layers.txt", kLayers);
    }

    // The places that the check names for a document of the given rows, followed by after.
    std::vector<std::string> Check(const std::vector<std::string>& rows,
                                   const std::string& after = "") {
        std::string text = kBeforeTable;
        for (const std::string& row : rows) text += row + "\n";
        Write("ARCH.md", text + after);
        return ViolationPlaces(
            CheckLayoutTable(root_, root_ / "layers.txt", root_ / "ARCH.md", "## Source layout"));
    }
};

// Takes the rows by value, so kRows stays whole for the other cases.
std::vector<std::string> Without(std::vector<std::string> rows, size_t index) {
    rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(index));
    return rows;
}

TEST_F(ScratchLayout, AcceptsATableThatNamesEveryLayerFolderInOrder) {
    // A later table, after the text that ends the first, is none of the check's business.
    EXPECT_EQ(Check(kRows, "\nMore text.\n\n| `nowhere/` | |\n|---|---|\n"),
              std::vector<std::string>{});
}

TEST_F(ScratchLayout, NamesEachLayerFolderThatTheTableLacksAtItsLayerRow) {
    struct Case {
        const char* what;
        std::vector<std::string> rows;
        std::vector<std::string> places;
    };
    const Case cases[] = {
        {"a folder's row removed", Without(kRows, 3), {"layers.txt:3"}},
        // The subfolder's row and the mention in another row's description do not stand for it.
        {"the layer's top folder removed", Without(kRows, 0), {"layers.txt:2"}},
        {"the row of two folders removed", Without(kRows, 4), {"layers.txt:4", "layers.txt:4"}},
        {"the folder named in the description cell only",
         {kRows[0], kRows[1], kRows[2], "| low level | | `draw/low/` |", kRows[4]},
         {"layers.txt:3"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Check(c.rows), c.places) << c.what;
    }
}

TEST_F(ScratchLayout, NamesRowsOfFoldersGoneOrOutOfOrder) {
    std::vector<std::string> rows = kRows;
    rows.insert(rows.begin() + 4, "| `draw/gone/` | | nothing |");
    rows.insert(rows.begin() + 5, "| `draw/gone-soon/` | | a folder that no layer row holds |");
    EXPECT_EQ(Check(rows), std::vector<std::string>{"ARCH.md:11"});

    // draw/low (layer 2) before base/geometry (layer 1): the lower one comes too late.
    EXPECT_EQ(Check({kRows[0], kRows[1], kRows[3], kRows[2], kRows[4], kRows[5]}),
              std::vector<std::string>{"ARCH.md:10"});
}

TEST_F(ScratchLayout, RefusesADocumentWithoutTheTableAndChecksNothing) {
    Write("ARCH.md", "# Map\n\n## Layout\n\n| `base/` |\n");
    EXPECT_EQ(ViolationPlaces(CheckLayoutTable(root_, root_ / "layers.txt", root_ / "ARCH.md",
                                               "## Source layout")),
              std::vector<std::string>{"ARCH.md:0"});
    Write("ARCH.md", "# Map\n\n## Source layout\n\nNo table yet.\n");
    EXPECT_EQ(ViolationPlaces(CheckLayoutTable(root_, root_ / "layers.txt", root_ / "ARCH.md",
                                               "## Source layout")),
              std::vector<std::string>{"ARCH.md:3"});
    EXPECT_EQ(ViolationPlaces(CheckLayoutTable(root_, root_ / "layers.txt", root_ / "absent.md",
                                               "## Source layout")),
              std::vector<std::string>{"absent.md:0"});
    // Check writes only ARCH.md, so this broken layer table stays in place and its fault comes
    // back alone.
    Write("layers.txt", "layer base\nlayers draw\n");
    EXPECT_EQ(Check(kRows), std::vector<std::string>{"layers.txt:2"});
}

TEST(LayoutTable, ArchitectureDocumentFollowsTheLayerTable) {
    // Reads the real sources, so a change to the folders, the layer table or the document can make
    // this case fail.
    const fs::path root = ZONO_SOURCE_DIR;
    for (const auto& v : CheckLayoutTable(root, root / "cmake" / "layers.txt",
                                          root / "docs" / "architecture.md", "## Source layout")) {
        ADD_FAILURE() << FormatIncludeRuleViolation(v);
    }
}

}  // namespace
