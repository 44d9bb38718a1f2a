/*
 * Checks how a path's text is split, edited, compared and sorted, and how it is converted to and
 * from the form the system takes. A path is held as Mac Roman bytes with forward slashes, and
 * becomes UTF-8 in the system form. The edits run through one shared helper that takes a table of
 * texts and expected results, while the remaining tests call the path directly. None of the tests
 * creates the files it names.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "StringItems.h"
#include "kernel/files/ZKFilePath.h"
#include "kernel/files/ZKFilePathArray.h"
#include "kernel/files/ZKFileUtils.h"
#include "kernel/linux/ZKLinux.h"

namespace {

// The folder is everything up to and including the last slash, and the extension is what follows
// the last dot of the file name. So "a.b.c" splits into "a.b" and "c", and ".cfg" is all extension
// with an empty short name.
TEST(FilePath, DecomposesIntoParts) {
    struct Case {
        const char* text;
        const char* folder;
        const char* fileName;
        const char* shortName;
        const char* extension;
        // Folders only, without the file name. An empty component between two slashes is kept, so
        // "a//b/x" gives three.
        std::vector<std::string> components;
        // Empty for a relative path with a single folder: "a/c.txt" has the component "a" but no
        // last component, while "/d/.cfg" gives "d".
        const char* lastComponent;
        bool absolute;
        // Not simply the opposite of absolute: the empty path is neither.
        bool relative;
        bool directory;
    };
    const Case cases[] = {
        {"/a/b/c.txt", "/a/b/", "c.txt", "c", "txt", {"a", "b"}, "b", true, false, false},
        {"a/b/", "a/b/", "", "", "", {"a", "b"}, "b", false, true, true},
        {"c.txt", "", "c.txt", "c", "txt", {}, "", false, true, false},
        {"/d/.cfg", "/d/", ".cfg", "", "cfg", {"d"}, "d", true, false, false},
        {"a.b.c", "", "a.b.c", "a.b", "c", {}, "", false, true, false},
        {"a/c.txt", "a/", "c.txt", "c", "txt", {"a"}, "", false, true, false},
        {"/", "/", "", "", "", {}, "", true, false, true},
        {"", "", "", "", "", {}, "", false, false, false},
        {"a//b/x", "a//b/", "x", "x", "", {"a", "", "b"}, "b", false, true, false},
        {"/n.", "/", "n.", "n", "", {}, "", true, false, false},
        {"\\a\\b\\c.txt", "/a/b/", "c.txt", "c", "txt", {"a", "b"}, "b", true, false, false},
    };
    for (const Case& c : cases) {
        const ZKFilePath path(c.text);
        EXPECT_EQ(path.Path().str(), c.folder) << c.text;
        EXPECT_EQ(path.FileName().str(), c.fileName) << c.text;
        EXPECT_EQ(path.ShortFileName().str(), c.shortName) << c.text;
        EXPECT_EQ(path.Extension().str(), c.extension) << c.text;
        EXPECT_EQ(StringItems(path.GetPathComponents()), c.components) << c.text;
        EXPECT_EQ(path.LastComponent().str(), c.lastComponent) << c.text;
        EXPECT_EQ(path.IsAbsolute(), c.absolute) << c.text;
        EXPECT_EQ(path.IsRelative(), c.relative) << c.text;
        EXPECT_EQ(path.HasDirectorySyntax(), c.directory) << c.text;
        EXPECT_EQ(path.HasFileSyntax(), !c.directory) << c.text;
    }
}

TEST(FilePath, EveryWayInTurnsBackslashesIntoSlashes) {
    EXPECT_EQ(ZKFilePath("a\\b").String().str(), "a/b");
    EXPECT_EQ(ZKFilePath(ZKString("a\\b")).String().str(), "a/b");
    EXPECT_EQ(ZKFilePath(std::string("a\\b")).String().str(), "a/b");
    ZKFilePath path;
    path = "x\\y";
    EXPECT_EQ(path.String().str(), "x/y");
    // The same path is carried through the remaining steps. The backslash becomes a separator
    // inside the new name, so "p" joins the folder and "q" is left as the file name that the next
    // edits keep.
    path.SetFileName("p\\q");
    EXPECT_EQ(path.String().str(), "x/p/q");
    path.SetPath("\\r\\");
    EXPECT_EQ(path.String().str(), "/r/q");
    path.AppendComponent("s\\t");
    EXPECT_EQ(path.String().str(), "/r/s/t/q");
}

// An edit applied to a path, and the text and result it should give.
struct EditCase {
    const char* text;
    const char* argument;
    const char* expected;
    bool result;
};

// Each case starts from a fresh path, so no edit sees the outcome of another. Edits that report
// nothing are wrapped to return true, which makes the result column meaningful only for those
// whose own result is passed on.
template <class Edit>
void CheckEdits(const char* what, const std::vector<EditCase>& cases, Edit edit) {
    for (const EditCase& c : cases) {
        ZKFilePath path(c.text);
        const bool result = edit(&path, c.argument);
        EXPECT_EQ(path.String().str(), c.expected) << what << " " << c.text << " " << c.argument;
        EXPECT_EQ(result, c.result) << what << " " << c.text << " " << c.argument;
    }
}

TEST(FilePath, EditsPartsAndComponents) {
    // The folder is replaced and the file name kept. A missing closing slash is added, and an
    // empty argument drops the folder altogether.
    CheckEdits("SetPath",
               {{"a.txt", "/d", "/d/a.txt", true},
                {"/x/a.txt", "/d/", "/d/a.txt", true},
                {"/x/a.txt", "", "a.txt", true},
                {"/x/", "/d", "/d/", true}},
               [](ZKFilePath* p, const char* a) { return p->SetPath(a), true; });
    CheckEdits("SetFileName", {{"/d/n.txt", "m.wav", "/d/m.wav", true}, {"n", "m", "m", true}},
               [](ZKFilePath* p, const char* a) { return p->SetFileName(a), true; });
    CheckEdits("SetShortFileName",
               {{"/d/n.txt", "m", "/d/m.txt", true}, {"/d/n", "m", "/d/m", true}},
               [](ZKFilePath* p, const char* a) { return p->SetShortFileName(a), true; });
    // An empty extension takes the dot away too, so no "n." is left behind.
    CheckEdits("SetExtension",
               {{"/d/n.txt", "", "/d/n", true},
                {"/d/n.txt", "wav", "/d/n.wav", true},
                {"/d/n", "wav", "/d/n.wav", true}},
               [](ZKFilePath* p, const char* a) { return p->SetExtension(a), true; });
    // Unlike setting, adding keeps the extension already there, and an empty argument adds no dot.
    CheckEdits("AddExtension",
               {{"/d/n.txt", "gz", "/d/n.txt.gz", true}, {"/d/n", "", "/d/n", true}},
               [](ZKFilePath* p, const char* a) { return p->AddExtension(a), true; });
    // The component goes between the folder and the file name, not at the end of the text.
    CheckEdits("AppendComponent",
               {{"/a/c.txt", "b", "/a/b/c.txt", true},
                {"c.txt", "b", "b/c.txt", true},
                {"/a/", "b", "/a/b/", true},
                {"/a/c.txt", "", "/a/c.txt", true}},
               [](ZKFilePath* p, const char* a) { return p->AppendComponent(a), true; });
    // Follows the same rule as LastComponent: the single folder of "a/c.txt" does not count, so
    // that path stays as it is.
    CheckEdits("RemoveLastComponent",
               {{"/a/b/c.txt", "", "/a/c.txt", true},
                {"/a/b/", "", "/a/", true},
                {"a/c.txt", "", "a/c.txt", true}},
               [](ZKFilePath* p, const char*) { return p->RemoveLastComponent(), true; });
    // All closing slashes go, not just one. The result tells whether the text changed.
    CheckEdits("ForceFileSyntax", {{"/a/b//", "", "/a/b", true}, {"/a/b", "", "/a/b", false}},
               [](ZKFilePath* p, const char*) { return p->ForceFileSyntax(); });
    // An empty path stays empty, since a slash added to it would name the root.
    CheckEdits("ForceDirectorySyntax",
               {{"", "", "", false}, {"/a/b", "", "/a/b/", true}, {"/a/b/", "", "/a/b/", false}},
               [](ZKFilePath* p, const char*) { return p->ForceDirectorySyntax(); });
    CheckEdits("RemoveExtension",
               {{"/d/n.txt", "", "/d/n", true}, {"/d/a.b.c", "", "/d/a.b", true}},
               [](ZKFilePath* p, const char*) { return p->RemoveExtension(), true; });
    CheckEdits("RemoveFileName", {{"/d/n.txt", "", "/d/", true}, {"n.txt", "", "", true}},
               [](ZKFilePath* p, const char*) { return p->RemoveFileName(), true; });
}

TEST(FilePath, ComparesExtensionsIgnoringCase) {
    const ZKFilePath path("/d/n.txt");
    EXPECT_TRUE(path.HasExtension("TXT"));
    EXPECT_FALSE(path.HasExtension("tx"));
    EXPECT_TRUE(path.HasExtension());
    EXPECT_FALSE(ZKFilePath("/d/n").HasExtension());
    ZKStringArray extensions;
    extensions.push_back("wav");
    EXPECT_FALSE(path.HasExtension(extensions));
    extensions.push_back("Txt");
    EXPECT_TRUE(path.HasExtension(extensions));
}

TEST(FilePath, SimplifiesResolvesAndRelates) {
    // In the first case "." is dropped and ".." cancels "b", leaving "/a/c/x.txt". A ".." with no
    // folder left to cancel gives false and leaves the whole text alone, even the parts that could
    // have been simplified: "/a/../../x" keeps its first pair. When nothing remains of a relative
    // folder the result is "./", which still reads as a folder.
    CheckEdits("SimplifyPath",
               {{"/a/./b/../c/x.txt", "", "/a/c/x.txt", true},
                {"../x.txt", "", "../x.txt", false},
                {"", "", "", true},
                {"a/../", "", "./", true},
                {"//a//b/", "", "/a/b/", true},
                {"/a/../../x", "", "/a/../../x", false},
                {"/a/b/../..", "", "/a/..", true},  // the last ".." is the file name
                {"./x.txt", "", "x.txt", true}},
               [](ZKFilePath* p, const char*) { return p->SimplifyPath(); });
    // Only the base's folder counts, so "/a/b.txt" serves as "/a/". The path is left unchanged
    // with false when it is empty or already absolute, when the base is relative, or when its ".."
    // would climb above the root.
    CheckEdits("MakeAbsolute",
               {{"../d/x.txt", "/a/b/", "/a/d/x.txt", true},
                {"x.txt", "/", "/x.txt", true},
                {"../../x.txt", "/a/", "../../x.txt", false},
                {"/y/x.txt", "/a/", "/y/x.txt", false},
                {"x.txt", "a/", "x.txt", false},
                {"", "/a/", "", false},
                {"x.txt", "/a/b.txt", "/a/x.txt", true}},
               [](ZKFilePath* p, const char* base) { return p->MakeAbsolute(ZKFilePath(base)); });
    // From "/a/b/d/" to "/a/x/c.txt" the shared folder is "a"; leaving "b" and "d" takes two "..",
    // then "x" leads down. Both paths must be absolute, or the text stays as it was.
    CheckEdits("MakeRelative",
               {{"/a/x/c.txt", "/a/b/d/", "../../x/c.txt", true},
                {"/a/b/c.txt", "/a/b/", "c.txt", true},
                {"/a/b/", "/a/b/", "./", true},
                {"/a/b/", "/a/b/c.txt", "./", true},
                {"/x.txt", "/a/b/", "../../x.txt", true},
                {"a/x.txt", "/a/", "a/x.txt", false},
                {"/a/x.txt", "a/", "/a/x.txt", false}},
               [](ZKFilePath* p, const char* base) { return p->MakeRelative(ZKFilePath(base)); });
}

TEST(FilePath, RebuildsFromComponents) {
    ZKFilePath path("/old/name.txt");
    ZKStringArray components;
    // The flag makes the rebuilt path relative, and false puts a slash in front. The file name
    // survives either way.
    path.SetPathComponents(components, false);
    EXPECT_EQ(path.String().str(), "/name.txt");
    components.push_back("a");
    components.push_back("b");
    path.SetPathComponents(components, true);
    EXPECT_EQ(path.String().str(), "a/b/name.txt");
    ZKFilePath folder("/x/");
    folder.SetPathComponents(ZKStringArray(), true);
    EXPECT_EQ(folder.String().str(), "./");
}

TEST(FilePath, SortsByPathAndByName) {
    ZKFilePathArray paths;
    for (const char* text : {"/b/a.txt", "/a/\x8E.txt", "/a/z.txt", "/c/b.txt"}) {
        paths.push_back(ZKFilePath(text));
    }
    paths.SortByFilePath();
    std::vector<std::string> texts;
    for (const ZKFilePath& p : paths) texts.push_back(p.String().str());
    // Bytes compare unsigned: the Mac Roman é (0x8E) sorts after every ASCII letter.
    EXPECT_EQ(texts, (std::vector<std::string>{"/a/z.txt", "/a/\x8E.txt", "/b/a.txt", "/c/b.txt"}));
    // The folder plays no part here: "a.txt" from "/b/" now comes before "z.txt" from "/a/".
    paths.SortByFileName();
    texts.clear();
    for (const ZKFilePath& p : paths) texts.push_back(p.FileName().str());
    EXPECT_EQ(texts, (std::vector<std::string>{"a.txt", "b.txt", "z.txt", "\x8E.txt"}));
}

TEST(FilePath, ConvertsToTheSystemFormAndBack) {
    struct Case {
        const char* path;
        // This flag decides the closing slash, whatever the path's own syntax: "/a/b/" loses it
        // when false and "/a/b" gains it when true. The root keeps its slash in both cases.
        bool isDirectory;
        const char* system;
    };
    const Case cases[] = {
        {"/a/\x8E.txt", false, "/a/\xC3\xA9.txt"},
        {"/a/b/", false, "/a/b"},
        {"/a/b", true, "/a/b/"},
        {"/a/b//", true, "/a/b/"},
        {"/", false, "/"},
        {"//", true, "/"},
        {"rel/x", false, "rel/x"},
    };
    for (const Case& c : cases) {
        std::string system;
        EXPECT_TRUE(ZKLinux::SystemPathConvert(ZKFilePath(c.path), c.isDirectory, &system))
            << c.path;
        EXPECT_EQ(system, c.system) << c.path;
        char buf[kZKSystemPathBufferSize];
        EXPECT_TRUE(ZKFileUtils::GetAsSystemPath(buf, ZKFilePath(c.path), c.isDirectory));
        EXPECT_EQ(std::string(buf), c.system) << c.path;
    }
    // A refused conversion must clear the output, so that a caller cannot go on with an earlier
    // name.
    std::string system = "stale";
    EXPECT_FALSE(ZKLinux::SystemPathConvert(ZKFilePath(), false, &system));
    EXPECT_EQ(system, "");
    // The explicit length keeps the zero byte inside the string. A system call would stop there
    // and act on "a" instead.
    EXPECT_FALSE(ZKLinux::SystemPathConvert(ZKFilePath(std::string("a\0b", 3)), false, &system));

    ZKFilePath path;
    EXPECT_TRUE(ZKLinux::ZKFilePathConvert("/a/\xC3\xA9.txt", false, &path));
    EXPECT_EQ(path.String().str(), "/a/\x8E.txt");
    EXPECT_TRUE(ZKLinux::ZKFilePathConvert("/a/b", true, &path));
    EXPECT_EQ(path.String().str(), "/a/b/");
}

TEST(FilePath, RefusesSystemNamesItCannotHold) {
    const char* names[] = {
        "/a/\xE6\x97\xA5.txt",  // a character outside Mac Roman: never a "?" naming another file
        "/a/\xFF.txt",          // not UTF-8
        "/a\\b",                // a backslash would read as a separator
        "",
    };
    for (const char* name : names) {
        // The old text shows that a refusal empties the path rather than leaving it untouched.
        ZKFilePath path("stale");
        EXPECT_FALSE(ZKLinux::ZKFilePathConvert(name, false, &path)) << name;
        EXPECT_TRUE(path.IsEmpty()) << name;
    }
    ZKFilePath path;
    EXPECT_FALSE(ZKLinux::ZKFilePathConvert(std::string_view("/a\0b", 4), false, &path));
}

// The limit applies to the converted bytes, not to the stored ones: a slash and 600 "é" are 601
// bytes in the path but 1,201 in UTF-8.
TEST(FilePath, SystemFormKeepsItsLimit) {
    char buf[kZKSystemPathBufferSize];
    // 1,023 bytes fit with the terminating 0; 1,024 do not.
    const std::string fits = "/" + std::string(1022, 'a');
    EXPECT_TRUE(ZKFileUtils::GetAsSystemPath(buf, ZKFilePath(fits), false));
    EXPECT_EQ(std::string(buf), fits);
    EXPECT_FALSE(ZKFileUtils::GetAsSystemPath(buf, ZKFilePath(fits + "a"), false));
    EXPECT_EQ(buf[0], '\0');
    // Each é takes two bytes in the system form.
    EXPECT_FALSE(
        ZKFileUtils::GetAsSystemPath(buf, ZKFilePath("/" + std::string(600, '\x8E')), false));
    EXPECT_FALSE(ZKFileUtils::GetAsSystemPath(buf, ZKFilePath(), true));
}

TEST(FilePath, EqualityIsByteWise) {
    EXPECT_EQ(ZKFilePath("/a/B"), ZKFilePath("/a/B"));
    EXPECT_NE(ZKFilePath("/a/B"), ZKFilePath("/a/b"));
    // Equal because the backslash was already turned into a slash when the path was built; the
    // comparison itself stays exact, case included.
    EXPECT_TRUE(ZKFilePath("/a\\b").IsEqual(ZKFilePath("/a/b")));
    EXPECT_TRUE(kZKNullFilePath.IsEmpty());
    EXPECT_TRUE(kZKNullFilePathArray.empty());
}

TEST(FilePath, ResolvesAgainstTheApplicationFolder) {
    const ZKFilePath& app = ZKFileUtils::GetApplicationDirPath(nullptr);
    ASSERT_FALSE(app.IsEmpty());
    ZKFilePath path("x/y.txt");
    EXPECT_TRUE(path.MakeAbsoluteWithApplicationPath());
    // Joining the texts directly works because the application folder ends with a slash.
    EXPECT_EQ(path.String().str(), app.String().str() + "x/y.txt");
    ZKFilePath name("/elsewhere/z.txt");
    // Here the path's own folder is dropped and just its file name is placed in the application
    // folder, even though the path was absolute.
    EXPECT_EQ(name.WithApplicationPath().String().str(), app.String().str() + "z.txt");
}

}  // namespace
