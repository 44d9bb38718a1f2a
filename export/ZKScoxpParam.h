#pragma once

#include <cstdint>

#include "export/prefs/ZKScoxpTypes.h"
#include "graphics/geometry/ZGColor.h"
#include "graphics/geometry/ZGPoint.h"
#include "graphics/geometry/ZGRect.h"
#include "graphics/rulebar/ZGRulebarStyle.h"
#include "kernel/files/ZKFilePath.h"
#include "objects/plugin/ZKNSClientID.h"
#include "sound/descriptions/WKAudioFileInfo.h"
#include "sound/providers/WKProviderID.h"

class WKDocument;
class WKProvider;
class ZKNode;

// The option bits of an export job.
inline constexpr uint32_t kZKScoxpOptionShowPlayCursor = 0x001;
inline constexpr uint32_t kZKScoxpOptionShowRulebarH = 0x002;
inline constexpr uint32_t kZKScoxpOptionShowRulebarV = 0x004;
inline constexpr uint32_t kZKScoxpOptionPrintImageToFit = 0x010;
inline constexpr uint32_t kZKScoxpOptionPrintDocTitle = 0x020;
inline constexpr uint32_t kZKScoxpOptionPrintPageNum = 0x040;
inline constexpr uint32_t kZKScoxpOptionHighResolution = 0x100;
inline constexpr uint32_t kZKScoxpOptionProportional = 0x200;
inline constexpr uint32_t kZKScoxpOptionBestOverlap = 0x400;
// Every bit that has a meaning; the others are dropped when flags are taken whole.
inline constexpr uint32_t kZKScoxpOptionMask = 0x777;
// What the movie page is told beside the first four options: the pages form one strip.
inline constexpr uint32_t kZKScoxpExternalContinuous = 0x008;

// The thickness in points of the rulebars drawn beside a page's score.
inline constexpr double kZKScoxpRulebarThickness = 18.0;
// The bounds of a picture's score size in points (and of the view size a job starts from).
inline constexpr double kZKScoxpMinCtxSide = 32.0;
inline constexpr double kZKScoxpMaxCtxSide = 8174.0;
// The most pages an export makes.
inline constexpr uint32_t kZKScoxpMaxPageCount = 9999;
// The largest overlap of consecutive pages.
inline constexpr double kZKScoxpMaxPageOverlap = 0.5;
// Seconds per map unit along the time axis.
inline constexpr double kZKScoxpSecondsPerMapUnit = 0.01;

// One export or print job: which document and view, where to write, how the score is cut into
// pages, the picture size, the formats with their qualities and the options. A value: copies
// share the node and the provider (not owned) and copy everything else. Every setter keeps its
// field in range, so that a job made from any remembered settings asks for at most
// kZKScoxpMaxPageCount pages over a finite duration.
class ZKScoxpParam {
public:
    enum TKind : uint32_t { kKindNone = 0, kKindImages = 1, kKindMovie = 2, kKindPrint = 3 };
    enum TPageMode : uint32_t { kPageModeView = 1, kPageModeFromView = 2, kPageModeAll = 3 };
    enum TPageAspect : uint32_t { kPageAspectSeparated = 1, kPageAspectContinuous = 2 };

    // A job of the document's view: the view client, the export path, the view's drawing size in
    // pixels, the map rectangle it shows, the score's map bounds and the rulebar styles. A null
    // document gives a job without layers or sound.
    ZKScoxpParam(const WKDocument* document, ZKNSClientID client, const ZKFilePath& exportPath,
                 const ZGSize& viewSize, const ZGRect& viewMapRect, const ZGRect& scoreMapRect,
                 const ZGRulebarStyle& timeStyle, const ZGRulebarStyle& freqStyle);

    ZKNode* MasterLayerNode() const { return fMasterLayerNode; }
    // The node pages are drawn from; a worker gives its copy the one the document has now.
    void SetMasterLayerNode(ZKNode* node) { fMasterLayerNode = node; }
    ZKNSClientID ViewClient() const { return fViewClient; }
    WKProvider* SoundProvider() const { return fProvider; }
    // The document the job was made from (0 without one) and its sound's provider (0 without).
    uint32_t DocumentID() const { return fDocumentID; }
    WKProviderID ProviderID() const { return fProviderID; }

    uint32_t Kind() const { return fKind; }
    void SetKind(uint32_t kind) { fKind = kind; }

