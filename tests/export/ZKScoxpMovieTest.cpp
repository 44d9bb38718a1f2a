/*
 * Checks the HTML page that ZKScoxpMgr::BuildAndSaveMovieHTML5 makes from a template: what
 * replaces the placeholders, how the title is escaped and which error comes back when the page
 * cannot be made. The MovieFolder fixture gives a test an empty movie folder and lets it put a
 * template in the resources folder; the test then builds a job, calls the manager and reads
 * home.html back. The last test runs the script of the finished page under node, for separate
 * pages and for a strip.
 */
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

#include <clocale>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "export/ZKScoxpHelpers.h"
#include "export/ZKScoxpMgr.h"
#include "export/ZKScoxpParam.h"
#include "objects/plugin/WKServices.h"
#include "tests/kernel/FileTestSupport.h"

extern char** environ;

namespace {

constexpr ZKNSClientID kView = 1;

// A file that cannot be opened reads as an empty string, so a page that was not written shows up
// as a failed comparison.
std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void Write(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// A job of 12 pages of 10 s whose best overlap is 0.125: a view 1000 wide over a score 10625
// wide, cut with an overlap of 0.1 into 12 pages that the best overlap then spreads.
ZKScoxpParam MovieJob(const std::string& path) {
    ZKScoxpParam job(nullptr, kView, ZKFilePath(path), {400.0, 300.0}, {0.0, 0.0, 1000.0, 100.0},
                     {0.0, 0.0, 10625.0, 100.0}, kZGRulebarStyle_TimeDefault,
                     kZGRulebarStyle_FreqDefault);
    job.SetKind(ZKScoxpParam::kKindMovie);
    // With this overlap a page advances by 900: 1 + (10625 - 1000) / 900 = 11.7, so 12 pages. The
    // best overlap then shares out the excess, (12 × 1000 - 10625) / 11 = 125, or 0.125 of a page.
    job.SetPageOverlap(0.1);
    job.SetPageMode(ZKScoxpParam::kPageModeAll);
    return job;
}

// The resources folder of the tests, holding the template given (or none).
class MovieFolder : public ::testing::Test {
protected:
    void SetUp() override {
        resources = WKGetStandardPath(kWKStdPathResources).c_str();
        ASSERT_FALSE(resources.empty());
        std::filesystem::create_directories(resources);
        movie = TestRoot() + "movie/";
        std::filesystem::remove_all(movie);
        std::filesystem::create_directories(movie);
    }
    void TearDown() override {
        // Without this, the template would still be there for the test that expects
        // kZKScoxpErrHtmlTemplate.
        std::filesystem::remove(resources + kZKScoxpHtmlTemplateFileName);
        std::filesystem::remove_all(movie);
    }
    void UseTemplate(const std::string& text) {
        Write(resources + kZKScoxpHtmlTemplateFileName, text);
    }

    std::string resources;
    std::string movie;
};

TEST_F(MovieFolder, FillsEveryPlaceholderWithADotForDecimalsWhateverTheLocale) {
    // $_PageCount stands twice to show that a repeated placeholder is filled at both places; the
    // unknown name and the bare $_ at the end have to come through unchanged.
    UseTemplate(
        "[$_PageCount|$_PageDuration|$_PageOverlap|$_PageCount|$_ImageWidth|$_ImageHeight|"
        "$_RulebarHeight|$_OptionFlags|$_CursorColor|$_SoundFilePath|$_ImageFilePath|"
        "$_ImageFileExt|$_DocumentTitle|$_Unknown$_]");
    // The text is copied because a later setlocale call may overwrite the string that the query
    // returns.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    // German writes 0,125 with a comma, which the page must not contain. The result is kept and
    // checked further down, once the old locale is back.
    const bool german = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    ZKScoxpParam job = MovieJob(movie + "Piece.zono");
    job.SetMovieImgType(kZKScoxpImageTypePNG);
    ASSERT_EQ(job.PageCount(), 12u);
    ASSERT_EQ(ZKScoxpMgr::BuildAndSaveMovieHTML5(job, ZKFilePath(movie),
                                                 ZKFilePath(movie + "sound/silence.mp3")),
              0);
    std::setlocale(LC_ALL, saved.c_str());
    EXPECT_TRUE(german) << "the de_DE.UTF-8 locale is missing (scripts/setup makes it)";
    // The job's cursor colour is black without a document; flags 0x773 & 0xF.
    EXPECT_EQ(Read(movie + "home.html"),
              "[12|10.00000|0.12500|12|400|318|18|3|000000|sound/silence.mp3|images/img|png|"
              "Piece|$_Unknown$_]");
}

TEST_F(MovieFolder, WritesTheTitleAsEscapedTextThatNoPlaceholderIsTakenFrom) {
    UseTemplate("<title>$_DocumentTitle</title>$_PageCount");
    // "Étude <b>&$_PageCount" in Mac Roman, where É is 0x83.
    const ZKScoxpParam job = MovieJob(movie + "\x83tude <b>&$_PageCount.zono");
    ASSERT_EQ(ZKScoxpMgr::BuildAndSaveMovieHTML5(job, ZKFilePath(movie), ZKFilePath()), 0);
    // The $_PageCount inside the title stays as text while the one of the template becomes 12:
    // inserted values are not scanned again. The title also goes from Mac Roman to UTF-8, 0x83
    // becoming C3 89.
    EXPECT_EQ(Read(movie + "home.html"),
              "<title>\xC3\x89tude &lt;b&gt;&amp;$_PageCount</title>12");
    EXPECT_EQ(ZKScoxpMgr::EscapeHtmlText("a\"b'c"), "a&quot;b&#39;c");
}

TEST_F(MovieFolder, CopiesATemplateWithoutPlaceholders) {
    const std::string text = "<p>$ _ $$ _$ 100% \xE2\x82\xAC</p>";
    UseTemplate(text);
    ASSERT_EQ(ZKScoxpMgr::BuildAndSaveMovieHTML5(MovieJob(movie + "A.zono"), ZKFilePath(movie),
                                                 ZKFilePath()),
              0);
    EXPECT_EQ(Read(movie + "home.html"), text);
}

TEST_F(MovieFolder, WritesNothingWithoutTemplateOrWhereThePageCannotGo) {
    EXPECT_EQ(ZKScoxpMgr::BuildAndSaveMovieHTML5(MovieJob(movie + "A.zono"), ZKFilePath(movie),
                                                 ZKFilePath()),
              kZKScoxpErrHtmlTemplate);
    UseTemplate("x");
    EXPECT_EQ(ZKScoxpMgr::BuildAndSaveMovieHTML5(MovieJob(movie + "A.zono"),
                                                 ZKFilePath(movie + "missing/"), ZKFilePath()),
              kZKScoxpErrHtmlSave);
    EXPECT_TRUE(std::filesystem::is_empty(movie));
}

TEST_F(MovieFolder, NamesTheSoundFile) {
    ZKScoxpParam job = MovieJob(movie + "A.zono");
    const ZKFilePath folder(movie + "sound/");
    EXPECT_EQ(std::string(ZKScoxpMgr::ComputeSoundFilePath(job, folder, true).c_str()),
              movie + "sound/silence.mp3");
    EXPECT_TRUE(ZKScoxpMgr::ComputeSoundFilePath(job, folder, false).IsEmpty());
}

// node movie_page.js with the arguments; its exit status.
int RunNode(const std::vector<std::string>& arguments) {
    std::vector<std::string> all = {"node", ZONO_MOVIE_PAGE_SCRIPT};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& argument : all) argv.push_back(argument.data());
    // posix_spawnp needs a null pointer at the end. The other pointers lead into the strings of
    // all, which must not change from here on.
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, "node", nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    // A node ended by a signal counts as -1, so 0 means that the script itself finished without an
    // error.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(MovieFolder, TheTemplatesScriptFollowsTheSoundWithoutABrowser) {
    UseTemplate(Read(ZONO_HTML_TEMPLATE));
    // Three pages of 10 s overlapping by a quarter, the cursor shown, both rulebars.
    ZKScoxpParam job(nullptr, kView, ZKFilePath(movie + "Etude <b>&amp; 'x'.zono"),
                     {400.0, 300.0}, {0.0, 0.0, 1000.0, 100.0}, {0.0, 0.0, 2500.0, 100.0},
                     kZGRulebarStyle_TimeDefault, kZGRulebarStyle_FreqDefault);
    job.SetKind(ZKScoxpParam::kKindMovie);
    job.SetOptionProportional(false);
    job.SetOptionShowRulebarV(true);
    job.SetOptionBestOverlap(false);
    job.SetPageOverlap(0.25);
    job.SetPageMode(ZKScoxpParam::kPageModeAll);
    ASSERT_EQ(job.PageCount(), 3u);
    ASSERT_EQ(ZKScoxpMgr::BuildAndSaveMovieHTML5(job, ZKFilePath(movie),
                                                 ZKFilePath(movie + "sound/sound.mp3")),
              0);
    const std::string page = Read(movie + "home.html");
    const size_t script = page.find("<script>");
    ASSERT_NE(script, std::string::npos);
    const std::string escaped = "Etude &lt;b&gt;&amp;amp; &#39;x&#39;";
    EXPECT_NE(page.find("<title>" + escaped + "</title>"), std::string::npos);
    EXPECT_LT(page.rfind(escaped), script);
    // The title may stand in the markup but not in the script, where HTML escapes are not decoded.
    EXPECT_EQ(page.find("Etude", script), std::string::npos);
    EXPECT_NE(page.find("src=\"sound/sound.mp3\""), std::string::npos);
    // 418 × 318 is the 400 × 300 score with 18 for each rulebar. Pages advance by 750, so there
    // are 1 + (2500 - 1000) / 750 = 3.
    EXPECT_EQ(RunNode({movie + "home.html", "pages", "418", "318", "400", "3", "10", "0.25"}), 0);

    // The same movie as a strip.
    job.SetPageAspect(ZKScoxpParam::kPageAspectContinuous);
    ASSERT_EQ(job.PageCount(), 3u);
    ASSERT_EQ(ZKScoxpMgr::BuildAndSaveMovieHTML5(job, ZKFilePath(movie),
                                                 ZKFilePath(movie + "sound/sound.mp3")),
              0);
    // A strip has no vertical rulebar and no overlap: the width stays 400, and 2500 / 1000 = 2.5
    // rounds up to 3 pages.
    EXPECT_EQ(RunNode({movie + "home.html", "strip", "400", "318", "400", "3", "10", "0"}), 0);
}

}  // namespace
