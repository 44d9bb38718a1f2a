// Application preferences files. Input: the file's bytes, read as a property list into the
// preferences. Whatever the input, every ranged value ends inside its range, and the preferences
// written and read again are equal to those read. The export settings read, handed to an export
// job, give a job inside every range whose pages span a finite time.
#include <cstdint>
#include <cmath>
#include <cstdlib>

#include "engine/prefs/WKPrefs.h"
#include "export/ZKScoxpParam.h"
#include "export/prefs/ZKScoxpPrefs.h"
#include "fuzz/fuzz_support.h"
#include "kernel/system/ZKStatus.h"
#include "kernel/text/ZKString.h"
#include "kernel/values/ZKDictionary.h"

namespace {

template <class T>
bool Within(T value, T low, T high) {
    return value >= low && value <= high;
}

void CheckRanges(const WKPrefs& prefs) {
    const WKPrefsValues& v = prefs.Values();
    Check(Within(v.Internal_VerboseLevel, 0u, 9u));
    Check(Within(v.Repository_KeepMode, 0u, 5u));
    Check(Within(v.Provider_SimultaneousLoad, 1u, 16u));
    Check(Within(v.Provider_SoundMaxSizeMB, 1u, 4095u));
    Check(Within(v.Provider_ReadBlockSizeMB, 1u, 4095u));
    Check(Within(v.Player_MinSelDuration, 0.0001, 0.01));
    Check(Within(v.Engine_ResamplingQuality, 0u, 2u));
    Check(Within(v.Engine_BornFadeDuration, 0.0001, 0.01));
    Check(Within(v.Engine_SpanFadeDuration, 0.0001, 0.01));
    Check(Within(v.Engine_ZoneFadeDuration, 0.0001, 0.01));
    Check(Within(v.Engine_OlapsysFadeDuration, 0.0001, 0.01));
    Check(Within(v.PortAudio_SampleRate, 100.0, 200000.0));
    Check(Within(v.PortAudio_BufferSize, 8u, 50000u));
    const WKDocPrefs& doc = prefs.DefaultDocPrefs();
    Check(Within(doc.Spectro_WindSizeL2, 7u, 13u));
    Check(Within(doc.Spectro_WindStepL2, 7u, doc.Spectro_WindSizeL2));
}

void CheckExportJob(const ZKScoxpPrefs& settings) {
    // A view of 10 s over a score of 45 s, and one reaching far beyond any page count.
    for (const double end : {4500.0, 1e300}) {
        ZKScoxpParam job(nullptr, 1, "/tmp/Fuzz.zono", {400.0, 300.0}, {0.0, 0.0, 1000.0, 100.0},
                         {0.0, 0.0, end, 100.0}, kZGRulebarStyle_TimeDefault,
                         kZGRulebarStyle_FreqDefault);
        settings.CopyExportPrefsToParam(&job);
        Check(Within(job.PageMode(), 1u, 3u));
        Check(Within(job.PageAspect(), 1u, 2u));
        Check(Within(job.UserPageCount(), 1u, 9999u));
        Check(Within(job.UserPageOverlap(), 0.0, 0.5));
        Check(Within(job.PageOverlap(true), 0.0, 0.5));
        Check(Within(job.StoredImageQuality(), 1u, 100u));
        Check(Within(job.StoredMovieImgQuality(), 1u, 100u));
        Check(Within(job.StoredMovieSndQuality(), 1u, 100u));
        Check((job.OptionFlags() & ~kZKScoxpOptionMask) == 0);
        Check(Within(job.PageCount(), 1u, 9999u));
        Check(!job.ImageType().Name().IsEmpty() && !job.MovieType().Name().IsEmpty());
        Check(std::isfinite(job.GlobalDuration()) && job.GlobalDuration() >= job.PageDuration());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const ZKString text(reinterpret_cast<const char*>(data), static_cast<unsigned int>(size));
    ZKDictionary file;
    if (file.LoadFromXmlString(text, true, nullptr) != kZKNoErr) return 0;
    WKPrefs prefs;
    prefs.ReadFromDictionary(file);
    CheckRanges(prefs);
    CheckExportJob(prefs.DefaultExportPrefs());

    ZKDictionary written;
    prefs.WriteToDictionary(&written);
    WKPrefs again;
    again.ReadFromDictionary(written);
    Check(again.AreEqualMemberValues(prefs));
    Check(again.RubricLibPaths() == prefs.RubricLibPaths());
    Check(again.DefaultExportPrefs().IsEqual(prefs.DefaultExportPrefs()));
    // The document preferences keep the sound's relative path as last read, which the stored
    // form does not hold: their stored forms are compared instead.
    ZKDictionary rewritten;
    again.WriteToDictionary(&rewritten);
    Check(rewritten.IsEqual(written));
    return 0;
}