    // Pages.
    uint32_t PageMode() const { return fPageMode; }
    uint32_t PageAspect() const { return fPageAspect; }
    uint32_t UserPageCount() const { return fUserPageCount; }
    double UserPageOverlap() const { return fUserPageOverlap; }
    uint32_t PageCount() const;
    uint32_t PageCountMax() const;
    bool HasUserPageCount() const { return fPageMode == kPageModeFromView; }
    bool HasUserPageOverlap() const;
    // The effective overlap when asked, else the user's; 0 where pages do not overlap.
    double PageOverlap(bool effective) const;
    bool IsBestOverlapApplied() const { return fBestOverlapApplied; }
    double PageDuration() const;
    double GlobalTimeBeg() const;
    // At least one page long.
    double GlobalDuration() const;
    double GlobalTimeEnd() const { return GlobalTimeBeg() + GlobalDuration(); }
    // Mode kept within 1..3, aspect within 1..2.
    void SetPageMode(uint32_t mode);
    void SetPageAspect(uint32_t aspect);
    // In mode 2 a count of at least the maximum asks for every page (9999); otherwise 1..9999.
    void SetPageCount(uint32_t count);
    // 0..0.5; not a number gives 0.
    void SetPageOverlap(double overlap);

    // Paths.
    const ZKFilePath& ExportPath() const { return fExportPath; }
    ZKString ExportTitle() const;
    ZKFilePath ExportDirPath() const;
    // The folder that the export's chooser proposes: the export path without its extension (a
    // document's own file is no folder to export into), in folder syntax, numbered as
    // ZKFileUtils::SearchUnusedDirNameInDir numbers it until no entry has its name, so that
    // taking the proposal never replaces anything.
    ZKFilePath ProposedExportDirPath() const;
    ZKString ExportFileExtension() const;
    ZKFilePath ExportFilePath() const;
    bool IsExportToAtomicFile() const;
    bool IsExportToDirectory() const;
    void SetExportFilePath(const ZKFilePath& path);
    void SetExportDirPath(const ZKFilePath& path);

    // Sound.
    const ZKFilePath& InputSoundPath() const { return fInputSoundPath; }
    const WKAudioInfo& InputSoundInfo() const { return fInputSoundInfo; }
    const WKAudioFileInfo& InputSoundFileInfo() const { return fInputSoundInfo; }
    bool InputSoundExists() const { return fInputSoundInfo.valid != 0; }
    bool InputSoundUsed() const;
    // The Score names a sound that cannot be read (its file missing, or no reader takes it).
    bool InputSoundUnreadable() const { return !fInputSoundPath.IsEmpty() && !InputSoundExists(); }
    // The description stamp of the sound's provider when the job was made (0 without a sound): a
    // sound described again since, its file changed on disk, is not the sound the job measured.
    uint32_t InputSoundStamp() const { return fInputSoundStamp; }

    // Formats and qualities; a quality reads 100 for a format without one.
    const ZKScoxpImageType& ImageType() const { return fImageType; }
    const ZKScoxpMovieType& MovieType() const { return fMovieType; }
    const ZKScoxpImageType& MovieImgType() const { return fMovieImgType; }
    const ZKScoxpSoundType& MovieSndType() const { return fMovieSndType; }
    uint32_t ImageQuality() const;
    uint32_t MovieImgQuality() const;
    uint32_t MovieSndQuality() const;
    bool HasUserImageQuality() const { return fImageType.HasQuality(); }
    bool HasUserMovieImgQuality() const { return fMovieImgType.HasQuality(); }
    bool HasUserMovieSndQuality() const { return fMovieSndType.HasQuality(); }
    // The quality as stored, whatever the format.
    uint32_t StoredImageQuality() const { return fImageQuality; }
    uint32_t StoredMovieImgQuality() const { return fMovieImgQuality; }
    uint32_t StoredMovieSndQuality() const { return fMovieSndQuality; }
    void SetImageType(const ZKScoxpImageType& type) { fImageType = type; }
    void SetImageType(unsigned int index);
    void SetMovieImgType(const ZKScoxpImageType& type) { fMovieImgType = type; }
    void SetMovieImgType(unsigned int index);
    void SetMovieSndType(const ZKScoxpSoundType& type) { fMovieSndType = type; }
    void SetMovieSndType(unsigned int index);
    // Copies the type, then keeps the movie's picture and sound formats by name where the new
    // type lists them, else takes its first picture format and its second sound format.
    void SetMovieType(const ZKScoxpMovieType& type);
    void SetMovieType(unsigned int index);
    // 1..100.
    void SetImageQuality(uint32_t quality);
    void SetMovieImgQuality(uint32_t quality);
    void SetMovieSndQuality(uint32_t quality);

