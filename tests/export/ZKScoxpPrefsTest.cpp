/*
 * Checks the tables of picture, sound and movie formats and the export preferences that refer to
 * them. Formats are looked up by index or by name, and a failed lookup gives either an empty type
 * or a default; a movie type has its own lists, which limit what can go with it. Preferences start
 * empty, get their defaults from SetupDefaults, then read a dictionary over them, and
 * CheckSettings corrects the values afterwards.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "export/prefs/ZKScoxpPrefs.h"
#include "export/prefs/ZKScoxpTypes.h"
#include "kernel/values/ZKDictionary.h"
#include "kernel/values/ZKValueHelpers.h"

namespace {

std::string Name(const ZKString& name) {
    return name.c_str();
}

TEST(ZKScoxpTypesTest, LooksFormatsUpByIndexAndName) {
    struct Row {
        const char* what;
        std::string got;
        std::string expected;
    };
    // The flag decides what a failed lookup gives: the default format when true, a type with an
    // empty name when false. Indexes start at 0, so 3 is one past the three picture formats. Names
    // are compared with their case, so "tiff" is not "Tiff".
    const Row rows[] = {
        {"image 1", Name(ZKScoxpTypes::ImageType(1, false).Name()), "Png"},
        {"image 3", Name(ZKScoxpTypes::ImageType(3, false).Name()), ""},
        {"image 3 default", Name(ZKScoxpTypes::ImageType(3, true).Name()), "Jpeg"},
        {"image Tiff", Name(ZKScoxpTypes::ImageType("Tiff", false).Name()), "Tiff"},
        {"image tiff", Name(ZKScoxpTypes::ImageType("tiff", false).Name()), ""},
        {"image empty default", Name(ZKScoxpTypes::ImageType("", true).Name()), "Jpeg"},
        {"sound 0", Name(ZKScoxpTypes::SoundType(0, false).Name()), "None"},
        {"sound 4 default", Name(ZKScoxpTypes::SoundType(4, true).Name()), "Mp3"},
        {"sound Ogg", Name(ZKScoxpTypes::SoundType("Ogg", false).Name()), ""},
        {"sound Aiff", Name(ZKScoxpTypes::SoundType("Aiff", true).Name()), "Aiff"},
        {"movie 1", Name(ZKScoxpTypes::MovieType(1, false).Name()), ""},
        {"movie Flash default", Name(ZKScoxpTypes::MovieType("Flash", true).Name()), "Html5"},
    };
    for (const Row& row : rows) EXPECT_EQ(row.got, row.expected) << row.what;
    EXPECT_EQ(ZKScoxpTypes::ImageTypeCount(), 3u);
    EXPECT_EQ(ZKScoxpTypes::SoundTypeCount(), 4u);
    EXPECT_EQ(ZKScoxpTypes::MovieTypeCount(), 1u);
    EXPECT_EQ(Name(kZKScoxpImageTypeTIFF.FileExtension()), "tif");
    EXPECT_EQ(kZKScoxpImageTypePNG.FileFormat(), kZGImageFilePNG);
    EXPECT_EQ(Name(kZKScoxpSoundTypeMP3.Label()), "Mp3");
    EXPECT_EQ(Name(WKAudioFormatToZKString(kZKScoxpSoundTypeAIFF.AudioFormat())), "aiff");
    EXPECT_TRUE(kZKScoxpImageTypeJPEG.HasQuality());
    EXPECT_FALSE(kZKScoxpSoundTypeWAV.HasQuality());
}

TEST(ZKScoxpTypesTest, BuildsAMoviesListsFromItsTexts) {
    // Commas and semicolons both separate, spaces around a name are dropped, and empty or unknown
    // entries such as Bmp are skipped. That leaves Png and Tiff.
    const ZKScoxpMovieType movie("Test", "mov", true, " Png ;Bmp,,Tiff", "Wav");
    ASSERT_EQ(movie.ImgTypeCount(), 2u);
    EXPECT_EQ(Name(movie.ImgType(0, false).Name()), "Png");
    EXPECT_EQ(Name(movie.ImgType(1, false).Name()), "Tiff");
    EXPECT_EQ(Name(movie.ImgType(2, true).Name()), "Png");
    EXPECT_EQ(Name(movie.ImgType(2, false).Name()), "");
    // The lookup by name takes no flag: a format that the movie does not offer gives the first of
    // its list.
    EXPECT_EQ(Name(movie.ImgType("Jpeg").Name()), "Png");
    // With one sound format there is no second one to fall back on.
    EXPECT_EQ(movie.SndTypeCount(), 1u);
    EXPECT_EQ(Name(movie.SndType(5, true).Name()), "");
    EXPECT_EQ(Name(movie.SndType("Mp3").Name()), "");
    EXPECT_EQ(Name(movie.SndType("Wav").Name()), "Wav");

    const ZKScoxpMovieType& html = kZKScoxpMovieTypeHTML5;
    EXPECT_EQ(html.SndTypeCount(), 3u);
    EXPECT_EQ(Name(html.SndType(7, true).Name()), "Mp3");
    // Aiff is a known sound format, but this movie does not offer it, so Mp3 stands in.
    EXPECT_EQ(Name(html.SndType("Aiff").Name()), "Mp3");
    EXPECT_FALSE(html.IsSingleFile());
    EXPECT_EQ(kZKScoxpMovieTypeNull.ImgTypeCount(), 0u);
    EXPECT_EQ(Name(kZKScoxpMovieTypeNull.ImgType("Jpeg").Name()), "");
}

void ExpectDefaults(const ZKScoxpPrefs& prefs) {
    EXPECT_EQ(prefs.PageMode(), 1u);
    EXPECT_EQ(prefs.PageAspect(), 1u);
    EXPECT_EQ(prefs.PageCount(), 9999u);
    EXPECT_EQ(prefs.PageOverlap(), 0.0);
    EXPECT_EQ(Name(prefs.ImageType().Name()), "Jpeg");
    EXPECT_EQ(prefs.ImageQuality(), 80u);
    EXPECT_EQ(Name(prefs.MovieType().Name()), "Html5");
    EXPECT_EQ(Name(prefs.MovieImgType().Name()), "Jpeg");
    EXPECT_EQ(prefs.MovieImgQuality(), 80u);
    EXPECT_EQ(Name(prefs.MovieSndType().Name()), "Mp3");
    EXPECT_EQ(prefs.MovieSndQuality(), 80u);
    EXPECT_EQ(prefs.OptionFlags(), 0x773u);
}

TEST(ZKScoxpPrefsTest, StartsEmptyAndSetsUpTheDefaults) {
    ZKScoxpPrefs prefs;
    // A new object holds zeros and empty types, so SetupDefaults has to run before the settings
    // are used.
    EXPECT_EQ(prefs.PageCount(), 0u);
    EXPECT_TRUE(prefs.ImageType().Name().IsEmpty());
    prefs.SetupDefaults();
    ExpectDefaults(prefs);
}

TEST(ZKScoxpPrefsTest, ReadsUnknownOrMissingFormatsAsTheDefaults) {
    ZKDictionary dictionary;
    // Gif and Flash are unknown, while Tiff and Aiff exist but do not go with an Html5 movie. The
    // negative count and the quality given as text are not accepted as unsigned numbers. Each of
    // the six leaves the default in place.
    dictionary.SetValue("ImageType", ZKValueSetasZKString("Gif"));
    dictionary.SetValue("MovieType", ZKValueSetasZKString("Flash"));
    dictionary.SetValue("MovieImgType", ZKValueSetasZKString("Tiff"));
    dictionary.SetValue("MovieSndType", ZKValueSetasZKString("Aiff"));
    dictionary.SetValue("PageCount", ZKValueSetasSInt(-4));
    dictionary.SetValue("ImageQuality", ZKValueSetasZKString("90"));
    ZKScoxpPrefs prefs;
    prefs.SetupDefaults();
    prefs.ReadFromDictionary(dictionary);
    ExpectDefaults(prefs);

    // An empty dictionary must not wipe the defaults.
    ZKScoxpPrefs empty;
    empty.SetupDefaults();
    empty.ReadFromDictionary(ZKDictionary());
    ExpectDefaults(empty);
}

TEST(ZKScoxpPrefsTest, RoundTripsThroughADictionary) {
    ZKDictionary stored;
    stored.SetValue("PageMode", ZKValueSetasUInt(3));
    stored.SetValue("PageAspect", ZKValueSetasUInt(2));
    stored.SetValue("PageCount", ZKValueSetasUInt(12));
    stored.SetValue("PageOverlap", ZKValueSetasFloat64(0.25));
    stored.SetValue("ImageType", ZKValueSetasZKString("Tiff"));
    stored.SetValue("ImageQuality", ZKValueSetasUInt(300));  // not range-checked
    stored.SetValue("MovieImgType", ZKValueSetasZKString("Png"));
    stored.SetValue("MovieImgQuality", ZKValueSetasUInt(10));
    stored.SetValue("MovieSndType", ZKValueSetasZKString("Wav"));
    stored.SetValue("MovieSndQuality", ZKValueSetasUInt(20));
    stored.SetValue("OptionFlags", ZKValueSetasUInt(0x4));
    ZKScoxpPrefs prefs;
    prefs.SetupDefaults();
    prefs.ReadFromDictionary(stored);
    EXPECT_EQ(prefs.ImageQuality(), 300u);
    EXPECT_EQ(Name(prefs.MovieImgType().Name()), "Png");

    ZKDictionary written;
    EXPECT_EQ(prefs.WriteToDictionary(&written), 0);
    // The eleven keys stored above and MovieType, which kept its default and is written all the
    // same.
    EXPECT_EQ(written.Count(), 12u);
    EXPECT_EQ(Name(ZKValueGetasZKString(written.GetValue("MovieType"))), "Html5");
    // Left without defaults on purpose: a value that was not written would stay zero or empty and
    // make the two differ.
    ZKScoxpPrefs again;
    again.ReadFromDictionary(written);
    EXPECT_TRUE(again.IsEqual(prefs));

    ZKScoxpPrefs defaults;
    defaults.SetupDefaults();
    // Shows that IsEqual can also say no, without which the equality above would mean little.
    EXPECT_FALSE(defaults.IsEqual(prefs));
    EXPECT_TRUE(defaults.IsEqual(defaults));
}

TEST(ZKScoxpPrefsTest, CheckTurnsAnOverlapThatIsNotANumberIntoNone) {
    ZKDictionary stored;
    stored.SetValue("PageOverlap", ZKValueSetasFloat64(std::numeric_limits<double>::quiet_NaN()));
    ZKScoxpPrefs prefs;
    prefs.SetupDefaults();
    prefs.ReadFromDictionary(stored);
    prefs.CheckSettings();
    // NaN equals nothing, itself included, so this comparison would fail if one were left.
    EXPECT_EQ(prefs.PageOverlap(), 0.0);
}

}  // namespace
