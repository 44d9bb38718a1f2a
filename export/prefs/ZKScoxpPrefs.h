#pragma once

#include <cstdint>

#include "export/prefs/ZKScoxpTypes.h"

class ZKDictionary;
class ZKScoxpParam;

// The option flags of a new export: every option but the vertical rulebar.
inline constexpr uint32_t kZKScoxpDefaultOptionFlags = 0x773;

// The user's last export choices, remembered in the application preferences and given to every
// new export: the page mode, aspect, count and overlap, the picture, movie and movie sound
// formats with their qualities, and the option flags. A value; main thread only.
class ZKScoxpPrefs {
public:
    // Everything zero or empty (the null types); SetupDefaults gives the defaults.
    ZKScoxpPrefs() = default;

    // Page mode 1, aspect 1, count 9999 (all), overlap 0, "Jpeg" at 80, "Html5" with "Jpeg" at
    // 80 and "Mp3" at 80, flags kZKScoxpDefaultOptionFlags.
    void SetupDefaults();
    // Values out of their ranges are kept (the export's own setters clamp them when a job takes
    // them), but an overlap that is not a number becomes 0, so that the settings always equal
    // themselves.
    void CheckSettings();
    // The same object, or every setting equal (formats by name).
    bool IsEqual(const ZKScoxpPrefs& other) const;

    // The twelve settings from a job (its user page count and overlap), and into one through
    // its setters, which keep every value in range, ending with its page count brought up to
    // date. Compiled with the export, above the engine.
    void CopyExportPrefsFromParam(const ZKScoxpParam& param);
    void CopyExportPrefsToParam(ZKScoxpParam* param) const;

    // Keys "PageMode", "PageAspect", "PageCount", "ImageQuality", "MovieImgQuality",
    // "MovieSndQuality", "OptionFlags" (unsigned integers), "PageOverlap" (real), "ImageType",
    // "MovieType", "MovieImgType", "MovieSndType" (format names). Reading keeps the current
    // value of an absent or mistyped number and checks no range; a format name that is absent or
    // unknown gives "Jpeg", "Html5", the movie's first picture format and its second sound
    // format. 0.
    int ReadFromDictionary(const ZKDictionary& dictionary);
    // Sets the twelve keys, formats by name. 0.
    int WriteToDictionary(ZKDictionary* dictionary) const;

    uint32_t PageMode() const { return fPageMode; }
    uint32_t PageAspect() const { return fPageAspect; }
    uint32_t PageCount() const { return fPageCount; }
    double PageOverlap() const { return fPageOverlap; }
    const ZKScoxpImageType& ImageType() const { return fImageType; }
    uint32_t ImageQuality() const { return fImageQuality; }
    const ZKScoxpMovieType& MovieType() const { return fMovieType; }
    const ZKScoxpImageType& MovieImgType() const { return fMovieImgType; }
    uint32_t MovieImgQuality() const { return fMovieImgQuality; }
    const ZKScoxpSoundType& MovieSndType() const { return fMovieSndType; }
    uint32_t MovieSndQuality() const { return fMovieSndQuality; }
    uint32_t OptionFlags() const { return fOptionFlags; }

private:
    uint32_t fPageMode = 0;
    uint32_t fPageAspect = 0;
    uint32_t fPageCount = 0;
    double fPageOverlap = 0.0;
    ZKScoxpImageType fImageType;
    uint32_t fImageQuality = 0;
    ZKScoxpMovieType fMovieType;
    ZKScoxpImageType fMovieImgType;
    uint32_t fMovieImgQuality = 0;
    ZKScoxpSoundType fMovieSndType;
    uint32_t fMovieSndQuality = 0;
    uint32_t fOptionFlags = 0;
};
