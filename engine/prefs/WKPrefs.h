#pragma once

#include <cstdint>
#include <string>

#include "engine/prefs/WKDocPrefs.h"
#include "engine/prefs/WKPrefMemberArray.h"
#include "export/prefs/ZKScoxpPrefs.h"
#include "kernel/files/ZKFilePath.h"
#include "kernel/files/ZKFilePathArray.h"
#include "kernel/text/ZKString.h"

class ZKDictionary;
class ZKFile;

// The values of the application preferences, named after their members ("Group_Key", stored
// under "Group.Key"). The initialisers are the defaults; the comments give the range that
// WKPrefs::CheckSettings clamps to (both ends included) and mark the members that are never
// stored (transient).
struct WKPrefsValues {
    unsigned int Internal_VerboseLevel = 1;  // 0 … 9
    bool Internal_AppUseConsole = false;
    bool Internal_ObjectNameCaseSensitive = true;  // transient
    ZKFilePath Repository_DirPath;
    unsigned int Repository_KeepMode = 2;  // 0 … 5, an index of the keep durations
    bool Repository_Chosen = false;        // transient
    bool Provider_PreferSysReader = true;
    bool Provider_UseMemoryMapping = true;
    unsigned int Provider_SimultaneousLoad = 3;   // 1 … 16
    unsigned int Provider_SoundMaxSizeMB = 2000;  // 1 … 4095
    unsigned int Provider_ReadBlockSizeMB = 8;    // 1 … 4095
    bool Player_DefaultLoopMode = false;
    double Player_MinSelDuration = 0.001;       // s, 0.0001 … 0.01
    double Player_VolumeMin = -42.0;            // dB, −60 … 0, transient
    double Player_VolumeMax = 12.0;             // dB, 6 … 120, transient
    double Player_SpeedMax = 4.0;               // 2 … 16, transient
    double Player_RwdFwdSpeed = 12.0;           // 8 … 40, transient
    double Player_RwdFwdGainAttenuation = 0.4;  // 0 … 1, transient
    bool Player_ScratchEnabled = true;
    unsigned int Player_ScratchAlgoMode = 1;     // transient
    double Player_ScratchSmoothness = 0.8;       // 0 … 1, transient
    double Player_ScratchAutoStopDelay = 0.04;   // s, 0.01 … 0.1, transient
    unsigned int Engine_ResamplingQuality = 2;   // 0 … 2
    double Engine_BornFadeDuration = 0.005;      // s, 0.0001 … 0.01
    double Engine_SpanFadeDuration = 0.005;      // s, 0.0001 … 0.01
    double Engine_ZoneFadeDuration = 0.005;      // s, 0.0001 … 0.01
    double Engine_OlapsysFadeDuration = 0.005;   // s, 0.0001 … 0.01
    double Engine_PluginWorkMaxDuration = 10.0;  // s, 1 … 600, transient
    bool Engine_FillFurtherChannels = true;      // transient
    ZKString PortAudio_OutDeviceType;
    ZKString PortAudio_OutDeviceName;
    unsigned int PortAudio_OutChannelsBitmap = 3;
    double PortAudio_SampleRate = 44100.0;    // Hz, 100 … 200000
    unsigned int PortAudio_BufferSize = 256;  // frames, 8 … 50000
};

// The application-wide settings of the engine: logging, the repository, sound loading, the
// player, the real-time engine and the audio device, the folders of the libraries rubric, the
// default preferences of new documents and the remembered export settings. One instance,
// sShared (also reached through gWKPrefs), used on the main thread only: the sound engine never
// reads it, every change being handed over to the sound engine's own copy of what it needs.
class WKPrefs : public WKPrefMemberArray {
public:
    static WKPrefs sShared;

