/*
 * Keeps the application's preferences: fills in defaults, clamps values, loads and saves them as
 * an XML file and hands the sound-related ones to the sound settings. A load goes from the file to
 * a dictionary, from there through the member table into the fields, and ends in CheckSettings,
 * which clamps and then hands over. Setters store a value and mark the change only when it
 * differs, which lets a save skip an unmodified object. A path that failed to load is remembered
 * in fUnreadablePath, so that a save there first moves the old file aside. Only the shared object
 * drives the sound settings.
 */
#include "engine/prefs/WKPrefs.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "engine/env/WKLibBasicOptions.h"
#include "kernel/files/ZKEntryKindText.h"
#include "kernel/files/ZKFile.h"
#include "kernel/files/ZKFileUtils.h"
#include "kernel/system/ZKLog.h"
#include "kernel/system/ZKStatus.h"
#include "kernel/values/ZKDictionary.h"
#include "kernel/values/ZKValueHelpers.h"
#include "objects/plugin/WKServices.h"
#include "sound/settings/WKSoundSettings.h"

// The constructor body only registers members and hands nothing over, since the sound settings'
// own shared object may not be constructed yet while static objects are being set up.
WKPrefs WKPrefs::sShared;
// The pointer is a constant address and is valid before any constructor runs; the object behind it
// is usable only after its own constructor.
WKPrefs* const gWKPrefs = &WKPrefs::sShared;

namespace {

constexpr unsigned int kFileVersion = 3;
constexpr const char* kKeyVersion = "_Version";
// The library paths and the two nested preference objects have no member type, so
// ReadFromDictionary and WriteToDictionary handle these three keys by hand, outside the member
// table.
constexpr const char* kKeyLibPaths = "Rubric.LibPaths";
constexpr const char* kKeyDocPrefs = "Default.DocPrefs";
constexpr const char* kKeyExportPrefs = "Default.ExportPrefs";

constexpr unsigned int kMaxVerboseLevel = 9;
// This is the last index of kHoursValues. CheckSettings clamps the same field with a literal 5, so
// a new keep mode means changing the table, this constant and that literal together.
constexpr unsigned int kMaxRepositoryKeepMode = 5;
// How many unreadable preferences files are kept beside the file at most.
constexpr unsigned int kMaxKeptFiles = 999;
// Hours that analysis cache files are kept, by keep mode; −1 keeps them for ever.
constexpr int kHoursValues[] = {0, 2, 48, 168, 720, -1};

// v into [low, high]; a value that is not above low (not a number included) becomes low.
template <class T>
void LowClamp(T* v, T low, T high) {
    *v = *v > low ? std::min(*v, high) : low;
}

}  // namespace

WKPrefs::WKPrefs() : fDefaultDocPrefs(nullptr) {
    ReserveMembers(80);
    // Registration resets every field that is not a text or path to zero or false. Initial values
    // that WKPrefsValues gives such fields therefore take effect only once SetupDefaults assigns a
    // fresh record.
    RegisterMembers();
}

// Copying the member table is enough for the copy to reach its own fields, as the table holds
// distances. No hand-over is needed, because a newly constructed copy is never the shared object.
WKPrefs::WKPrefs(const WKPrefs& other) = default;

// Written out because assigning to the shared object must also update the sound settings. A field
// added to the class has to be added here too, while the defaulted copy constructor picks it up by
// itself.
WKPrefs& WKPrefs::operator=(const WKPrefs& other) {
    // This takes over the modified flag and the change stamp of the other object along with its
    // table.
    WKPrefMemberArray::operator=(other);
    fValues = other.fValues;
    fRubricLibPaths = other.fRubricLibPaths;
    fDefaultDocPrefs = other.fDefaultDocPrefs;
    fDefaultExportPrefs = other.fDefaultExportPrefs;
    fUnreadablePath = other.fUnreadablePath;
    HandOverToSound();
    return *this;
}

