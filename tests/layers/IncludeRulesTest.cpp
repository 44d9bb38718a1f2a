/*
 * Runs CheckIncludeRules over small source trees written to a scratch folder, and last over the
 * project's own sources. A case writes its files, then calls Check, which puts the layer table
 * beside them and reduces the violations to "file:line" places. Only the text of the include lines
 * counts: many of the headers they name are never written.
 */
#include "IncludeRules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScratchFolder.h"

namespace fs = std::filesystem;

namespace {

class ScratchTree : public ScratchFolder {
protected:
    // The table is rewritten on each call while the sources stay, so one tree can be held to
    // several tables in turn.
    std::vector<std::string> Check(const std::string& table) {
        Write("layers.txt", table);
        return ViolationPlaces(CheckIncludeRules(root_, root_ / "layers.txt"));
    }
};

constexpr const char* kTable =
    "# lowest first\n"
    "layer base base/geometry\n"
    "layer draw/low\n"
    "layer draw/paths\n"
    "layer draw/native\n"
    "allow base/special draw/paths/Hook.h  # base calls the hook it declares\n"
    "platform draw/native : cairo pango/\n";

TEST_F(ScratchTree, AcceptsIncludesDownwardWithinALayerAndBesideTheFile) {
    Write("base/text/A.h", "#include \"base/geometry/G.h\"\n#include \"B.h\"\n#include <vector>\n");
    Write("base/geometry/G.h", "#include \"base/text/A.h\"\n");
    // Spaces around the # must not hide an include, and one made through a macro names no path to
    // check.
    Write("draw/paths/P.cpp",
          "#include \"draw/low/L.h\"\n  #  include \"base/text/A.h\"\n#include FT_FREETYPE_H\n");
    Write("draw/native/N.cpp",
          "#include <cairo.h>\n#include <pango/pangocairo.h>\n"
          "#include \"draw/paths/P.h\"\n");
    // This path lies in no layer, so the empty result also shows that a .txt file is not read as a
    // source.
    Write("draw/native/notes.txt", "#include \"nowhere/at/all.h\"\n");
    EXPECT_EQ(Check(kTable), std::vector<std::string>{});
}

TEST_F(ScratchTree, NamesEachIncludeThatBreaksTheTableByFileAndLine) {
    Write("base/text/A.cpp", "// comment\n#include \"draw/low/L.h\"\n");
    Write("draw/low/L.h", "#include <vector>\n#include \"draw/paths/P.h\"\n#include <cairo.h>\n");
    Write("draw/paths/P.h", "#include <pango/pango.h>\n#include \"elsewhere/X.h\"\n");
    Write("draw/stray/S.h", "#include \"base/text/A.h\"\n");
    // The exception names one file: its neighbour is held to the rule.
    Write("base/special/Caller.cpp",
          "#include \"draw/paths/Hook.h\"\n#include \"draw/paths/Other.h\"\n");
    EXPECT_EQ(Check(kTable), (std::vector<std::string>{
                                 "base/special/Caller.cpp:2",
                                 "base/text/A.cpp:2",
                                 "draw/low/L.h:2",
                                 "draw/low/L.h:3",
                                 "draw/paths/P.h:1",
                                 "draw/paths/P.h:2",
                                 "draw/stray/S.h:0",
                             }));
}

// The source root is on the include path: <draw/native/N.h> reaches the same file as
// "draw/native/N.h", so it may not climb either. A <...> name that is no file of the tree is left
// to the platform rows.
TEST_F(ScratchTree, HoldsAngleBracketIncludesOfTreeFilesToTheTable) {
    Write("base/text/A.h", "#pragma once\n");
    Write("draw/native/N.h", "#pragma once\n");
    Write("stray/S.h", "#pragma once\n");
    Write("draw/low/L.cpp",
          "#include <base/text/A.h>\n#include <vector>\n#include <draw/native/N.h>\n"
          "#include <draw/paths/Absent.h>\n#include <stray/S.h>\n");
    Write("draw/native/N.cpp", "#include <draw/native/N.h>\n#include <base/text/A.h>\n");
    Write("layers.txt", kTable);
    const std::vector<IncludeRuleViolation> violations =
        CheckIncludeRules(root_, root_ / "layers.txt");
    EXPECT_EQ(ViolationPlaces(violations),
              (std::vector<std::string>{"draw/low/L.cpp:3", "draw/low/L.cpp:5"}));
    ASSERT_EQ(violations.size(), 2u);
    EXPECT_NE(violations[0].message.find("<draw/native/N.h>"), std::string::npos)
        << violations[0].message;
    EXPECT_NE(violations[1].message.find("no layer row"), std::string::npos)
        << violations[1].message;
}

TEST_F(ScratchTree, RefusesATableWithAMalformedRowAndChecksNothing) {
    // This include climbs from base to draw/low: were the sources checked despite a bad row,
    // base/A.h:1 would join the places.
    Write("base/A.h", "#include \"draw/low/L.h\"\n");
    struct Case {
        const char* table;
        std::vector<std::string> places;
    };
    // In turn: an allow row with a folder where kTable has a file, a platform row without its
    // colon, an unknown row word, and a table without layer rows, which has no line to blame and
    // gives 0.
    const Case cases[] = {
        {"layer base\nlayer draw/low\nallow base draw/low\n", {"layers.txt:3"}},
        {"layer base\nplatform base\n", {"layers.txt:2"}},
        {"layer base\nlayers draw/low\n", {"layers.txt:2"}},
        {"# nothing\n", {"layers.txt:0"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Check(c.table), c.places) << c.table;
    }
}

TEST(IncludeRules, SourcesFollowTheLayerTable) {
    const fs::path root = ZONO_SOURCE_DIR;
    // ADD_FAILURE does not end the case, so one run lists every violation.
    for (const auto& v : CheckIncludeRules(root, root / "cmake" / "layers.txt")) {
        ADD_FAILURE() << FormatIncludeRuleViolation(v);
    }
}

}  // namespace
