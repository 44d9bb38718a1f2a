/*
 * Computes how a score view is cut into pages, how large each picture is, and where and in which
 * format the result goes. The constructor copies what it needs from the document and its sound,
 * then the setters adjust a job whose page figures are kept as derived state: UpdatePageCount
 * rebuilds the maximum page count, the effective overlap and the best-overlap flag from the two
 * map rectangles, the mode, the aspect, the user's values and the options. A change to one of
 * those inputs must therefore be followed by that call, as the setters here do. ScoreMapBounds and
 * GlobalDuration read the same derived overlap, so page rectangles and total time agree. Picture
 * sizes are separate state, storing the score area without its rulebars.
 */
#include "export/ZKScoxpParam.h"

#include <algorithm>
#include <cmath>

#include "engine/documents/WKDocument.h"
#include "engine/documents/WKTreeHandler.h"
#include "engine/prefs/WKDocPrefs.h"
#include "export/prefs/ZKScoxpPrefs.h"
#include "kernel/files/ZKFileUtils.h"
#include "kernel/text/ZKStringForms.h"
#include "sound/player/WKAudioSource.h"
#include "sound/providers/WKProvider.h"

namespace {

// The fraction of a page below which a last page is dropped rather than started.
constexpr double kPageFractionDropped = 0.001;
// The most pages counted in floating point before the integer part is taken: above the page
// maximum, and far inside the range of the integers.
constexpr double kPageCountCeiling = 10000.0;
constexpr uint32_t kMinQuality = 1;
constexpr uint32_t kMaxQuality = 100;

// Halves go towards positive infinity: 2043.5 gives 2044. Applied after ClampSide it cannot leave
// the range, because both bounds are whole numbers.
double RoundHalfUp(double value) {
    return std::floor(value + 0.5);
}

double ClampSide(double side) {
    // Not a number gives the smallest side.
    if (!(side > kZKScoxpMinCtxSide)) return kZKScoxpMinCtxSide;
    return std::min(side, kZKScoxpMaxCtxSide);
}

uint32_t ClampQuality(uint32_t quality) {
    return std::clamp(quality, kMinQuality, kMaxQuality);
}

}  // namespace

ZKScoxpParam::ZKScoxpParam(const WKDocument* document, ZKNSClientID client,
                           const ZKFilePath& exportPath, const ZGSize& viewSize,
                           const ZGRect& viewMapRect, const ZGRect& scoreMapRect,
                           const ZGRulebarStyle& timeStyle, const ZGRulebarStyle& freqStyle)
    : fViewClient(client),
      fExportPath(exportPath),
      fImageType(kZKScoxpImageTypeJPEG),
      fMovieType(kZKScoxpMovieTypeHTML5),
      fMovieImgType(kZKScoxpImageTypeJPEG),
      fMovieSndType(kZKScoxpSoundTypeMP3),
      fViewMapRect(viewMapRect),
      fScoreMapRect(scoreMapRect),
      fOptionFlags(kZKScoxpDefaultOptionFlags),
      fCursorColor(kZGColorBlack),
      fTimeStyle(timeStyle),
      fFreqStyle(freqStyle) {
    // Without a document the node, the provider and the identifiers keep their null or zero
    // defaults, and the cursor stays black.
    if (document != nullptr) {
        fDocumentID = document->DocumentID();
        fMasterLayerNode = document->TreeHandler().GetNodeMasterLayer();
        fCursorColor = document->Prefs().Player_CursorColor;
        if (const WKAudioSource* source = document->AudioSource(); source != nullptr) {
            fProvider = source->Player().GetAttachedProvider();
        }
    }
    // Path, description and stamp are taken together from the same provider, so the stamp
    // identifies the description that this job was measured with.
    if (fProvider != nullptr) {
        fProviderID = fProvider->GetID();
        fInputSoundPath = fProvider->GetFilePath();
        fInputSoundInfo = fProvider->GetFileInfo();
        fInputSoundStamp = fProvider->GetDescriptionStamp();
    }
    fExportPath.ForceFileSyntax();
    // Both sides end up at least 32, which lets the proportional setters divide by them without a
    // zero check.
    fInitialSize = {RoundHalfUp(ClampSide(viewSize.width)),
                    RoundHalfUp(ClampSide(viewSize.height))};
    fScoreSize = fInitialSize;
    // The score is widened along time to contain the view, so pages that start at the view have at
    // least one page width ahead of them. With a score of 0 to 100 and a view of 50 to 150, the
    // pages may run to 150. The vertical bounds stay as given.
    fScoreMapRect.x0 = std::min(fScoreMapRect.x0, fViewMapRect.x0);
    fScoreMapRect.x1 = std::max(fScoreMapRect.x1, fViewMapRect.x1);
    // Must come last, since the count is derived from the widened score rectangle.
    UpdatePageCount();
}