void WKPrefs::HandOverToSound() const {
    // Only the application's own preferences drive the sound engine, never a working copy.
    if (this != &sShared) return;
    // Each group starts from the record as it stands, so that a member this step does not name
    // keeps its value instead of falling back to the default.
    WKSoundSettings& sound = WKSoundSettings::sShared;
    WKSoundSettings::Provider provider = sound.GetProvider();
    provider.preferSysReader = fValues.Provider_PreferSysReader;
    provider.useMemoryMapping = fValues.Provider_UseMemoryMapping;
    provider.simultaneousLoad = fValues.Provider_SimultaneousLoad;
    provider.soundMaxSizeMB = fValues.Provider_SoundMaxSizeMB;
    provider.readBlockSizeMB = fValues.Provider_ReadBlockSizeMB;
    sound.SetProvider(provider);
    sound.SetVerboseLevel(fValues.Internal_VerboseLevel);
    WKSoundSettings::Player player = sound.GetPlayer();
    player.scratchAlgoMode = fValues.Player_ScratchAlgoMode;
    player.scratchSmoothness = fValues.Player_ScratchSmoothness;
    player.scratchAutoStopDelay = fValues.Player_ScratchAutoStopDelay;
    player.defaultLoopMode = fValues.Player_DefaultLoopMode;
    player.minSelDuration = fValues.Player_MinSelDuration;
    player.volumeMin = fValues.Player_VolumeMin;
    player.volumeMax = fValues.Player_VolumeMax;
    player.speedMax = fValues.Player_SpeedMax;
    player.rwdFwdSpeed = fValues.Player_RwdFwdSpeed;
    player.rwdFwdGainAttenuation = fValues.Player_RwdFwdGainAttenuation;
    player.scratchEnabled = fValues.Player_ScratchEnabled;
    sound.SetPlayer(player);
    WKSoundSettings::Engine engine = sound.GetEngine();
    engine.bornFadeDuration = fValues.Engine_BornFadeDuration;
    engine.zoneFadeDuration = fValues.Engine_ZoneFadeDuration;
    engine.spanFadeDuration = fValues.Engine_SpanFadeDuration;
    engine.resamplingQuality = fValues.Engine_ResamplingQuality;
    sound.SetEngine(engine);
    // The real-time setting is a library option, not a preference, and it travels with every
    // hand-over so that the sound settings get its current value.
    sound.SetRealTime(gWKLib.RealTime());
}

// Repeats the hand-over without a change of preferences, which is how a new real-time option can
// be passed on: no setter here announces it.
void WKPrefs::HandOverSharedToSound() {
    sShared.HandOverToSound();
}