    // The preferences file's name in the Settings folder.
    static constexpr const char* kFileName = "Zonoscribe-Prefs.plist";
    // What an unreadable preferences file is renamed to before a save replaces it; when a kept
    // file has the name already, the name followed by "-2", "-3" and so on (999 at most).
    static constexpr const char* kBadFileName = "Zonoscribe-Prefs.plist.bad";
    // The largest preferences file read: a real one, even with many library paths, holds a few
    // tens of kilobytes; a larger one is no preferences file and would cost its size in memory
    // and time at every start.
    static constexpr unsigned long long kMaxFileBytes = 16ull << 20;

    // Registers the members (reset as registration does); the defaults are not applied: the
    // engine's start calls SetupDefaults.
    WKPrefs();
    // Every member, the modified flag, the stamp, the library paths and both embedded
    // preferences.
    WKPrefs(const WKPrefs& other);
    WKPrefs& operator=(const WKPrefs& other);

    // The defaults of every member, no library path, the defaults of the embedded preferences,
    // then CheckSettings.
    void SetupDefaults();
    // Clamps every member that has a range, then the embedded preferences' own checks. A clamp
    // never counts as a change: the modified flag and the stamp stay as they were.
    void CheckSettings();

    // Starts from SetupDefaults; from a non-empty dictionary reads every stored member,
    // "Rubric.LibPaths" (paths), "Default.DocPrefs" and "Default.ExportPrefs"; then
    // CheckSettings. Missing or mistyped values keep their defaults. Marks nothing. 0.
    int ReadFromDictionary(const ZKDictionary& dictionary);
    // Empties the dictionary, then "_Version" (3), every stored member in its group's
    // dictionary, "Rubric.LibPaths", "Default.DocPrefs" and "Default.ExportPrefs". 0.
    int WriteToDictionary(ZKDictionary* dictionary) const;

    // Reads an XML property list; on failure the preferences stay as they were and the kernel's
    // code (logged by it) is returned, and the file is remembered as unreadable: the next save to
    // the same path first renames it to kBadFileName (or the first numbered name free) beside it
    // and logs where it went. An entry that is not a regular file (a folder, a FIFO, a device, a
    // link to any of those or to nothing) is never opened (a link to a regular file is read), and
    // a file larger than kMaxFileBytes is never read: one log line says why, −891 or −870 is
    // returned, and the entry is left where it is (whatever the caller named, a device included,
    // is never renamed here); only the larger file is remembered as unreadable.
    int LoadFromXmlFile(const ZKFilePath& path);
    // Writes an XML property list in place of the file in one step (a failed save leaves the old
    // file whole); nothing when onlyIfModified is true and nothing changed. The modified flag
    // stays. When an unreadable file cannot be renamed, nothing is written and −869 is logged.
    // Only a regular file at the path is replaced, or the one a link there leads to (the link
    // stays): an entry of another kind there is left as it is and the save fails (−891).
    int SaveToXmlFile(const ZKFilePath& path, bool onlyIfModified);
    // The file kFileName in the Settings folder: loaded when an entry of that name exists;
    // otherwise (or once an entry that is no file was set aside) the user's product folder and
    // its Settings folder are created and the current values written there. What LoadFromXmlFile
    // refuses there without reading is renamed as kBadFileName (or the first numbered name
    // free) at once, the entry itself, with one log line that says why and where it went; when
    // it can't be renamed, the line says so and the next save tries again.
    int LoadFromDefaultXmlFile();
    // SaveToXmlFile of the same file.
    int SaveToDefaultXmlFile(bool onlyIfModified);
    static ZKFilePath DefaultXmlFilePath();

    // How long analysis cache files are kept, by the keep mode: 0, 2, 48, 168, 720 hours, or −1
    // (for ever).
    int GetRepositoryKeepDurationInHours() const;
    // 10^(dB / 20) above Player_VolumeMin, else 0.
    double EngineGainFromVolume(double dB) const;
    // 20 · log10(gain) above the gain of Player_VolumeMin, else Player_VolumeMin; the threshold
    // follows the current Player_VolumeMin.
    double EngineVolumeFromGain(double gain) const;