// Pages.

uint32_t ZKScoxpParam::PageCount() const {
    switch (fPageMode) {
        case kPageModeView: return 1;
        // The user's count only shortens the series; the stored 9999 means as many pages as the
        // score needs.
        case kPageModeFromView: return std::min(fUserPageCount, fPageCountMax);
        case kPageModeAll: return fPageCountMax;
        default: return 0;
    }
}

uint32_t ZKScoxpParam::PageCountMax() const {
    switch (fPageMode) {
        case kPageModeView: return 1;
        case kPageModeFromView:
        case kPageModeAll: return fPageCountMax;
        default: return 0;
    }
}

bool ZKScoxpParam::HasUserPageOverlap() const {
    return fPageAspect == kPageAspectSeparated &&
           (fPageMode == kPageModeFromView || fPageMode == kPageModeAll);
}

double ZKScoxpParam::PageOverlap(bool effective) const {
    if (!HasUserPageOverlap()) return 0.0;
    return effective ? fPageOverlap : fUserPageOverlap;
}

double ZKScoxpParam::PageDuration() const {
    return fViewMapRect.Width() * kZKScoxpSecondsPerMapUnit;
}

double ZKScoxpParam::GlobalTimeBeg() const {
    switch (fPageMode) {
        case kPageModeView:
        case kPageModeFromView: return fViewMapRect.x0 * kZKScoxpSecondsPerMapUnit;
        case kPageModeAll: return fScoreMapRect.x0 * kZKScoxpSecondsPerMapUnit;
        default: return 0.0;
    }
}

// Each page after the first adds only its part that does not overlap, and the last counts in full.
// Three pages of 1 second with an overlap of 0.25 last 2 * 0.75 + 1 = 2.5 seconds.
double ZKScoxpParam::GlobalDuration() const {
    // In floating point and over at least one page: a job without pages still covers one, and
    // no count minus one wraps around.
    const double pages = std::max(1.0, static_cast<double>(PageCount()));
    const double overlap = PageOverlap(true);
    return (pages - 1.0) * (1.0 - overlap) * PageDuration() + PageDuration();
}

// The page count is rebuilt because the mode decides where the pages start and whether the user's
// count can hold back the best overlap.
void ZKScoxpParam::SetPageMode(uint32_t mode) {
    fPageMode = std::clamp<uint32_t>(mode, kPageModeView, kPageModeAll);
    UpdatePageCount();
}

void ZKScoxpParam::SetPageAspect(uint32_t aspect) {
    fPageAspect = std::clamp<uint32_t>(aspect, kPageAspectSeparated, kPageAspectContinuous);
    UpdatePageCount();
}

void ZKScoxpParam::SetPageCount(uint32_t count) {
    // Compared with the maximum from before this change. Storing 9999 rather than the number keeps
    // the request for all pages alive when the maximum later grows, for example after a larger
    // overlap.
    if (fPageMode == kPageModeFromView && count >= fPageCountMax) {
        fUserPageCount = kZKScoxpMaxPageCount;
    } else {
        fUserPageCount = std::clamp<uint32_t>(count, 1, kZKScoxpMaxPageCount);
    }
    // The user's count does not change the maximum, but it decides whether the best overlap may
    // apply.
    UpdatePageCount();
}

void ZKScoxpParam::SetPageOverlap(double overlap) {
    fUserPageOverlap = overlap > 0.0 ? std::min(overlap, kZKScoxpMaxPageOverlap) : 0.0;
    UpdatePageCount();
}

// Meaningful for the two series modes only; the single-view mode is handled by the callers before
// they ask for a start.
double ZKScoxpParam::PagesStart() const {
    return fPageMode == kPageModeFromView ? fViewMapRect.x0 : fScoreMapRect.x0;
}

