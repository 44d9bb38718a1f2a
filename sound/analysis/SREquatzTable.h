#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "graphics/geometry/ZGColor.h"
#include "kernel/text/ZKString.h"

class ZKDictionary;
class ZKFile;
class ZKValue;

// A colour table: turns the 14-bit cells of analysis blocks into colours. The user edits eight
// control points (a colour at an amplitude, each switched on or off) between two fork bounds
// that stretch the used part of the range; the table expands into 16384 colours by linear
// interpolation of each component, computed again on the first lookup after a change. Eight
// presets give ready-made palettes. Used on the main thread.
//
// Values read from files and dictionaries as they come (fork bounds, amplitudes) are made safe
// where they are used: positions are clamped in double before they become indexes, and a bound
// or amplitude that is not a number reads as its default.
class SREquatzTable {
public:
    static constexpr uint32_t kPointCount = 8;
    static constexpr uint32_t kColtabSize = 16384;
    // The presets, 1 to kPresetCount: "Gray", "Inverted", "Fire", "Aqua", "Forest", "Rainbow",
    // "Mystery", "Ice".
    static constexpr uint32_t kPresetCount = 8;
    static constexpr uint32_t kNoPreset = 0xFFFFFFFF;

    // Eight disabled opaque black points at amplitude 0, fork 0 to 1.
    SREquatzTable();

    float GetForkMin() const { return fForkMin; }
    float GetForkMax() const { return fForkMax; }
    uint16_t GetEnable(uint32_t index) const { return index < kPointCount ? fEnable[index] : 0; }
    ZGColor GetColor(uint32_t index) const {
        return index < kPointCount ? fColor[index] : ZGColor{};
    }
    float GetAmpli(uint32_t index) const { return index < kPointCount ? fAmpli[index] : 0.0f; }

    // The value clamped to [0, 1] becomes the minimum (false when it already is, or for NaN).
    // With keepWidth the maximum moves by as much, else it rises to the minimum when below; then
    // it is clamped to [0, 1].
    bool SetForkMin(float value, bool keepWidth);
    // The mirror image for the maximum.
    bool SetForkMax(float value, bool keepWidth);
    // False for an index ≥ 8 or an unchanged value.
    bool SetEnable(uint32_t index, uint16_t flag);
    bool SetColor(uint32_t index, ZGColor color);
    // The value clamped to [0, 1] becomes the point's amplitude (false for an index ≥ 8, NaN or
    // no change). With scaleAll, and the point's amplitude above 0.01, every amplitude is first
    // multiplied by value / current (unclamped); otherwise the points before it that lie higher
    // and those after it that lie lower are moved to the value.
    bool SetAmpli(uint32_t index, float value, bool scaleAll);

    // Preset 1.
    void SetDefault() { ApplyPreset(1); }
    // Resets the points to disabled opaque black at amplitude i/7, then enables and colours the
    // preset's points; the fork stays. False, with the points reset, for another number.
    bool ApplyPreset(uint32_t preset);
    // The first preset whose points (flags, colours and amplitudes, exactly) are this table's,
    // the fork aside; kNoPreset and false when none.
    bool FindPreset(uint32_t* preset) const;
    // Clamps the amplitudes to [0, 1], then lowers each point's predecessor, from the last point
    // down to point 2, to the point's amplitude where it lies higher.
    void NormalizeAmplitudes();

    // The 16384 colours, entry k for the cell value k (look a cell up as table[cell & 0x3FFF]);
    // computed first when a change made them stale.
    const ZGColor* GetColtab() const;

    // The binary form, numbers in the file's order: u32 point count (8), f32 fork minimum and
    // maximum, 20 zero bytes, then the amplitudes (u32 count, f32 each), the colours (u32 count,
    // 4 bytes R, G, B, A each) and the enable flags (u32 count, u16 each). Reading takes at most
    // eight items of each array and skips the rest within the bytes left; shorter arrays are
    // padded (amplitude 1, opaque black, disabled); the points change only when every read
    // succeeded. Returns 0 or the first error.
    int ReadFromFile(const ZKFile& file);
    int WriteToFile(ZKFile& file) const;
    // The dictionary form: "Fork.min", "Fork.max" and either "Preset" (the preset's name) or
    // "Table" (one dictionary per point: "idx", "act", "col", "amp"). The default table (preset
    // 1, fork 0 to 1) writes an empty dictionary. Reading an empty dictionary changes nothing;
    // otherwise the bounds are clamped (and swapped when reversed), a preset applied, the points
    // named set, the amplitudes clamped and normalised. convert goes to every value getter.
    bool ReadFromDictionary(const ZKDictionary& dict, bool convert);
    void WriteToDictionary(ZKDictionary* dict) const;
    bool ReadFromValue(const ZKValue& value, bool convert);
    void WriteToValue(ZKValue* value) const;

private:
    // Points reset to disabled opaque black at amplitude i/7.
    void ResetPoints();
    bool PointsEqual(const SREquatzTable& other) const;
    void Invalidate() { fComputed = false; }
    void ColtabCompute() const;

    float fForkMin = 0.0f;
    float fForkMax = 1.0f;
    std::array<uint16_t, kPointCount> fEnable{};
    std::array<ZGColor, kPointCount> fColor{};
    std::array<float, kPointCount> fAmpli{};
    mutable std::vector<ZGColor> fColtab;
    mutable bool fComputed = false;
};

// One colour table per channel, nine of them, each preset 1 at first.
class SREquatzTables {
public:
    static constexpr uint32_t kTableCount = 9;

    SREquatzTables();

    uint32_t GetTableCount() const { return kTableCount; }
    // The table of a channel; null beyond the nine.
    SREquatzTable* GetTable(uint32_t channel);
    const SREquatzTable* GetTable(uint32_t channel) const;

    // Preset 1 on every table.
    void SetDefaults();
    // u32 table count, then each table's binary form. Reading takes the first nine (stopping at
    // an error), gives preset 1 to tables a shorter set leaves out, and reads and drops the
    // extra ones.
    int ReadFromFile(const ZKFile& file);
    int WriteToFile(ZKFile& file) const;
    // An array of table dictionaries with "Channel" added, the default tables left out. Reading
    // applies each element to the table it names; the others stay as they are.
    bool ReadFromValue(const ZKValue& value, bool convert);
    void WriteToValue(ZKValue* value) const;

private:
    std::array<SREquatzTable, kTableCount> fTables;
};
