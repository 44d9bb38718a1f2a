/*
 * Holds the remembered export settings: gives their defaults, compares two sets and carries them
 * to and from a dictionary. Numbers travel as they are; formats travel as names and are looked up
 * again in the tables of ZKScoxpTypes. The movie's picture and sound formats are looked up in the
 * lists of the movie format just read, so that one has to come first. Reading does not run
 * CheckSettings, so a caller that wants its rule applies it afterwards.
 */
#include "export/prefs/ZKScoxpPrefs.h"

#include "kernel/values/ZKDictionary.h"
#include "kernel/values/ZKValueHelpers.h"

namespace {

// One picture of the current view, separated pages, every page.
constexpr uint32_t kDefaultPageMode = 1;
constexpr uint32_t kDefaultPageAspect = 1;
constexpr uint32_t kDefaultPageCount = 9999;
constexpr uint32_t kDefaultQuality = 80;

// The field keeps its old value when the key gives no number, so it must hold a meaningful value
// before the call.
void LowReadUInt(const ZKDictionary& dictionary, const char* key, uint32_t* field) {
    ZKValueGetasUInt(dictionary.GetValue(key), field, false);
}

const ZKString& LowReadName(const ZKDictionary& dictionary, const char* key) {
    return ZKValueGetasZKString(dictionary.GetValue(key));
}

}  // namespace

// The movie's picture and sound formats must stand in the lists of the movie format chosen here,
// or a write followed by a read would replace them.
void ZKScoxpPrefs::SetupDefaults() {
    fPageMode = kDefaultPageMode;
    fPageAspect = kDefaultPageAspect;
    fPageCount = kDefaultPageCount;
    fPageOverlap = 0.0;
    fImageType = kZKScoxpImageTypeJPEG;
    fImageQuality = kDefaultQuality;
    fMovieType = kZKScoxpMovieTypeHTML5;
    fMovieImgType = kZKScoxpImageTypeJPEG;
    fMovieImgQuality = kDefaultQuality;
    fMovieSndType = kZKScoxpSoundTypeMP3;
    fMovieSndQuality = kDefaultQuality;
    fOptionFlags = kZKScoxpDefaultOptionFlags;
}

void ZKScoxpPrefs::CheckSettings() {
    // Only a NaN differs from itself; infinities and negative overlaps pass through unchanged.
    if (fPageOverlap != fPageOverlap) fPageOverlap = 0.0;
}

// A NaN overlap would make a copy unequal to its source, although the first test still finds the
// object equal to itself.
bool ZKScoxpPrefs::IsEqual(const ZKScoxpPrefs& other) const {
    if (&other == this) return true;
    return fPageMode == other.fPageMode && fPageAspect == other.fPageAspect &&
           fPageCount == other.fPageCount && fPageOverlap == other.fPageOverlap &&
           fImageType.Name() == other.fImageType.Name() && fImageQuality == other.fImageQuality &&
           fMovieType.Name() == other.fMovieType.Name() &&
           fMovieImgType.Name() == other.fMovieImgType.Name() &&
           fMovieImgQuality == other.fMovieImgQuality &&
           fMovieSndType.Name() == other.fMovieSndType.Name() &&
           fMovieSndQuality == other.fMovieSndQuality && fOptionFlags == other.fOptionFlags;
}

int ZKScoxpPrefs::ReadFromDictionary(const ZKDictionary& dictionary) {
    LowReadUInt(dictionary, "PageMode", &fPageMode);
    LowReadUInt(dictionary, "PageAspect", &fPageAspect);
    LowReadUInt(dictionary, "PageCount", &fPageCount);
    ZKValueGetasFloat64(dictionary.GetValue("PageOverlap"), &fPageOverlap, false);
    fImageType = ZKScoxpTypes::ImageType(LowReadName(dictionary, "ImageType"), true);
    LowReadUInt(dictionary, "ImageQuality", &fImageQuality);
    // Must precede the two lookups that use its lists. With "Html5", a stored "Wav" is found,
    // while "Aiff" is not in the list and becomes "Mp3", and "Tiff" becomes "Jpeg".
    fMovieType = ZKScoxpTypes::MovieType(LowReadName(dictionary, "MovieType"), true);
    fMovieImgType = fMovieType.ImgType(LowReadName(dictionary, "MovieImgType"));
    LowReadUInt(dictionary, "MovieImgQuality", &fMovieImgQuality);
    fMovieSndType = fMovieType.SndType(LowReadName(dictionary, "MovieSndType"));
    LowReadUInt(dictionary, "MovieSndQuality", &fMovieSndQuality);
    LowReadUInt(dictionary, "OptionFlags", &fOptionFlags);
    return 0;
}

// A null format is written as an empty name, which ReadFromDictionary turns into a default, so
// such a setting does not survive the round trip.
int ZKScoxpPrefs::WriteToDictionary(ZKDictionary* dictionary) const {
    dictionary->SetValue("PageMode", ZKValueSetasUInt(fPageMode));
    dictionary->SetValue("PageAspect", ZKValueSetasUInt(fPageAspect));
    dictionary->SetValue("PageCount", ZKValueSetasUInt(fPageCount));
    dictionary->SetValue("PageOverlap", ZKValueSetasFloat64(fPageOverlap));
    dictionary->SetValue("ImageType", ZKValueSetasZKString(fImageType.Name()));
    dictionary->SetValue("ImageQuality", ZKValueSetasUInt(fImageQuality));
    dictionary->SetValue("MovieType", ZKValueSetasZKString(fMovieType.Name()));
    dictionary->SetValue("MovieImgType", ZKValueSetasZKString(fMovieImgType.Name()));
    dictionary->SetValue("MovieImgQuality", ZKValueSetasUInt(fMovieImgQuality));
    dictionary->SetValue("MovieSndType", ZKValueSetasZKString(fMovieSndType.Name()));
    dictionary->SetValue("MovieSndQuality", ZKValueSetasUInt(fMovieSndQuality));
    dictionary->SetValue("OptionFlags", ZKValueSetasUInt(fOptionFlags));
    return 0;
}
