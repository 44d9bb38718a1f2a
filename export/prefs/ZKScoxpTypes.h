#pragma once

#include "graphics/images/ZGImageFile.h"
#include "kernel/containers/ZTArray.h"
#include "kernel/text/ZKString.h"
#include "sound/descriptions/WKAudioFormat.h"

// A picture format that exports offer: a value with its own copies of the texts.
class ZKScoxpImageType {
public:
    // The null type: empty texts, format 0, no quality.
    ZKScoxpImageType() = default;
    // An empty label takes the name.
    ZKScoxpImageType(const char* name, const char* label, const char* extension,
                     ZGImageFileFormat format, bool hasQuality);

    const ZKString& Name() const { return fName; }
    const ZKString& Label() const { return fLabel; }
    const ZKString& FileExtension() const { return fExtension; }
    ZGImageFileFormat FileFormat() const { return fFormat; }
    // Whether the format has a quality that the user chooses (JPEG).
    bool HasQuality() const { return fHasQuality; }

private:
    ZKString fName;
    ZKString fLabel;
    ZKString fExtension;
    ZGImageFileFormat fFormat = 0;
    bool fHasQuality = false;
};

// A sound format that movies offer; its audio format is made from the extension.
class ZKScoxpSoundType {
public:
    ZKScoxpSoundType() = default;
    ZKScoxpSoundType(const char* name, const char* label, const char* extension, bool hasQuality);

    const ZKString& Name() const { return fName; }
    const ZKString& Label() const { return fLabel; }
    const ZKString& FileExtension() const { return fExtension; }
    const WKAudioFormat& AudioFormat() const { return fFormat; }
    bool HasQuality() const { return fHasQuality; }

private:
    ZKString fName;
    ZKString fLabel;
    ZKString fExtension;
    WKAudioFormat fFormat;
    bool fHasQuality = false;
};

// A movie format with the picture and sound formats it may hold, given as texts of names
// separated by "," or ";". The lists are made from the texts at their first use: each piece
// trimmed and looked up by exact name in ZKScoxpTypes' tables; unknown and empty pieces are
// left out. Main thread only (the lists fill lazily).
class ZKScoxpMovieType {
public:
    ZKScoxpMovieType() = default;
    ZKScoxpMovieType(const char* name, const char* extension, bool singleFile,
                     const char* imageTypes, const char* soundTypes);

    const ZKString& Name() const { return fName; }
    const ZKString& FileExtension() const { return fExtension; }
    // Whether the movie is one file (otherwise a folder).
    bool IsSingleFile() const { return fSingleFile; }

    unsigned int ImgTypeCount() const;
    // Beyond the list: the first entry when a default is asked and the list is not empty, else
    // the null type.
    const ZKScoxpImageType& ImgType(unsigned int index, bool withDefault) const;
    // Not found: the first entry, or the null type for an empty list.
    const ZKScoxpImageType& ImgType(const ZKString& name) const;
    unsigned int SndTypeCount() const;
    // Beyond the list: the second entry when a default is asked and the list holds two, else the
    // null type.
    const ZKScoxpSoundType& SndType(unsigned int index, bool withDefault) const;
    // Not found: the second entry, or the null type with fewer than two.
    const ZKScoxpSoundType& SndType(const ZKString& name) const;

private:
    void FillLists() const;

    ZKString fName;
    ZKString fExtension;
    bool fSingleFile = false;
    ZKString fImageTypesText;
    ZKString fSoundTypesText;
    mutable bool fListsFilled = false;
    mutable ZTArray<ZKScoxpImageType> fImageTypes;
    mutable ZTArray<ZKScoxpSoundType> fSoundTypes;
};

// The fixed tables of formats. Images: "Jpeg", "Png", "Tiff"; sounds: "None", "Mp3", "Wav",
// "Aiff"; movies: "Html5" (a folder of "Jpeg,Png" pictures and "None,Mp3,Wav" sound).
extern const ZKScoxpImageType kZKScoxpImageTypeNull;
extern const ZKScoxpImageType kZKScoxpImageTypeJPEG;
extern const ZKScoxpImageType kZKScoxpImageTypePNG;
extern const ZKScoxpImageType kZKScoxpImageTypeTIFF;
extern const ZKScoxpSoundType kZKScoxpSoundTypeNull;
extern const ZKScoxpSoundType kZKScoxpSoundTypeNONE;
extern const ZKScoxpSoundType kZKScoxpSoundTypeMP3;
extern const ZKScoxpSoundType kZKScoxpSoundTypeWAV;
extern const ZKScoxpSoundType kZKScoxpSoundTypeAIFF;
extern const ZKScoxpMovieType kZKScoxpMovieTypeNull;
extern const ZKScoxpMovieType kZKScoxpMovieTypeHTML5;

// Lookups in the tables. An index beyond a table, or a name that is empty or equals no entry's
// name exactly, gives the default when one is asked (images "Jpeg", sounds "Mp3", movies
// "Html5"), else the null entry.
class ZKScoxpTypes {
public:
    static unsigned int ImageTypeCount();
    static const ZKScoxpImageType& ImageType(unsigned int index, bool withDefault);
    static const ZKScoxpImageType& ImageType(const ZKString& name, bool withDefault);
    static unsigned int SoundTypeCount();
    static const ZKScoxpSoundType& SoundType(unsigned int index, bool withDefault);
    static const ZKScoxpSoundType& SoundType(const ZKString& name, bool withDefault);
    static unsigned int MovieTypeCount();
    static const ZKScoxpMovieType& MovieType(unsigned int index, bool withDefault);
    static const ZKScoxpMovieType& MovieType(const ZKString& name, bool withDefault);
};