    // Sets members by name from a parameter text, then CheckSettings when one was set. Marks
    // nothing. 0.
    int SetupFromParametersString(const char* text);
    // The one hand-over step of everything the sound engine reads: the shared preferences'
    // members and the engine's "RealTime" switch (gWKLib). The engine's start installs it as the
    // switches' hand-over, so that a change of either side hands both over.
    static void HandOverSharedToSound();
    // Logs "Zonoscribe Prefs:\n", every member's line, then "\n".
    void LogInfoPrefs() const;

    // Each assigns a different value, marks the change (modified flag, stamp) and returns true;
    // false for an equal value. Library paths compare element by element, document preferences
    // with WKDocPrefs::IsEqual (the defaults keep having no document), export settings with
    // ZKScoxpPrefs::IsEqual.
    bool SetRubricLibPaths(const ZKFilePathArray& paths);
    bool SetRepositoryDirPath(const ZKFilePath& path);
    bool SetDefaultDocPrefs(const WKDocPrefs& docPrefs);
    bool SetDefaultExportPrefs(const ZKScoxpPrefs& exportPrefs);
    bool SetPortAudioOutDeviceName(const ZKString& name);
    // The audio device's effective setup, written back when the device opens or changes.
    bool SetPortAudioOutDeviceType(const ZKString& type);
    bool SetPortAudioOutChannelsBitmap(unsigned int bitmap);
    bool SetPortAudioSampleRate(double rate);
    bool SetPortAudioBufferSize(unsigned int frames);
    // The verbose-level command's change; the level is capped at 9.
    bool SetInternalVerboseLevel(unsigned int level);
    // The preferences dialog's own edits; the keep mode is capped at 5.
    bool SetRepositoryChosen(bool chosen);
    bool SetRepositoryKeepMode(unsigned int mode);
    bool SetInternalAppUseConsole(bool use);

    const WKPrefsValues& Values() const { return fValues; }
    const ZKFilePathArray& RubricLibPaths() const { return fRubricLibPaths; }
    const WKDocPrefs& DefaultDocPrefs() const { return fDefaultDocPrefs; }
    const ZKScoxpPrefs& DefaultExportPrefs() const { return fDefaultExportPrefs; }

private:
    // Opens the file at its path for reading when it can be a preferences file (a regular file,
    // or a link to one): 0, the file open. The entry there that can't be one (no regular file, a
    // link to anything else, or larger than kMaxFileBytes) gives its status with the reason in
    // *reason and the file closed; a failure of the opening itself, its status with *reason empty.
    static int OpenWithoutReading(ZKFile* file, std::string* reason);
    // LoadFromXmlFile, with what it refuses without reading renamed aside at once when
    // keepRefusedAside (the Settings folder's own file).
    int Load(const ZKFilePath& path, bool keepRefusedAside);
    // Logs the refusal (status refused, for the reason) of the entry at the path, renamed aside
    // first when keepAside; the status.
    int Refuse(const ZKFilePath& path, int refused, const std::string& reason, bool keepAside);
    void RegisterMembers();
    template <class T>
    bool LowSet(T* field, const T& value);
    // Every change of the preferences ends here. The sound engine reads no preferences (it
    // stands below the engine, and its audio thread must never see a half-assigned object); it
    // keeps its own record of the values it needs, and this is the one place that hands them
    // over, for the shared instance.
    void HandOverToSound() const;

    WKPrefsValues fValues;
    ZKFilePathArray fRubricLibPaths;
    WKDocPrefs fDefaultDocPrefs;
    ZKScoxpPrefs fDefaultExportPrefs;
    // The last file whose load failed: the next save there keeps it aside first.
    ZKFilePath fUnreadablePath;
};

// WKPrefs::sShared.
extern WKPrefs* const gWKPrefs;