// Derives the page count from the span to cover. With a span of 250, a width of 100 and no
// overlap, d is 1.5 + 1 = 2.5, which rounds up to 3 pages. The results are cleared first, so each
// early return leaves a consistent state: one page for a view, otherwise none.
void ZKScoxpParam::UpdatePageCount() {
    fPageCountMax = 0;
    fPageOverlap = 0.0;
    fBestOverlapApplied = false;
    if (fPageMode == kPageModeView) {
        fPageCountMax = 1;
        return;
    }
    if (fPageMode != kPageModeFromView && fPageMode != kPageModeAll) return;
    double overlap = fPageAspect == kPageAspectSeparated ? fUserPageOverlap : 0.0;
    const double span = fScoreMapRect.x1 - PagesStart();
    const double width = fViewMapRect.Width();
    const double step = (1.0 - overlap) * width;
    // Written as a negation so that a value that is not a number also ends here, before it can
    // reach the division.
    if (!(span > 0.0 && width > 0.0 && step > 0.0)) return;
    // Counted in floating point and bounded before the integer part is taken: a far symbol
    // makes the quotient larger than any integer.
    double d = (span - width) / step + 1.0;
    d = std::clamp(d, 1.0, kPageCountCeiling);
    // Clamping lets a value that is not a number through, as infinite bounds can produce, and
    // converting it to an integer would be undefined.
    if (d != d) d = 1.0;
    double e = std::floor(d);
    // A remainder above the threshold gets a page of its own: 2.5 becomes 3, while 2.0005 stays 2
    // and leaves the last sliver of the score uncovered.
    if (d - e > kPageFractionDropped) e += 1.0;
    const uint32_t n =
        static_cast<uint32_t>(std::clamp(e, 1.0, static_cast<double>(kZKScoxpMaxPageCount)));
    // The best overlap spreads n pages so that the last ends exactly at the score's end. It needs
    // two pages to have a gap to adjust, and in the from-view mode a user count that does not cut
    // the series short, since otherwise the last page would not be made.
    if (fPageAspect == kPageAspectSeparated && n >= 2 && HasOption(kZKScoxpOptionBestOverlap) &&
        (fPageMode == kPageModeAll || fUserPageCount >= n)) {
        // Solves (n - 1) * (1 - c) * width + width = span for c. A span of 250 and a width of 100
        // with 3 pages give 1 - 1.5 / 2 = 0.25, so the pages start at 0, 75 and 150 and the last
        // ends at 250.
        const double c = 1.0 - (span / width - 1.0) / static_cast<double>(n - 1);
        // Outside the range the user's overlap stays. A dropped sliver makes c negative, and a
        // span of 210 with a width of 100 and a user overlap of 0.5 gives 4 pages and c of about
        // 0.63, above the limit.
        if (c >= 0.0 && c <= kZKScoxpMaxPageOverlap) {
            overlap = c;
            fBestOverlapApplied = true;
        }
    }
    fPageCountMax = n;
    fPageOverlap = overlap;
}

// Paths.

ZKString ZKScoxpParam::ExportTitle() const {
    return fExportPath.ShortFileName();
}

ZKFilePath ZKScoxpParam::ExportDirPath() const {
    ZKFilePath path = fExportPath;
    path.ForceDirectorySyntax();
    return path;
}

// Works on a copy, so proposing a folder leaves the job's own path as it was. The extension is
// removed while the path still has file syntax.
ZKFilePath ZKScoxpParam::ProposedExportDirPath() const {
    ZKFilePath path = fExportPath;
    if (!path.ShortFileName().IsEmpty()) path.RemoveExtension();
    path.ForceDirectorySyntax();
    ZKFileUtils::SearchUnusedDirNameInDir(&path, nullptr, nullptr);
    return path;
}

ZKString ZKScoxpParam::ExportFileExtension() const {
    if (fKind == kKindMovie) return fMovieType.FileExtension();
    if (fKind == kKindImages) return fImageType.FileExtension();
    return ZKString();
}

ZKFilePath ZKScoxpParam::ExportFilePath() const {
    ZKFilePath path = fExportPath;
    path.SetExtension(ExportFileExtension());
    return path;
}

// A movie type without a name counts as neither a file nor a directory, and so do print jobs.
// Pictures depend on the mode, not on the count: a series of one page still goes to a directory.
bool ZKScoxpParam::IsExportToAtomicFile() const {
    if (fKind == kKindMovie) return !fMovieType.Name().IsEmpty() && fMovieType.IsSingleFile();
    if (fKind == kKindImages) return fPageMode == kPageModeView;
    return false;
}