// Must run once per object, as each call appends to the table. The order here is the order in
// which members are written, logged and compared. Transient members stay out of the file but are
// still found by name, so a parameter text can set them.
void WKPrefs::RegisterMembers() {
    constexpr uint32_t kStored = 0;
    constexpr uint32_t kTransient = kWKPrefFlagTransient;
    WKPrefsValues& v = fValues;
    RegisterMember("Internal_VerboseLevel", "Internal.VerboseLevel", &v.Internal_VerboseLevel,
                   kStored);
    RegisterMember("Internal_AppUseConsole", "Internal.AppUseConsole", &v.Internal_AppUseConsole,
                   kStored);
    RegisterMember("Internal_ObjectNameCaseSensitive", "Internal.ObjectNameCaseSensitive",
                   &v.Internal_ObjectNameCaseSensitive, kTransient);
    RegisterMember("Repository_DirPath", "Repository.DirPath", &v.Repository_DirPath, kStored);
    RegisterMember("Repository_KeepMode", "Repository.KeepMode", &v.Repository_KeepMode, kStored);
    // Being transient, this goes back to its default with every successful load: SetupDefaults
    // runs first and the dictionary step then skips the member.
    RegisterMember("Repository_Chosen", "Repository.Chosen", &v.Repository_Chosen, kTransient);
    RegisterMember("Provider_PreferSysReader", "Provider.PreferSysReader",
                   &v.Provider_PreferSysReader, kStored);
    RegisterMember("Provider_UseMemoryMapping", "Provider.UseMemoryMapping",
                   &v.Provider_UseMemoryMapping, kStored);
    RegisterMember("Provider_SimultaneousLoad", "Provider.SimultaneousLoad",
                   &v.Provider_SimultaneousLoad, kStored);
    RegisterMember("Provider_SoundMaxSizeMB", "Provider.SoundMaxSizeMB", &v.Provider_SoundMaxSizeMB,
                   kStored);
    RegisterMember("Provider_ReadBlockSizeMB", "Provider.ReadBlockSizeMB",
                   &v.Provider_ReadBlockSizeMB, kStored);
    RegisterMember("Player_DefaultLoopMode", "Player.DefaultLoopMode", &v.Player_DefaultLoopMode,
                   kStored);
    RegisterMember("Player_MinSelDuration", "Player.MinSelDuration", &v.Player_MinSelDuration,
                   kStored);
    RegisterMember("Player_VolumeMin", "Player.VolumeMin", &v.Player_VolumeMin, kTransient);
    RegisterMember("Player_VolumeMax", "Player.VolumeMax", &v.Player_VolumeMax, kTransient);
    RegisterMember("Player_SpeedMax", "Player.SpeedMax", &v.Player_SpeedMax, kTransient);
    RegisterMember("Player_RwdFwdSpeed", "Player.RwdFwdSpeed", &v.Player_RwdFwdSpeed, kTransient);
    RegisterMember("Player_RwdFwdGainAttenuation", "Player.RwdFwdGainAttenuation",
                   &v.Player_RwdFwdGainAttenuation, kTransient);
    RegisterMember("Player_ScratchEnabled", "Player.ScratchEnabled", &v.Player_ScratchEnabled,
                   kStored);
    RegisterMember("Player_ScratchAlgoMode", "Player.ScratchAlgoMode", &v.Player_ScratchAlgoMode,
                   kTransient);
    RegisterMember("Player_ScratchSmoothness", "Player.ScratchSmoothness",
                   &v.Player_ScratchSmoothness, kTransient);
    RegisterMember("Player_ScratchAutoStopDelay", "Player.ScratchAutoStopDelay",
                   &v.Player_ScratchAutoStopDelay, kTransient);
    RegisterMember("Engine_ResamplingQuality", "Engine.ResamplingQuality",
                   &v.Engine_ResamplingQuality, kStored);
    RegisterMember("Engine_BornFadeDuration", "Engine.BornFadeDuration", &v.Engine_BornFadeDuration,
                   kStored);
    RegisterMember("Engine_SpanFadeDuration", "Engine.SpanFadeDuration", &v.Engine_SpanFadeDuration,
                   kStored);
    RegisterMember("Engine_ZoneFadeDuration", "Engine.ZoneFadeDuration", &v.Engine_ZoneFadeDuration,
                   kStored);
    RegisterMember("Engine_OlapsysFadeDuration", "Engine.OlapsysFadeDuration",
                   &v.Engine_OlapsysFadeDuration, kStored);
    RegisterMember("Engine_PluginWorkMaxDuration", "Engine.PluginWorkMaxDuration",
                   &v.Engine_PluginWorkMaxDuration, kTransient);
    RegisterMember("Engine_FillFurtherChannels", "Engine.FillFurtherChannels",
                   &v.Engine_FillFurtherChannels, kTransient);
    RegisterMember("PortAudio_OutDeviceType", "PortAudio.OutDeviceType", &v.PortAudio_OutDeviceType,
                   kStored);
    RegisterMember("PortAudio_OutDeviceName", "PortAudio.OutDeviceName", &v.PortAudio_OutDeviceName,
                   kStored);
    RegisterMember("PortAudio_OutChannelsBitmap", "PortAudio.OutChannelsBitmap",
                   &v.PortAudio_OutChannelsBitmap, kStored);
    RegisterMember("PortAudio_SampleRate", "PortAudio.SampleRate", &v.PortAudio_SampleRate,
                   kStored);
    RegisterMember("PortAudio_BufferSize", "PortAudio.BufferSize", &v.PortAudio_BufferSize,
                   kStored);
}

// Replaces the whole record, transient members included, but leaves the modified flag, the stamp
// and fUnreadablePath alone. On the shared object the closing CheckSettings hands the defaults to
// the sound settings at once.
void WKPrefs::SetupDefaults() {
    fValues = WKPrefsValues();
    fRubricLibPaths.clear();
    fDefaultDocPrefs.SetupDefaults();
    fDefaultExportPrefs.SetupDefaults();
    CheckSettings();
}

