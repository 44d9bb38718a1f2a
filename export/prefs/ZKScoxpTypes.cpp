/*
 * Defines the fixed picture, sound and movie formats and finds them by index or by name. The
 * lookups return references to the constants themselves, or to entries in a movie format's own
 * lists. A movie format starts with names only; its first list access resolves them through the
 * same tables and stores copies. An empty name marks the null types, and the list filling relies
 * on that to drop names it cannot find.
 */
#include "export/prefs/ZKScoxpTypes.h"

#include <iterator>

#include "kernel/text/ZKStringArray.h"

const ZKScoxpImageType kZKScoxpImageTypeNull;
const ZKScoxpImageType kZKScoxpImageTypeJPEG("Jpeg", "", "jpg", kZGImageFileJPEG, true);
const ZKScoxpImageType kZKScoxpImageTypePNG("Png", "", "png", kZGImageFilePNG, false);
const ZKScoxpImageType kZKScoxpImageTypeTIFF("Tiff", "", "tif", kZGImageFileTIFF, false);
const ZKScoxpSoundType kZKScoxpSoundTypeNull;
const ZKScoxpSoundType kZKScoxpSoundTypeNONE("None", "", "", false);
const ZKScoxpSoundType kZKScoxpSoundTypeMP3("Mp3", "", "mp3", true);
const ZKScoxpSoundType kZKScoxpSoundTypeWAV("Wav", "", "wav", false);
const ZKScoxpSoundType kZKScoxpSoundTypeAIFF("Aiff", "", "aiff", false);
const ZKScoxpMovieType kZKScoxpMovieTypeNull;
// The order of the names matters: the first picture and the second sound are the fallbacks, here
// "Jpeg" and "Mp3". A sound put in before "Mp3" would change the default.
const ZKScoxpMovieType kZKScoxpMovieTypeHTML5("Html5", "", false, "Jpeg,Png", "None,Mp3,Wav");

namespace {

// Pointers, so that the tables are ready before any constructor runs.
const ZKScoxpImageType* const kImageTypes[] = {&kZKScoxpImageTypeJPEG, &kZKScoxpImageTypePNG,
                                               &kZKScoxpImageTypeTIFF};
// The position is the index that SoundType takes: 0 gives "None" and 3 gives "Aiff".
const ZKScoxpSoundType* const kSoundTypes[] = {&kZKScoxpSoundTypeNONE, &kZKScoxpSoundTypeMP3,
                                               &kZKScoxpSoundTypeWAV, &kZKScoxpSoundTypeAIFF};
const ZKScoxpMovieType* const kMovieTypes[] = {&kZKScoxpMovieTypeHTML5};

// N comes from the table itself, so a new entry widens the valid range without another change. The
// index is unsigned, so a converted -1 is a huge number and takes the fallback path.
template <class Type, size_t N>
const Type& LowAt(const Type* const (&table)[N], unsigned int index, bool withDefault,
                  const Type& fallback, const Type& null) {
    if (index < N) return *table[index];
    return withDefault ? fallback : null;
}

// Compares names exactly and returns the first match. An empty name skips the search and goes
// straight to the fallback or null entry.
template <class Type, size_t N>
const Type& LowNamed(const Type* const (&table)[N], const ZKString& name, bool withDefault,
                     const Type& fallback, const Type& null) {
    if (!name.IsEmpty()) {
        for (const Type* entry : table) {
            if (entry->Name() == name) return *entry;
        }
    }
    return withDefault ? fallback : null;
}

// The entry named so in a movie's list; not found, the entry at fallbackIndex or the null type.
template <class Type>
const Type& LowInList(const ZTArray<Type>& list, const ZKString& name, unsigned int fallbackIndex,
                      const Type& null) {
    for (const Type& entry : list) {
        if (entry.Name() == name) return entry;
    }
    // In the "Html5" sounds an unknown name with fallback index 1 gives "Mp3"; in a list of one
    // sound it gives the null type.
    return fallbackIndex < list.size() ? list[fallbackIndex] : null;
}

}  // namespace

// The label is read through its pointer, so it must not be null; an empty text is the way to ask
// for the name.
ZKScoxpImageType::ZKScoxpImageType(const char* name, const char* label, const char* extension,
                                   ZGImageFileFormat format, bool hasQuality)
    : fName(name),
      fLabel(*label != 0 ? label : name),
      fExtension(extension),
      fFormat(format),
      fHasQuality(hasQuality) {}

ZKScoxpSoundType::ZKScoxpSoundType(const char* name, const char* label, const char* extension,
                                   bool hasQuality)
    : fName(name),
      fLabel(*label != 0 ? label : name),
      fExtension(extension),
      fFormat(WKAudioFormatFromZKString(extension)),
      fHasQuality(hasQuality) {}