bool ZKScoxpParam::IsExportToDirectory() const {
    if (fKind == kKindMovie) return !fMovieType.Name().IsEmpty() && !fMovieType.IsSingleFile();
    if (fKind == kKindImages) return fPageMode == kPageModeFromView || fPageMode == kPageModeAll;
    return false;
}

void ZKScoxpParam::SetExportFilePath(const ZKFilePath& path) {
    fExportPath = path;
    fExportPath.ForceFileSyntax();
}

// The path is kept in file syntax even for a folder; ExportDirPath converts a copy back.
void ZKScoxpParam::SetExportDirPath(const ZKFilePath& path) {
    SetExportFilePath(path);
}

bool ZKScoxpParam::InputSoundUsed() const {
    return InputSoundExists() && fMovieSndType.Name() != kZKScoxpSoundTypeNONE.Name();
}

// Formats.

uint32_t ZKScoxpParam::ImageQuality() const {
    return fImageType.HasQuality() ? fImageQuality : kMaxQuality;
}

uint32_t ZKScoxpParam::MovieImgQuality() const {
    return fMovieImgType.HasQuality() ? fMovieImgQuality : kMaxQuality;
}

uint32_t ZKScoxpParam::MovieSndQuality() const {
    return fMovieSndType.HasQuality() ? fMovieSndQuality : kMaxQuality;
}

void ZKScoxpParam::SetImageType(unsigned int index) {
    fImageType = ZKScoxpTypes::ImageType(index, false);
}

// The index refers to the current movie type's own list, so the movie type has to be set first.
void ZKScoxpParam::SetMovieImgType(unsigned int index) {
    fMovieImgType = fMovieType.ImgType(index, false);
}

void ZKScoxpParam::SetMovieSndType(unsigned int index) {
    fMovieSndType = fMovieType.SndType(index, false);
}

// The type is replaced before the lookups because they search the new type's lists for the old
// format names.
void ZKScoxpParam::SetMovieType(const ZKScoxpMovieType& type) {
    fMovieType = type;
    fMovieImgType = ZKScoxpImageType(fMovieType.ImgType(fMovieImgType.Name()));
    fMovieSndType = ZKScoxpSoundType(fMovieType.SndType(fMovieSndType.Name()));
}

void ZKScoxpParam::SetMovieType(unsigned int index) {
    SetMovieType(ZKScoxpTypes::MovieType(index, false));
}

void ZKScoxpParam::SetImageQuality(uint32_t quality) {
    fImageQuality = ClampQuality(quality);
}

void ZKScoxpParam::SetMovieImgQuality(uint32_t quality) {
    fMovieImgQuality = ClampQuality(quality);
}

void ZKScoxpParam::SetMovieSndQuality(uint32_t quality) {
    fMovieSndQuality = ClampQuality(quality);
}

// Sizes.

bool ZKScoxpParam::HasVerticalRulebar() const {
    return HasOption(kZKScoxpOptionShowRulebarV) && fPageAspect == kPageAspectSeparated;
}

ZGSize ZKScoxpParam::ImageCtxSize() const {
    return {fScoreSize.width + (HasVerticalRulebar() ? kZKScoxpRulebarThickness : 0.0),
            fScoreSize.height +
                (HasOption(kZKScoxpOptionShowRulebarH) ? kZKScoxpRulebarThickness : 0.0)};
}

ZGRect ZKScoxpParam::ImageCtxBounds() const {
    const ZGSize size = ImageCtxSize();
    return {0.0, 0.0, size.width, size.height};
}

// The horizontal rulebar takes the first 18 points in y, and the vertical one lies past the
// score's right edge. A 640 by 480 score with both gives a picture of 658 by 498 and a score from
// (0, 18) to (640, 498).
ZGRect ZKScoxpParam::ScoreCtxBounds() const {
    const double r = HasOption(kZKScoxpOptionShowRulebarH) ? kZKScoxpRulebarThickness : 0.0;
    return {0.0, r, fScoreSize.width, fScoreSize.height + r};
}

double ZKScoxpParam::CurrentCtxScoreProportion() const {
    if (!HasOption(kZKScoxpOptionProportional)) return 1.0;
    return fScoreSize.width / fInitialSize.width;
}