// Brings each ranged field into its limits, then the two nested objects, and only then hands over,
// so that the sound settings receive clamped values. Call it after any step that writes fields
// without a range check.
void WKPrefs::CheckSettings() {
    {
        // Lives until the end of the block. Without it a correction counted as a change would make
        // a later save with onlyIfModified rewrite the file although the user changed nothing.
        const ModifiedKeeper keep(this);
        WKPrefsValues& v = fValues;
        // With a lower limit of 0 only the upper one matters for an unsigned value: 12 is above 0,
        // and the smaller of 12 and 9 gives 9.
        LowClamp(&v.Internal_VerboseLevel, 0u, kMaxVerboseLevel);
        LowClamp(&v.Repository_KeepMode, 0u, 5u);
        // Without a range, 0 loads nothing for ever, and block or sound sizes of 4096 MB or more
        // overflow the 32-bit byte counts of the loader and the sample buffers.
        LowClamp(&v.Provider_SimultaneousLoad, 1u, 16u);
        // With 1,048,576 bytes to the MB, 4095 MB is 4,293,918,720 bytes and still fits in 32
        // bits, while 4096 MB is exactly 2 to the power of 32.
        LowClamp(&v.Provider_SoundMaxSizeMB, 1u, 4095u);
        LowClamp(&v.Provider_ReadBlockSizeMB, 1u, 4095u);
        // For example 0.05 becomes 0.01, and 0, a negative number or not a number becomes 0.0001.
        LowClamp(&v.Player_MinSelDuration, 0.0001, 0.01);
        // The range ends at 0 and that of the maximum volume starts at 6, so after the check the
        // minimum is below the maximum whatever was loaded.
        LowClamp(&v.Player_VolumeMin, -60.0, 0.0);
        LowClamp(&v.Player_VolumeMax, 6.0, 120.0);
        LowClamp(&v.Player_SpeedMax, 2.0, 16.0);
        LowClamp(&v.Player_RwdFwdSpeed, 8.0, 40.0);
        LowClamp(&v.Player_RwdFwdGainAttenuation, 0.0, 1.0);
        LowClamp(&v.Player_ScratchSmoothness, 0.0, 1.0);
        LowClamp(&v.Player_ScratchAutoStopDelay, 0.01, 0.1);
        LowClamp(&v.Engine_ResamplingQuality, 0u, 2u);
        LowClamp(&v.Engine_BornFadeDuration, 0.0001, 0.01);
        LowClamp(&v.Engine_SpanFadeDuration, 0.0001, 0.01);
        LowClamp(&v.Engine_ZoneFadeDuration, 0.0001, 0.01);
        LowClamp(&v.Engine_OlapsysFadeDuration, 0.0001, 0.01);
        LowClamp(&v.Engine_PluginWorkMaxDuration, 1.0, 600.0);
        LowClamp(&v.PortAudio_SampleRate, 100.0, 200000.0);
        LowClamp(&v.PortAudio_BufferSize, 8u, 50000u);
        fDefaultDocPrefs.CheckSettings();
        fDefaultExportPrefs.CheckSettings();
    }
    HandOverToSound();
}

// Starts from the defaults because a member whose key is missing keeps its field: without this
// step, values from before the load would survive. An empty dictionary thus gives plain defaults.
// The second CheckSettings is needed for the values that came from the dictionary.
int WKPrefs::ReadFromDictionary(const ZKDictionary& dictionary) {
    SetupDefaults();
    if (!dictionary.IsEmpty()) {
        // The version is read for the record; every version reads the same way.
        unsigned int version = 0;
        ZKValueGetasUInt(dictionary.GetValue(kKeyVersion), &version, false);
        WKPrefMemberArray::ReadFromDictionary(dictionary, 0);
        ZKValueGetasZKFilePathArray(dictionary.GetValue(kKeyLibPaths), &fRubricLibPaths);
        fDefaultDocPrefs.ReadFromDictionary(
            ZKValueGetasZKDictionary(dictionary.GetValue(kKeyDocPrefs)), ZKFilePath());
        fDefaultExportPrefs.ReadFromDictionary(
            ZKValueGetasZKDictionary(dictionary.GetValue(kKeyExportPrefs)));
    }
    CheckSettings();
    return 0;
}