    // Sizes in points.
    const ZGSize& InitialSize() const { return fInitialSize; }
    ZGSize ImageCtxSize() const;
    ZGRect ImageCtxBounds() const;
    const ZGSize& ScoreCtxSize() const { return fScoreSize; }
    ZGRect ScoreCtxBounds() const;
    double CurrentCtxScoreProportion() const;
    // The wanted picture width (or height), rulebar included.
    void SetImageCtxSizeX(double width);
    void SetImageCtxSizeY(double height);

    const ZGRect& ViewMapRect() const { return fViewMapRect; }
    const ZGRect& ScoreMapRect() const { return fScoreMapRect; }
    // The map rectangle page (from 1) shows; empty for page 0 of a series or without pages.
    ZGRect ScoreMapBounds(unsigned int page) const;

    // Options.
    uint32_t OptionFlags() const { return fOptionFlags; }
    // Keeps the bits of kZKScoxpOptionMask.
    void SetOptionFlags(uint32_t flags);
    uint32_t OptionFlagsForExternals() const;
    void SetOptionShowPlayCursor(bool on) { SetOption(kZKScoxpOptionShowPlayCursor, on); }
    void SetOptionShowRulebarH(bool on) { SetOption(kZKScoxpOptionShowRulebarH, on); }
    void SetOptionShowRulebarV(bool on) { SetOption(kZKScoxpOptionShowRulebarV, on); }
    void SetOptionPrintImageToFit(bool on) { SetOption(kZKScoxpOptionPrintImageToFit, on); }
    void SetOptionPrintDocTitle(bool on) { SetOption(kZKScoxpOptionPrintDocTitle, on); }
    void SetOptionPrintPageNum(bool on) { SetOption(kZKScoxpOptionPrintPageNum, on); }
    void SetOptionHighResolution(bool on) { SetOption(kZKScoxpOptionHighResolution, on); }
    void SetOptionProportional(bool on);
    void SetOptionBestOverlap(bool on);
    bool HasOption(uint32_t bit) const { return (fOptionFlags & bit) != 0; }

    const ZGColor& CursorColor() const { return fCursorColor; }
    ZKString GetCursorColorString() const;
    const ZGRulebarStyle& TimeRulebarStyle() const { return fTimeStyle; }
    const ZGRulebarStyle& FreqRulebarStyle() const { return fFreqStyle; }

private:
    void SetOption(uint32_t bit, bool on);
    void UpdatePageCount();
    // The first x of the pages and the width of one, as the mode gives them.
    double PagesStart() const;
    bool HasVerticalRulebar() const;

    ZKNode* fMasterLayerNode = nullptr;
    ZKNSClientID fViewClient = kZKNullNSClientID;
    WKProvider* fProvider = nullptr;
    uint32_t fDocumentID = 0;
    WKProviderID fProviderID = 0;
    uint32_t fKind = kKindNone;
    uint32_t fPageMode = kPageModeView;
    uint32_t fPageAspect = kPageAspectSeparated;
    uint32_t fUserPageCount = kZKScoxpMaxPageCount;
    double fUserPageOverlap = 0.0;
    ZKFilePath fExportPath;
    ZKFilePath fInputSoundPath;
    WKAudioFileInfo fInputSoundInfo;
    uint32_t fInputSoundStamp = 0;
    ZKScoxpImageType fImageType;
    uint32_t fImageQuality = 80;
    ZKScoxpMovieType fMovieType;
    ZKScoxpImageType fMovieImgType;
    uint32_t fMovieImgQuality = 80;
    ZKScoxpSoundType fMovieSndType;
    uint32_t fMovieSndQuality = 80;
    ZGSize fInitialSize;
    ZGSize fScoreSize;
    ZGRect fViewMapRect;
    ZGRect fScoreMapRect;
    uint32_t fOptionFlags = 0;
    ZGColor fCursorColor;
    ZGRulebarStyle fTimeStyle;
    ZGRulebarStyle fFreqStyle;
    uint32_t fPageCountMax = 0;
    double fPageOverlap = 0.0;
    bool fBestOverlapApplied = false;
};