void ZKScoxpParam::SetImageCtxSizeX(double width) {
    const double w =
        ClampSide(HasVerticalRulebar() ? width - kZKScoxpRulebarThickness : width);
    if (!HasOption(kZKScoxpOptionProportional)) {
        fScoreSize.width = RoundHalfUp(w);
        return;
    }
    // The height follows the first view's proportions, not the current size, so repeated changes
    // do not accumulate rounding. The width is then recomputed from the clamped height: from 1000
    // by 4000, a width of 4000 asks for a height of 16000, which is cut to 8174, and the width
    // becomes 2044.
    const double h = ClampSide(w * fInitialSize.height / fInitialSize.width);
    fScoreSize.width = RoundHalfUp(fInitialSize.width * h / fInitialSize.height);
    fScoreSize.height = RoundHalfUp(h);
}

void ZKScoxpParam::SetImageCtxSizeY(double height) {
    const double h = ClampSide(
        HasOption(kZKScoxpOptionShowRulebarH) ? height - kZKScoxpRulebarThickness : height);
    if (!HasOption(kZKScoxpOptionProportional)) {
        fScoreSize.height = RoundHalfUp(h);
        return;
    }
    // Mirrors SetImageCtxSizeX with the height leading: the width is clamped, then the height is
    // recomputed from it to keep the proportions.
    const double w = ClampSide(h * fInitialSize.width / fInitialSize.height);
    fScoreSize.height = RoundHalfUp(fInitialSize.height * w / fInitialSize.width);
    fScoreSize.width = RoundHalfUp(w);
}

ZGRect ZKScoxpParam::ScoreMapBounds(unsigned int page) const {
    if (fPageMode == kPageModeView) return fViewMapRect;
    if ((fPageMode != kPageModeFromView && fPageMode != kPageModeAll) || page == 0) return {};
    const double width = fViewMapRect.Width();
    const double step = (1.0 - PageOverlap(true)) * width;
    if (!(step > 0.0)) return {};
    // Computed from the page number rather than by adding steps, so rounding errors do not build
    // up along the series. With a start of 0, a width of 100 and an overlap of 0.25, page 3 covers
    // 150 to 250. The page number is not checked against PageCount.
    const double x0 = PagesStart() + step * static_cast<double>(page - 1);
    return {x0, fViewMapRect.y0, x0 + width, fViewMapRect.y1};
}

// Options.

void ZKScoxpParam::SetOption(uint32_t bit, bool on) {
    fOptionFlags = on ? fOptionFlags | bit : fOptionFlags & ~bit;
}

void ZKScoxpParam::SetOptionFlags(uint32_t flags) {
    const bool proportional = (flags & kZKScoxpOptionProportional) != 0;
    // The proportional bit is held back until the other bits are stored, because
    // SetOptionProportional resizes the picture and needs the new rulebar options to do so.
    fOptionFlags = flags & kZKScoxpOptionMask & ~kZKScoxpOptionProportional;
    SetOptionProportional(proportional);
    // The best-overlap bit may have changed with the flags.
    UpdatePageCount();
}

void ZKScoxpParam::SetOptionProportional(bool on) {
    SetOption(kZKScoxpOptionProportional, on);
    if (on) {
        // SetImageCtxSizeX expects the rulebar included and subtracts it again, so it is added
        // here to keep the score's width and fit the height to it.
        SetImageCtxSizeX(fScoreSize.width +
                         (HasVerticalRulebar() ? kZKScoxpRulebarThickness : 0.0));
    }
}

void ZKScoxpParam::SetOptionBestOverlap(bool on) {
    SetOption(kZKScoxpOptionBestOverlap, on);
    UpdatePageCount();
}

// Bit 0x008 tells the movie page about the strip and lies outside the option mask. Flags 0x307
// give 0x00B for a continuous strip, with the vertical rulebar bit dropped, and 0x007 for
// separated pages.
uint32_t ZKScoxpParam::OptionFlagsForExternals() const {
    if (fPageAspect == kPageAspectContinuous) {
        return (fOptionFlags & (kZKScoxpOptionShowPlayCursor | kZKScoxpOptionShowRulebarH)) |
               kZKScoxpExternalContinuous;
    }
    return fOptionFlags & 0xF;
}

ZKString ZKScoxpParam::GetCursorColorString() const {
    char text[64];
    strSetasZGColor(text, fCursorColor, true);
    return ZKString(text);
}