// Clears the dictionary first, so anything the caller had put in it is lost. As a save starts from
// the fields alone, keys in a loaded file that nothing here reads do not survive the next save.
int WKPrefs::WriteToDictionary(ZKDictionary* dictionary) const {
    dictionary->Clear();
    dictionary->SetValue(kKeyVersion, ZKValueSetasUInt(kFileVersion));
    WKPrefMemberArray::WriteToDictionary(dictionary, 0);
    dictionary->SetValue(kKeyLibPaths, ZKValueSetasZKFilePathArray(fRubricLibPaths));
    ZKDictionary docPrefs;
    // The document preferences get the same empty path here as in ReadFromDictionary; the two
    // calls belong together.
    fDefaultDocPrefs.WriteToDictionary(&docPrefs, ZKFilePath());
    dictionary->SetValue(kKeyDocPrefs, ZKValueSetasZKDictionary(docPrefs));
    ZKDictionary exportPrefs;
    fDefaultExportPrefs.WriteToDictionary(&exportPrefs);
    dictionary->SetValue(kKeyExportPrefs, ZKValueSetasZKDictionary(exportPrefs));
    return 0;
}

// Has three results that Load tells apart: no error with the file open, an error with a reason
// when the entry is refused here, and an error with an empty reason when opening itself failed.
int WKPrefs::OpenWithoutReading(ZKFile* file, std::string* reason) {
    // A link is followed only to a regular file: the read, and the save that replaces the file,
    // would act on whatever else it leads to.
    if (const char* notAFile = ZKNotAFileReasonAt(file->GetFilePath())) {
        *reason = notAFile;
        return kZKErrFileCantOpen;
    }
    if (const int err = file->OpenRegularForRead()) return err;
    // The size of what was opened: an entry put there since it was looked at is what is read.
    unsigned long long size = 0;
    // The limit is inclusive: a file of exactly kMaxFileBytes passes and one byte more is refused.
    if (file->GetFileInfo(&size, nullptr, nullptr) == kZKNoErr && size > kMaxFileBytes) {
        // Closed here because Load closes the file only after a successful opening, and Refuse may
        // go on to rename it.
        file->Close();
        *reason = "larger than " + std::to_string(kMaxFileBytes) + " bytes";
        return kZKErrXmlCantRead;
    }
    return kZKNoErr;
}

int WKPrefs::LoadFromXmlFile(const ZKFilePath& path) {
    return Load(path, false);
}

// The fields change only in the last step. Every failure returns before ReadFromDictionary, so the
// preferences keep their present values, and the status tells the caller what happened.
int WKPrefs::Load(const ZKFilePath& path, bool keepRefusedAside) {
    std::string reason;
    ZKFile file(path, 0);
    const int opened = OpenWithoutReading(&file, &reason);
    if (opened != kZKNoErr && reason.empty()) {
        // Not opened for a reason of the system's (logged by the file): the next save keeps it.
        fUnreadablePath = path;
        return opened;
    }
    if (opened != kZKNoErr) return Refuse(path, opened, reason, keepRefusedAside);
    ZKDictionary dictionary;
    // Parses through the file that is already open, because opening the path a second time could
    // reach a different entry from the one that was checked.
    const int status = dictionary.LoadFromOpenedXmlFile(file, true, nullptr);
    file.Close();
    if (status != kZKNoErr) {
        // A file that opens but does not parse stays where it is, even with keepRefusedAside set;
        // the next save to this path moves it aside.
        fUnreadablePath = path;
        return status;
    }
    // Only a good load of the remembered path lifts its protection. After a failed load of A,
    // loading B successfully still leaves A to be kept aside by a save to A.
    if (path == fUnreadablePath) fUnreadablePath.Clear();
    return ReadFromDictionary(dictionary);
}

// Deals with an entry that OpenWithoutReading turned down: it is left in place, moved aside, or,
// when the move fails, remembered for the next save. The fields are not touched in any of these
// cases.
int WKPrefs::Refuse(const ZKFilePath& path, int refused, const std::string& reason,
                    bool keepAside) {
    if (!keepAside) {
        // A path that a caller names may be anything of the system's, a device among them: it is
        // never renamed for being no preferences file. A regular file too large is remembered
        // as an unreadable one is, for a save to the same path to keep it first.
        if (refused == kZKErrXmlCantRead) fUnreadablePath = path;
        return ZKLogError(refused,
                          "The preferences file \"%s\" can't be read (%s): the preferences keep "
                          "their values",
                          path.c_str(), reason.c_str());
    }
    // Each start would pay for it again, or stop at it again: it goes now.
    ZKFilePath aside;
    if (ZKFileUtils::KeepAside(path, kBadFileName, kMaxKeptFiles, &aside)) {
        // Nothing is left at the path that a save would have to protect.
        fUnreadablePath.Clear();
        return ZKLogError(refused,
                          "The preferences file \"%s\" can't be read (%s): it was kept as "
                          "\"%s\" and the preferences keep their values",
                          path.c_str(), reason.c_str(), aside.c_str());
    }
    // The entry is still in place, so SaveToXmlFile will try again to move it and will not write
    // over it if that fails too.
    fUnreadablePath = path;
    return ZKLogErrorWithErrno(refused,
                               "The preferences file \"%s\" can't be read (%s) nor kept as "
                               "\"%s\": the preferences keep their values",
                               path.c_str(), reason.c_str(), aside.c_str());
}

