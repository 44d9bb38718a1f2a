#pragma once

// The engine's basic switches, one global instance gWKLib. The program starts with all of them
// on and nothing in it changes them; the setters serve tests and tools that run the engine in a
// reduced form. Main thread only.
class WKLibBasicOptions {
public:
    // All seven switches on.
    WKLibBasicOptions();

    // Sound files load on the provider manager's worker thread (off: synchronously).
    bool RealTime() const { return fRealTime; }
    // Read by nothing; kept so that parameter texts naming them stay valid.
    bool HostIdle() const { return fHostIdle; }
    bool UndoRedo() const { return fUndoRedo; }
    bool Waveform() const { return fWaveform; }
    bool PersistIDs() const { return fPersistIDs; }
    // The standard folders are computed (off: the table holds 24 empty paths).
    bool StdPaths() const { return fStdPaths; }
    // Files opened with the cache flag are temporary files (off: memory streams).
    bool TempFileCache() const { return fTempFileCache; }

    // All seven on; 0.
    int SetupForCompleteApplication();
    // All seven off.
    void Reset();
    // All seven off, then "RealTime", "HostIdle", "UndoRedo", "Waveform" and "PersistIDs" from a
    // parameter text (engine/env/WKParametersString.h) with values read as bools (0 or 1);
    // StdPaths and TempFileCache stay off. 0, whatever the items (bad ones are logged as
    // warnings).
    int SetupFromParametersString(const char* text);

    // The step that hands the global switches over to the sound engine. This library is linked
    // without the sound library (the object model's programs take it alone), so the engine's
    // start installs the step; until then, and with null, a change reaches nobody.
    using HandOver = void (*)();
    static void SetHandOver(HandOver step);

private:
    void SetAll(bool on);
    // Every change ends here: the sound engine keeps its own copy of RealTime (it never reads
    // the engine's state), and this is the one place that hands the value over to it. Only the
    // global instance hands over; a local one leaves the sound engine alone.
    void HandOverToSound() const;

    bool fRealTime;
    bool fHostIdle;
    bool fUndoRedo;
    bool fWaveform;
    bool fPersistIDs;
    bool fStdPaths;
    bool fTempFileCache;
};

extern WKLibBasicOptions gWKLib;
