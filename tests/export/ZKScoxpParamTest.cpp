/*
 * Checks the arithmetic and the rules of an export job without drawing or writing a picture: how
 * many pages a score gives, how far they overlap, which values the setters clamp, how large the
 * image is and where the export goes. Job makes a job without a document from a view width and a
 * score span, and a test then changes settings and reads the results back. PrefsFrom turns a
 * dictionary into checked preferences, which the last tests copy into a job and out again. Real
 * files appear where a folder name is proposed.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "export/ZKScoxpParam.h"
#include "export/prefs/ZKScoxpPrefs.h"
#include "kernel/values/ZKDictionary.h"
#include "kernel/values/ZKValueHelpers.h"
#include "tests/kernel/FileTestSupport.h"

namespace {

constexpr ZKNSClientID kView = 1;

// A job without document: a 400 × 300 view showing the map x-range [x0, x0 + width) and y
// [0, 100), the score reaching x1.
ZKScoxpParam Job(double width, double span, double x0 = 0.0) {
    // 100 map units last one second, so a view 1000 wide is a page of 10 s. View and score start
    // at the same x0, so counting from the view and over the whole score gives the same pages.
    return ZKScoxpParam(nullptr, kView, "/tmp/Export/My Score.zono", {400.0, 300.0},
                        {x0, 0.0, x0 + width, 100.0}, {x0, 0.0, x0 + span, 100.0},
                        kZGRulebarStyle_TimeDefault, kZGRulebarStyle_FreqDefault);
}

// Copies the text, so that the result outlives a temporary ZKString and EXPECT_EQ compares
// contents instead of pointers.
std::string Name(const ZKString& text) {
    return text.c_str();
}

TEST(ZKScoxpParamTest, StartsWithTheDefaults) {
    const ZKScoxpParam job = Job(1000.0, 4500.0);
    EXPECT_EQ(job.Kind(), 0u);
    EXPECT_EQ(job.PageMode(), 1u);
    EXPECT_EQ(job.PageAspect(), 1u);
    EXPECT_EQ(job.UserPageCount(), 9999u);
    // This is the full mask 0x777 without the bit 0x4, which is there once the vertical rulebar is
    // shown.
    EXPECT_EQ(job.OptionFlags(), 0x773u);
    EXPECT_EQ(Name(job.ImageType().Name()), "Jpeg");
    EXPECT_EQ(Name(job.MovieType().Name()), "Html5");
    EXPECT_EQ(Name(job.MovieImgType().Name()), "Jpeg");
    EXPECT_EQ(Name(job.MovieSndType().Name()), "Mp3");
    EXPECT_EQ(job.ImageQuality(), 80u);
    EXPECT_EQ(job.MasterLayerNode(), nullptr);
    EXPECT_EQ(job.SoundProvider(), nullptr);
    EXPECT_EQ(job.DocumentID(), 0u);
    EXPECT_FALSE(job.InputSoundExists());
    EXPECT_FALSE(job.InputSoundUsed());
    // The score spans 4.5 views, but the default page mode exports the one view, so it counts as a
    // single page.
    EXPECT_EQ(job.PageCount(), 1u);
    EXPECT_DOUBLE_EQ(job.PageDuration(), 10.0);
    EXPECT_EQ(Name(job.ExportTitle()), "My Score");
    EXPECT_EQ(job.ScoreCtxSize(), (ZGSize{400.0, 300.0}));
}

TEST(ZKScoxpParamTest, CountsPagesAndTheirOverlap) {
    struct Row {
        const char* what;
        double width;
        double span;
        uint32_t mode;
        uint32_t aspect;
        uint32_t userCount;
        double userOverlap;
        bool best;
        uint32_t pages;
        double overlap;
        bool bestApplied;
    };
    // Pages are 1 + (span - width) / (width × (1 - overlap)), rounded up: 4000 with an overlap of
    // 0.25 gives 1 + 3000 / 750 = 5. The best overlap spreads the excess over the joints: (5000 -
    // 4500) / 4 / 1000 = 0.125. For a span of 1200 it would be 0.8, above the limit of 0.5, so the
    // user's overlap stays. An excess of 0.0005 page is dropped, one of 0.002 adds a page.
    const Row rows[] = {
        {"4.5 pages", 1000, 4500, 3, 1, 9999, 0.0, false, 5, 0.0, false},
        {"4.5 pages, best overlap", 1000, 4500, 3, 1, 9999, 0.0, true, 5, 0.125, true},
        {"one page, best overlap", 1000, 1000, 3, 1, 9999, 0.2, true, 1, 0.2, false},
        {"fraction dropped", 1000, 3000.5, 3, 1, 9999, 0.0, false, 3, 0.0, false},
        {"fraction kept", 1000, 3002, 3, 1, 9999, 0.0, false, 4, 0.0, false},
        {"best overlap above a half", 1000, 1200, 3, 1, 9999, 0.0, true, 2, 0.0, false},
        {"user count below the maximum", 1000, 4500, 2, 1, 3, 0.0, true, 3, 0.0, false},
        {"user count at the maximum", 1000, 4500, 2, 1, 5, 0.0, true, 5, 0.125, true},
        {"overlap a quarter", 1000, 4000, 3, 1, 9999, 0.25, false, 5, 0.25, false},
        {"strip ignores overlaps", 1000, 4500, 3, 2, 9999, 0.25, true, 5, 0.0, false},
        {"a view without width", 0, 4500, 3, 1, 9999, 0.0, true, 0, 0.0, false},
        {"one view", 1000, 4500, 1, 1, 9999, 0.25, true, 1, 0.0, false},
    };
    for (const Row& row : rows) {
        ZKScoxpParam job = Job(row.width, row.span);
        job.SetOptionBestOverlap(row.best);
        job.SetPageMode(row.mode);
        job.SetPageAspect(row.aspect);
        job.SetPageOverlap(row.userOverlap);
        // This comes last because the count is compared with the maximum that mode, aspect and
        // overlap allow. A 5 where 5 pages fit means up to the end, so the best overlap applies; a
        // 3 cuts the score short and it does not.
        job.SetPageCount(row.userCount);
        EXPECT_EQ(job.PageCount(), row.pages) << row.what;
        EXPECT_DOUBLE_EQ(job.PageOverlap(true), row.overlap) << row.what;
        EXPECT_EQ(job.IsBestOverlapApplied(), row.bestApplied) << row.what;
    }
}

TEST(ZKScoxpParamTest, PagesTileTheScoreAndEndAtItsEndWithTheBestOverlap) {
    ZKScoxpParam job = Job(1000.0, 4500.0, 200.0);
    job.SetPageMode(ZKScoxpParam::kPageModeAll);
    ASSERT_TRUE(job.IsBestOverlapApplied());
    ASSERT_EQ(job.PageCount(), 5u);
    EXPECT_DOUBLE_EQ(job.GlobalDuration(), 45.0);
    EXPECT_DOUBLE_EQ(job.GlobalTimeBeg(), 2.0);
    EXPECT_DOUBLE_EQ(job.GlobalTimeEnd(), 47.0);
    for (unsigned int page = 1; page <= 5; ++page) {
        const ZGRect map = job.ScoreMapBounds(page);
        // An overlap of 0.125 makes a page advance by 875, so page 5 starts at 200 + 3500 = 3700
        // and ends at 4700, exactly where the score ends.
        EXPECT_DOUBLE_EQ(map.x0, 200.0 + 875.0 * (page - 1)) << page;
        EXPECT_DOUBLE_EQ(map.Width(), 1000.0) << page;
        EXPECT_EQ(map.y1, 100.0);
    }
    EXPECT_DOUBLE_EQ(job.ScoreMapBounds(5).x1, 4700.0);
    // Pages count from 1; page 0 gives an empty rectangle.
    EXPECT_TRUE(job.ScoreMapBounds(0).IsEmpty());

    // Without the best overlap the last page passes the end.
    job.SetOptionBestOverlap(false);
    // Pages now advance by 1000: the fifth runs from 4200 to 5200, 500 past the score, and the
    // duration grows to five full pages.
    EXPECT_DOUBLE_EQ(job.ScoreMapBounds(5).x1, 5200.0);
    EXPECT_DOUBLE_EQ(job.GlobalDuration(), 50.0);
    // One view: the view, whatever the page.
    job.SetPageMode(ZKScoxpParam::kPageModeView);
    EXPECT_EQ(job.ScoreMapBounds(7), job.ViewMapRect());
}

TEST(ZKScoxpParamTest, ClampsWhatItIsGiven) {
    ZKScoxpParam job = Job(1000.0, 4500.0);
    job.SetPageMode(0);
    EXPECT_EQ(job.PageMode(), 1u);
    job.SetPageMode(7);
    EXPECT_EQ(job.PageMode(), 3u);
    job.SetPageAspect(0);
    EXPECT_EQ(job.PageAspect(), 1u);
    job.SetPageAspect(9);
    EXPECT_EQ(job.PageAspect(), 2u);
    job.SetPageAspect(1);

    // NaN compares false with both limits, so it needs a rule of its own and becomes 0; infinity
    // is cut to 0.5 like other large values.
    const struct {
        double given;
        double stored;
    } overlaps[] = {{0.99, 0.5}, {-1.0, 0.0}, {std::nan(""), 0.0}, {0.3, 0.3},
                    {std::numeric_limits<double>::infinity(), 0.5}};
    for (const auto& overlap : overlaps) {
        job.SetPageOverlap(overlap.given);
        EXPECT_EQ(job.UserPageOverlap(), overlap.stored) << overlap.given;
    }

    job.SetPageMode(ZKScoxpParam::kPageModeFromView);
    job.SetPageCount(0);
    EXPECT_EQ(job.UserPageCount(), 1u);
    job.SetPageCount(2);
    EXPECT_EQ(job.UserPageCount(), 2u);
    // The overlap is still 0.5 from the loop, so the maximum is 1 + 3500 / 500 = 8. A count equal
    // to it is stored as 9999, meaning as many as there are, while the 2 above is kept as given.
    job.SetPageCount(job.PageCountMax());
    EXPECT_EQ(job.UserPageCount(), 9999u);
    job.SetPageMode(ZKScoxpParam::kPageModeAll);
    job.SetPageCount(123456);
    EXPECT_EQ(job.UserPageCount(), 9999u);

    job.SetImageQuality(0);
    EXPECT_EQ(job.StoredImageQuality(), 1u);
    job.SetMovieImgQuality(1000);
    EXPECT_EQ(job.StoredMovieImgQuality(), 100u);
    job.SetMovieSndQuality(55);
    EXPECT_EQ(job.MovieSndQuality(), 55u);
    job.SetOptionFlags(0xFFFF);
    EXPECT_EQ(job.OptionFlags(), 0x777u);
}

TEST(ZKScoxpParamTest, CountsAtMostTheMaximumOfPagesForAFarSymbol) {
    // A score reaching 1e300 divides into more pages than any integer holds.
    ZKScoxpParam job = Job(1000.0, 1e300);
    job.SetPageMode(ZKScoxpParam::kPageModeAll);
    // The quotient is about 1e297, and converting such a double to an integer is undefined, so the
    // limit of 9999 has to be applied before the conversion.
    EXPECT_EQ(job.PageCount(), 9999u);
    EXPECT_TRUE(std::isfinite(job.GlobalDuration()));
    // 9999 pages come nowhere near the end of this score, so there is no excess to spread over
    // them.
    EXPECT_FALSE(job.IsBestOverlapApplied());
    job.SetPageMode(ZKScoxpParam::kPageModeFromView);
    EXPECT_EQ(job.PageCount(), 9999u);
}

TEST(ZKScoxpParamTest, SizesThePictureWithItsRulebars) {
    ZKScoxpParam job = Job(1000.0, 4500.0);
    job.SetOptionProportional(false);
    job.SetOptionShowRulebarV(true);
    EXPECT_EQ(job.ImageCtxSize(), (ZGSize{418.0, 318.0}));
    EXPECT_EQ(job.ImageCtxBounds(), (ZGRect{0.0, 0.0, 418.0, 318.0}));
    // The horizontal rulebar takes the 18 above the score, and the vertical one the 18 to its
    // right, from 400 to 418.
    EXPECT_EQ(job.ScoreCtxBounds(), (ZGRect{0.0, 18.0, 400.0, 318.0}));
    job.SetPageAspect(ZKScoxpParam::kPageAspectContinuous);
    EXPECT_EQ(job.ImageCtxSize(), (ZGSize{400.0, 318.0}));
    // A strip reports 0x8 and loses 0x4 although the vertical rulebar is still switched on; going
    // back to separate pages brings 0x4 back.
    EXPECT_EQ(job.OptionFlagsForExternals(), 0x1u | 0x2u | 0x8u);
    job.SetPageAspect(ZKScoxpParam::kPageAspectSeparated);
    EXPECT_EQ(job.OptionFlagsForExternals(), 0x7u);

    // The given width includes the rulebar of 18, and the score gets the rest, rounded and kept
    // within 32 to 8174: 20 leaves 2 and becomes 32, 9000 leaves 8982 and becomes 8174, 518.5
    // leaves 500.5 and rounds up to 501.
    const struct {
        double x;
        double width;
    } widths[] = {{20.0, 32.0}, {9000.0, 8174.0}, {518.4, 500.0}, {518.5, 501.0}};
    for (const auto& w : widths) {
        job.SetImageCtxSizeX(w.x);
        EXPECT_EQ(job.ScoreCtxSize().width, w.width) << w.x;
    }
    job.SetImageCtxSizeY(218.0);
    EXPECT_EQ(job.ScoreCtxSize().height, 200.0);

    // Proportional: the height follows the width of the 400 × 300 view.
    job.SetOptionProportional(true);
    // 818 - 18 = 800 is twice the width of the view, so the height becomes 2 × 300. Below, the
    // height leads instead: 168 - 18 = 150 gives a width of 200.
    job.SetImageCtxSizeX(818.0);
    EXPECT_EQ(job.ScoreCtxSize(), (ZGSize{800.0, 600.0}));
    EXPECT_DOUBLE_EQ(job.CurrentCtxScoreProportion(), 2.0);
    job.SetImageCtxSizeY(168.0);
    EXPECT_EQ(job.ScoreCtxSize(), (ZGSize{200.0, 150.0}));
}

TEST(ZKScoxpParamTest, LooksTypesUpAndReselectsTheMoviesFormats) {
    ZKScoxpParam job = Job(1000.0, 4500.0);
    job.SetImageType(1u);
    EXPECT_EQ(Name(job.ImageType().Name()), "Png");
    job.SetImageQuality(30);
    // Png has no quality setting, so 100 is reported whatever was set; the 30 stays stored for a
    // format that uses it.
    EXPECT_EQ(job.ImageQuality(), 100u);
    EXPECT_FALSE(job.HasUserImageQuality());
    job.SetImageType(5u);
    EXPECT_EQ(Name(job.ImageType().Name()), "");

    job.SetMovieImgType(1u);
    job.SetMovieSndType(2u);
    EXPECT_EQ(Name(job.MovieImgType().Name()), "Png");
    EXPECT_EQ(Name(job.MovieSndType().Name()), "Wav");
    job.SetMovieType(0u);
    // Html5 offers both Png and Wav, so choosing it leaves the formats picked before in place.
    EXPECT_EQ(Name(job.MovieImgType().Name()), "Png");
    EXPECT_EQ(Name(job.MovieSndType().Name()), "Wav");

    const ZKScoxpMovieType other("Other", "mov", true, "Tiff,Jpeg", "Aiff");
    job.SetMovieType(other);
    // Png is not in this movie's list, so its first picture format takes over. For sound the
    // fallback is the second entry, and with Aiff alone there is none, which leaves an empty type.
    EXPECT_EQ(Name(job.MovieImgType().Name()), "Tiff");
    EXPECT_EQ(Name(job.MovieSndType().Name()), "");
    job.SetKind(ZKScoxpParam::kKindMovie);
    EXPECT_TRUE(job.IsExportToAtomicFile());
    EXPECT_EQ(Name(job.ExportFilePath().String()), "/tmp/Export/My Score.mov");
    job.SetMovieType(1u);
    // Index 1 is past the single movie type. The empty type offers no formats, so the picture
    // format is emptied with it.
    EXPECT_EQ(Name(job.MovieType().Name()), "");
    EXPECT_EQ(Name(job.MovieImgType().Name()), "");
    EXPECT_FALSE(job.IsExportToDirectory());

    job.SetMovieType(kZKScoxpMovieTypeHTML5);
    EXPECT_EQ(Name(job.MovieSndType().Name()), "Mp3");
    EXPECT_TRUE(job.IsExportToDirectory());
    EXPECT_EQ(Name(job.ExportDirPath().String()), "/tmp/Export/My Score.zono/");
    job.SetKind(ZKScoxpParam::kKindImages);
    job.SetImageType(kZKScoxpImageTypeJPEG);
    EXPECT_TRUE(job.IsExportToAtomicFile());
    EXPECT_EQ(Name(job.ExportFilePath().String()), "/tmp/Export/My Score.jpg");
}

// The folder proposed for a movie or a picture series is the document's name without its
// extension, numbered past every entry of that name: the document's own file, a folder, a link or
// a FIFO. Taking the proposal never asks to replace anything.
TEST(ZKScoxpParamTest, ProposesAFolderNamedLikeTheDocumentThatNothingHasYet) {
    TestFolder folder;
    struct Row {
        const char* document;
        std::vector<const char*> taken;  // a trailing "/" makes a folder, "|" a FIFO, "@" a link
        const char* proposed;
    };
    // A number follows the name directly, as in Demo1, but after a space when the name itself
    // contains one, as in "My Piece 1". "Plain" has no extension to drop, so its own file already
    // takes the name; ".zks" is treated as a name and not as an extension.
    const Row rows[] = {
        {"Demo.zks", {"Demo.zks"}, "Demo/"},
        {"Demo.zks", {"Demo.zks", "Demo/"}, "Demo1/"},
        {"Demo.zks", {"Demo.zks", "Demo", "Demo1/"}, "Demo2/"},
        {"Demo.zks", {"Demo@", "Demo1|"}, "Demo2/"},
        {"My Piece.zks", {"My Piece.zks", "My Piece/"}, "My Piece 1/"},
        {"Plain", {"Plain"}, "Plain1/"},
        {".zks", {}, ".zks/"},
    };
    int index = 0;
    for (const Row& row : rows) {
        const std::string place = folder.MakeFolder("row" + std::to_string(index++));
        for (std::string name : row.taken) {
            const char kind = name.back();
            if (kind == '/' || kind == '|' || kind == '@') name.pop_back();
            const std::string path = place + name;
            if (kind == '/') {
                std::filesystem::create_directory(path);
            } else if (kind == '|') {
                ASSERT_EQ(mkfifo(path.c_str(), 0600), 0) << path;
            } else if (kind == '@') {
                // The target does not exist, so a check that follows links would take the name for
                // free; the link itself has to count.
                std::filesystem::create_symlink(place + "nowhere", path);
            } else {
                std::ofstream(path) << "x";
            }
        }
        const ZKScoxpParam job(nullptr, kView, ZKFilePath(place + row.document), {400.0, 300.0},
                               {0.0, 0.0, 100.0, 100.0}, {0.0, 0.0, 100.0, 100.0},
                               kZGRulebarStyle_TimeDefault, kZGRulebarStyle_FreqDefault);
        EXPECT_EQ(Name(job.ProposedExportDirPath().String()), place + row.proposed) << row.document;
        // The export path itself is left as it was.
        EXPECT_EQ(Name(job.ExportPath().String()), place + row.document) << row.document;
    }
}

ZKScoxpPrefs PrefsFrom(ZKDictionary&& dictionary) {
    ZKScoxpPrefs prefs;
    // Defaults come first, so that keys missing from the dictionary keep a usable value.
    // CheckSettings comes last, because reading takes numbers that are out of range as they are.
    prefs.SetupDefaults();
    prefs.ReadFromDictionary(dictionary);
    prefs.CheckSettings();
    return prefs;
}

TEST(ZKScoxpParamTest, TakesSettingsOutOfEveryRangeInsideThem) {
    for (const double overlap : {0.99, std::nan(""), -1.0}) {
        for (const uint32_t quality : {0u, 1000u}) {
            ZKDictionary stored;
            stored.SetValue("PageCount", ZKValueSetasUInt(0));
            stored.SetValue("PageMode", ZKValueSetasUInt(7));
            stored.SetValue("PageAspect", ZKValueSetasUInt(0));
            stored.SetValue("PageOverlap", ZKValueSetasFloat64(overlap));
            stored.SetValue("ImageQuality", ZKValueSetasUInt(quality));
            stored.SetValue("MovieImgQuality", ZKValueSetasUInt(quality));
            stored.SetValue("MovieSndQuality", ZKValueSetasUInt(quality));
            stored.SetValue("OptionFlags", ZKValueSetasUInt(0xFFFF));
            const ZKScoxpPrefs prefs = PrefsFrom(std::move(stored));
            ZKScoxpParam job = Job(1000.0, 4500.0);
            prefs.CopyExportPrefsToParam(&job);
            const std::string what = std::to_string(overlap) + " " + std::to_string(quality);
            EXPECT_GE(job.PageMode(), 1u) << what;
            EXPECT_LE(job.PageMode(), 3u) << what;
            EXPECT_GE(job.PageAspect(), 1u) << what;
            EXPECT_LE(job.PageAspect(), 2u) << what;
            EXPECT_GE(job.UserPageCount(), 1u) << what;
            EXPECT_LE(job.UserPageCount(), 9999u) << what;
            EXPECT_GE(job.UserPageOverlap(), 0.0) << what;
            EXPECT_LE(job.UserPageOverlap(), 0.5) << what;
            for (const uint32_t q : {job.StoredImageQuality(), job.StoredMovieImgQuality(),
                                     job.StoredMovieSndQuality()}) {
                EXPECT_GE(q, 1u) << what;
                EXPECT_LE(q, 100u) << what;
            }
            // No bit outside the mask 0x777 may survive from the 0xFFFF stored above.
            EXPECT_EQ(job.OptionFlags() & ~0x777u, 0u) << what;
            EXPECT_GE(job.PageCount(), 1u) << what;
            EXPECT_LE(job.PageCount(), 9999u) << what;
            EXPECT_TRUE(std::isfinite(job.GlobalDuration())) << what;
            EXPECT_GE(job.GlobalDuration(), job.PageDuration()) << what;
        }
    }
}

TEST(ZKScoxpParamTest, RoundTripsSettingsThroughAJob) {
    ZKScoxpPrefs defaults;
    defaults.SetupDefaults();
    ZKDictionary stored;
    stored.SetValue("PageMode", ZKValueSetasUInt(2));
    stored.SetValue("PageAspect", ZKValueSetasUInt(1));
    stored.SetValue("PageCount", ZKValueSetasUInt(3));
    stored.SetValue("PageOverlap", ZKValueSetasFloat64(0.25));
    stored.SetValue("ImageType", ZKValueSetasZKString("Tiff"));
    stored.SetValue("ImageQuality", ZKValueSetasUInt(33));
    stored.SetValue("MovieImgType", ZKValueSetasZKString("Png"));
    stored.SetValue("MovieImgQuality", ZKValueSetasUInt(44));
    stored.SetValue("MovieSndType", ZKValueSetasZKString("Wav"));
    stored.SetValue("MovieSndQuality", ZKValueSetasUInt(55));
    stored.SetValue("OptionFlags", ZKValueSetasUInt(0x145));
    const ZKScoxpPrefs chosen = PrefsFrom(std::move(stored));
    // If the chosen settings equalled the defaults, the second round of the loop would prove
    // nothing.
    ASSERT_FALSE(chosen.IsEqual(defaults));

    // as_const gives both pointers the same type, which the braced list needs.
    for (const ZKScoxpPrefs* prefs : {&std::as_const(defaults), &chosen}) {
        ZKScoxpParam job = Job(1000.0, 4500.0);
        prefs->CopyExportPrefsToParam(&job);
        // No SetupDefaults here: whatever equals the original must have come out of the job.
        ZKScoxpPrefs back;
        back.CopyExportPrefsFromParam(job);
        EXPECT_TRUE(back.IsEqual(*prefs));
    }
    ZKScoxpParam job = Job(1000.0, 4500.0);
    chosen.CopyExportPrefsToParam(&job);
    EXPECT_EQ(job.PageCount(), 3u);
    EXPECT_DOUBLE_EQ(job.PageOverlap(true), 0.25);
    // Tiff reports 100, yet the stored 33 is kept, so that writing the preferences back loses
    // nothing.
    EXPECT_EQ(job.ImageQuality(), 100u);
    EXPECT_EQ(job.StoredImageQuality(), 33u);
}

}  // namespace