// With onlyIfModified an unmodified object returns success without looking at the disk, so a
// missing file is not created in that case.
int WKPrefs::SaveToXmlFile(const ZKFilePath& path, bool onlyIfModified) {
    if (onlyIfModified && !IsModified()) return kZKNoErr;
    // The path may have been remembered because there was no file to open, or the file may have
    // gone since; then there is nothing to keep and the save goes straight on.
    if (path == fUnreadablePath && ZKFileUtils::EntryExists(path)) {
        // The user's file may hold settings worth recovering by hand: it is kept, not replaced,
        // and neither is a file kept before.
        ZKFilePath aside;
        // On failure the method returns before anything is written and with fUnreadablePath still
        // set, so the old file stays intact and the next save tries again.
        if (!ZKFileUtils::KeepAside(path, kBadFileName, kMaxKeptFiles, &aside)) {
            return ZKLogErrorWithErrno(
                kZKErrXmlCantWrite, "Can't keep the unreadable preferences file \"%s\" as \"%s\"",
                path.c_str(), aside.c_str());
        }
        ZKLog("# The unreadable preferences file was kept as \"%s\".\n", aside.c_str());
    }
    fUnreadablePath.Clear();
    ZKDictionary dictionary;
    WriteToDictionary(&dictionary);
    return dictionary.SaveToXmlFile(path, true);
}

ZKFilePath WKPrefs::DefaultXmlFilePath() {
    return WKGetStandardFilePath(kWKStdPathSettings, kFileName);
}

// Without a file the present values are written as they stand, so the defaults must be set up
// before this call; a newly constructed object would otherwise save the zeros left by
// registration.
int WKPrefs::LoadFromDefaultXmlFile() {
    const ZKFilePath path = DefaultXmlFilePath();
    if (ZKFileUtils::EntryExists(path)) {
        // The one file that the program owns in the user's Settings folder: what can't be one
        // there goes aside at once.
        const int status = Load(path, true);
        // If the entry is still there, it was read, or it could be neither read nor moved, and the
        // status says which. If it is gone, Refuse has moved it aside and a new file is written
        // below.
        if (ZKFileUtils::EntryExists(path)) return status;
    }
    // At the first start nothing has made the user's folders yet.
    ZKFileUtils::CreateDir(WKGetStandardPath(kWKStdPathUser));
    ZKFileUtils::CreateDir(WKGetStandardPath(kWKStdPathSettings));
    // Saves unconditionally: at a first start the object is usually unmodified, and the modified
    // check would leave the user without a file.
    return SaveToXmlFile(path, false);
}

int WKPrefs::SaveToDefaultXmlFile(bool onlyIfModified) {
    return SaveToXmlFile(DefaultXmlFilePath(), onlyIfModified);
}

// Mode 2 gives 48 hours, mode 3 gives 168, and mode 5 gives −1. The minimum keeps the index inside
// the table even when the field has not been through CheckSettings yet.
int WKPrefs::GetRepositoryKeepDurationInHours() const {
    const unsigned int last = static_cast<unsigned int>(std::size(kHoursValues)) - 1;
    return kHoursValues[std::min(fValues.Repository_KeepMode, last)];
}

// The gain is 10 to the power of dB/20, so 0 dB gives 1 and −20 dB gives 0.1. At the minimum
// volume or below it the result is exactly 0: with a minimum of −60, −60 dB is silence and not
// 0.001.
double WKPrefs::EngineGainFromVolume(double dB) const {
    return dB > fValues.Player_VolumeMin ? std::pow(10.0, 0.05 * dB) : 0.0;
}