// Stores the names without looking them up, so constructing a movie format does not depend on the
// picture and sound constants being built already.
ZKScoxpMovieType::ZKScoxpMovieType(const char* name, const char* extension, bool singleFile,
                                   const char* imageTypes, const char* soundTypes)
    : fName(name),
      fExtension(extension),
      fSingleFile(singleFile),
      fImageTypesText(imageTypes),
      fSoundTypesText(soundTypes) {}

// Fills both lists once; every list accessor calls it first. A copy made before the filling
// carries the texts and fills its own lists, and a copy made afterwards carries the finished lists
// with the flag. After the filling the lists stay unchanged, which keeps returned references
// usable while the movie format lives and is not assigned to.
void ZKScoxpMovieType::FillLists() const {
    if (fListsFilled) return;
    fListsFilled = true;
    for (const ZKString& name : fImageTypesText.SplitToArray(",;")) {
        // Asks for no default: otherwise an unknown name would add a second "Jpeg" instead of
        // being dropped.
        const ZKScoxpImageType& type = ZKScoxpTypes::ImageType(name, false);
        if (!type.Name().IsEmpty()) fImageTypes.push_back(type);
    }
    for (const ZKString& name : fSoundTypesText.SplitToArray(",;")) {
        const ZKScoxpSoundType& type = ZKScoxpTypes::SoundType(name, false);
        if (!type.Name().IsEmpty()) fSoundTypes.push_back(type);
    }
}

unsigned int ZKScoxpMovieType::ImgTypeCount() const {
    FillLists();
    return static_cast<unsigned int>(fImageTypes.size());
}

const ZKScoxpImageType& ZKScoxpMovieType::ImgType(unsigned int index, bool withDefault) const {
    FillLists();
    if (index < fImageTypes.size()) return fImageTypes[index];
    return withDefault && !fImageTypes.empty() ? fImageTypes[0] : kZKScoxpImageTypeNull;
}

// Unlike the index form this has no switch for the default: a caller that must detect an unknown
// name has to compare the name of the result.
const ZKScoxpImageType& ZKScoxpMovieType::ImgType(const ZKString& name) const {
    FillLists();
    return LowInList(fImageTypes, name, 0, kZKScoxpImageTypeNull);
}

unsigned int ZKScoxpMovieType::SndTypeCount() const {
    FillLists();
    return static_cast<unsigned int>(fSoundTypes.size());
}

const ZKScoxpSoundType& ZKScoxpMovieType::SndType(unsigned int index, bool withDefault) const {
    FillLists();
    if (index < fSoundTypes.size()) return fSoundTypes[index];
    // For "Html5", index 7 gives "Mp3" with a default and the null type without one.
    return withDefault && fSoundTypes.size() >= 2 ? fSoundTypes[1] : kZKScoxpSoundTypeNull;
}

const ZKScoxpSoundType& ZKScoxpMovieType::SndType(const ZKString& name) const {
    FillLists();
    return LowInList(fSoundTypes, name, 1, kZKScoxpSoundTypeNull);
}

unsigned int ZKScoxpTypes::ImageTypeCount() {
    return static_cast<unsigned int>(std::size(kImageTypes));
}

// The default is a named constant, not entry 0, so reordering the table does not change it.
const ZKScoxpImageType& ZKScoxpTypes::ImageType(unsigned int index, bool withDefault) {
    return LowAt(kImageTypes, index, withDefault, kZKScoxpImageTypeJPEG, kZKScoxpImageTypeNull);
}

const ZKScoxpImageType& ZKScoxpTypes::ImageType(const ZKString& name, bool withDefault) {
    return LowNamed(kImageTypes, name, withDefault, kZKScoxpImageTypeJPEG, kZKScoxpImageTypeNull);
}

unsigned int ZKScoxpTypes::SoundTypeCount() {
    return static_cast<unsigned int>(std::size(kSoundTypes));
}

const ZKScoxpSoundType& ZKScoxpTypes::SoundType(unsigned int index, bool withDefault) {
    return LowAt(kSoundTypes, index, withDefault, kZKScoxpSoundTypeMP3, kZKScoxpSoundTypeNull);
}

const ZKScoxpSoundType& ZKScoxpTypes::SoundType(const ZKString& name, bool withDefault) {
    return LowNamed(kSoundTypes, name, withDefault, kZKScoxpSoundTypeMP3, kZKScoxpSoundTypeNull);
}

unsigned int ZKScoxpTypes::MovieTypeCount() {
    return static_cast<unsigned int>(std::size(kMovieTypes));
}

// With one entry, index 0 gives "Html5" either way, and index 1 gives it only when a default is
// asked.
const ZKScoxpMovieType& ZKScoxpTypes::MovieType(unsigned int index, bool withDefault) {
    return LowAt(kMovieTypes, index, withDefault, kZKScoxpMovieTypeHTML5, kZKScoxpMovieTypeNull);
}

const ZKScoxpMovieType& ZKScoxpTypes::MovieType(const ZKString& name, bool withDefault) {
    return LowNamed(kMovieTypes, name, withDefault, kZKScoxpMovieTypeHTML5, kZKScoxpMovieTypeNull);
}