double WKPrefs::EngineVolumeFromGain(double gain) const {
    const double threshold = std::pow(10.0, 0.05 * fValues.Player_VolumeMin);
    return gain > threshold ? 20.0 * std::log10(gain) : fValues.Player_VolumeMin;
}

// The base class stores the values unclamped, so a verbose level of 12 becomes 9 only in
// CheckSettings, which also hands the result to the sound settings. When no member was set, both
// steps are left out. The result is 0 either way.
int WKPrefs::SetupFromParametersString(const char* text) {
    if (WKPrefMemberArray::SetupFromParametersString(text)) CheckSettings();
    return 0;
}

void WKPrefs::LogInfoPrefs() const {
    ZKLog("Zonoscribe Prefs:\n");
    LogDescriptions();
    ZKLog("\n");
}

// The common step of the simple setters. An equal value ends it early, with no new stamp and no
// hand-over, so setting the same value repeatedly costs only the comparison.
template <class T>
bool WKPrefs::LowSet(T* field, const T& value) {
    if (!SetMember(field, value)) return false;
    HandOverToSound();
    return true;
}

bool WKPrefs::SetRubricLibPaths(const ZKFilePathArray& paths) {
    return LowSet(&fRubricLibPaths, paths);
}

bool WKPrefs::SetRepositoryDirPath(const ZKFilePath& path) {
    return LowSet(&fValues.Repository_DirPath, path);
}

// Takes the steps of LowSet by hand because the comparison here is IsEqual and not the equality
// operator that SetMember uses.
bool WKPrefs::SetDefaultDocPrefs(const WKDocPrefs& docPrefs) {
    if (fDefaultDocPrefs.IsEqual(docPrefs)) return false;
    fDefaultDocPrefs = docPrefs;
    MarkModified();
    HandOverToSound();
    return true;
}

// No export value is part of the hand-over, so marking the change is enough.
bool WKPrefs::SetDefaultExportPrefs(const ZKScoxpPrefs& exportPrefs) {
    if (fDefaultExportPrefs.IsEqual(exportPrefs)) return false;
    fDefaultExportPrefs = exportPrefs;
    MarkModified();
    return true;
}

// The hand-over copies no PortAudio value, so for this and the other four PortAudio setters it is
// the modified flag and the stamp that show the change.
bool WKPrefs::SetPortAudioOutDeviceName(const ZKString& name) {
    return LowSet(&fValues.PortAudio_OutDeviceName, name);
}

bool WKPrefs::SetPortAudioOutDeviceType(const ZKString& type) {
    return LowSet(&fValues.PortAudio_OutDeviceType, type);
}

bool WKPrefs::SetPortAudioOutChannelsBitmap(unsigned int bitmap) {
    return LowSet(&fValues.PortAudio_OutChannelsBitmap, bitmap);
}

// The rate is stored as given; its range of 100 to 200000 is applied by CheckSettings.
bool WKPrefs::SetPortAudioSampleRate(double rate) {
    return LowSet(&fValues.PortAudio_SampleRate, rate);
}

bool WKPrefs::SetPortAudioBufferSize(unsigned int frames) {
    return LowSet(&fValues.PortAudio_BufferSize, frames);
}

// Clamped before the comparison: asking for 12 when the level is already 9 counts as no change and
// returns false.
bool WKPrefs::SetInternalVerboseLevel(unsigned int level) {
    return LowSet(&fValues.Internal_VerboseLevel, std::min(level, kMaxVerboseLevel));
}

// A change marks the object as modified, but the member is transient, so the file that a save then
// writes does not contain it.
bool WKPrefs::SetRepositoryChosen(bool chosen) {
    return LowSet(&fValues.Repository_Chosen, chosen);
}

// Clamped before the comparison as well, so a mode of 8 is stored as 5, the mode that keeps cache
// files for ever.
bool WKPrefs::SetRepositoryKeepMode(unsigned int mode) {
    return LowSet(&fValues.Repository_KeepMode, std::min(mode, kMaxRepositoryKeepMode));
}

bool WKPrefs::SetInternalAppUseConsole(bool use) {
    return LowSet(&fValues.Internal_AppUseConsole, use);
}
