/*
 * Expands eight colour points and two fork bounds into 16384 colours, and stores the points in a
 * binary and a dictionary form. Edits only mark the colours stale; the next GetColtab rebuilds
 * them, so a run of edits costs one rebuild. A preset is written into the same points and
 * recognised later by comparing them, as no preset number is kept. The set of channel tables at
 * the end hands the work to the single table and deals itself with counts and channel numbers.
 */
#include "sound/analysis/SREquatzTable.h"

#include <algorithm>
#include <cmath>

#include "kernel/files/ZKFile.h"
#include "kernel/files/ZKFileTyped.h"
#include "kernel/values/ZKDictionary.h"
#include "kernel/values/ZKValue.h"
#include "kernel/values/ZKValueArray.h"
#include "kernel/values/ZKValueHelpers.h"

namespace {

constexpr ZGColor kOpaqueBlack{0, 0, 0, 255};

// The names of the presets, in the dictionary form.
const ZKValueEnums kPresetNames[] = {
    {1, "Gray"},    {2, "Inverted"}, {3, "Fire"}, {4, "Aqua"}, {5, "Forest"},
    {6, "Rainbow"}, {7, "Mystery"},  {8, "Ice"},  {0, ""},
};

// One enabled point of a preset.
struct LowPresetPoint {
    // Points missing from a list stay disabled and black, as ResetPoints left them.
    uint32_t index;
    uint8_t red, green, blue;
};

// The colours of presets 3 to 8 (Gray and Inverted are ramps); amplitudes of Mystery and Ice
// below.
const LowPresetPoint kFire[] = {{0, 0, 0, 0}, {4, 255, 0, 0}, {7, 255, 255, 0}};
const LowPresetPoint kAqua[] = {{0, 0, 0, 0}, {4, 0, 0, 255}, {6, 0, 255, 230}, {7, 216, 255, 255}};
const LowPresetPoint kForest[] = {
    {0, 0, 0, 0}, {2, 60, 44, 15}, {5, 30, 151, 0}, {7, 220, 255, 193}};
const LowPresetPoint kRainbow[] = {{0, 0, 0, 0},     {1, 118, 0, 128}, {2, 119, 0, 190},
                                   {3, 0, 0, 255},   {4, 0, 200, 0},   {5, 255, 255, 0},
                                   {6, 255, 128, 0}, {7, 255, 0, 0}};
const LowPresetPoint kMystery[] = {{0, 0, 0, 0}, {2, 114, 0, 89}, {5, 0, 0, 0}, {7, 255, 128, 0}};
const LowPresetPoint kIce[] = {{0, 0, 0, 0}, {2, 204, 230, 255}, {5, 0, 0, 0}, {7, 217, 242, 255}};

// A bound or amplitude as the table keeps it: clamped to [0, 1], NaN read as the default.
float LowClampUnit(float value, float fallback) {
    if (std::isnan(value)) return fallback;
    return std::clamp(value, 0.0f, 1.0f);
}

// The entry at a table position, clamped in double before it becomes an index.
int32_t LowEntry(double position) {
    // The negated test sends NaN to 0 as well; position <= 0.0 would let it through to the cast.
    if (!(position > 0.0)) return 0;
    // One past the last entry, because the result also serves as the exclusive end of a section.
    if (position >= SREquatzTable::kColtabSize) return SREquatzTable::kColtabSize;
    return static_cast<int32_t>(position);
}

}  // namespace

SREquatzTable::SREquatzTable() {
    fColor.fill(kOpaqueBlack);
}

bool SREquatzTable::SetForkMin(float value, bool keepWidth) {
    if (std::isnan(value)) return false;
    value = std::clamp(value, 0.0f, 1.0f);
    if (value == fForkMin) return false;
    if (keepWidth) {
        // Needs the old minimum, so it runs before fForkMin is stored. With bounds 0.2 and 0.6, a
        // new minimum of 0.3 moves the maximum to 0.7; one of 0.7 would give 1.1, which the clamp
        // below cuts to 1, narrowing the fork.
        fForkMax += value - fForkMin;
    } else if (fForkMax < value) {
        fForkMax = value;
    }
    // Clamped in both branches: ReadFromFile stores bounds as they come, so the maximum can lie
    // outside [0, 1] even if this call did not move it.
    fForkMax = LowClampUnit(fForkMax, 1.0f);
    fForkMin = value;
    Invalidate();
    return true;
}

bool SREquatzTable::SetForkMax(float value, bool keepWidth) {
    if (std::isnan(value)) return false;
    value = std::clamp(value, 0.0f, 1.0f);
    if (value == fForkMax) return false;
    if (keepWidth) {
        fForkMin += value - fForkMax;
    } else if (fForkMin > value) {
        fForkMin = value;
    }
    fForkMin = LowClampUnit(fForkMin, 0.0f);
    fForkMax = value;
    Invalidate();
    return true;
}

bool SREquatzTable::SetEnable(uint32_t index, uint16_t flag) {
    if (index >= kPointCount || fEnable[index] == flag) return false;
    // Stored as given. ColtabCompute only asks whether the flag is 0, but PointsEqual compares the
    // number itself, so a point enabled with 2 matches no preset.
    fEnable[index] = flag;
    Invalidate();
    return true;
}

bool SREquatzTable::SetColor(uint32_t index, ZGColor color) {
    if (index >= kPointCount || fColor[index] == color) return false;
    fColor[index] = color;
    Invalidate();
    return true;
}

bool SREquatzTable::SetAmpli(uint32_t index, float value, bool scaleAll) {
    if (index >= kPointCount || std::isnan(value)) return false;
    value = std::clamp(value, 0.0f, 1.0f);
    const float current = fAmpli[index];
    if (value == current) return false;
    // The threshold keeps 0 out of the divisor and the factor below 100. Going from 0.5 to 1
    // doubles the other points too, so 0.8 becomes 1.6; LowEntry limits the position later.
    if (scaleAll && current > 0.01f) {
        const float factor = value / current;
        for (float& amplitude : fAmpli) amplitude *= factor;
    } else {
        // Pushing the neighbours keeps ascending points ascending: with 0.2, 0.4, 0.6 and the
        // middle one set to 0.7, the last rises to 0.7 and the first stays.
        for (uint32_t i = 0; i < index; ++i) fAmpli[i] = std::min(fAmpli[i], value);
        for (uint32_t i = index + 1; i < kPointCount; ++i) fAmpli[i] = std::max(fAmpli[i], value);
    }
    // Stored outright, since multiplying by the factor can miss the value by a rounding error.
    fAmpli[index] = value;
    Invalidate();
    return true;
}

void SREquatzTable::ResetPoints() {
    for (uint32_t i = 0; i < kPointCount; ++i) {
        fEnable[i] = 0;
        fColor[i] = kOpaqueBlack;
        fAmpli[i] = static_cast<float>(i) * (1.0f / 7.0f);
    }
    Invalidate();
}

bool SREquatzTable::ApplyPreset(uint32_t preset) {
    // Runs before the number is checked, so nothing of the earlier palette is left even when the
    // preset is unknown.
    ResetPoints();
    const auto enable = [this](const LowPresetPoint* points, size_t count) {
        for (size_t k = 0; k < count; ++k) {
            const LowPresetPoint& p = points[k];
            fEnable[p.index] = 1;
            fColor[p.index] = ZGColor{p.red, p.green, p.blue, 255};
        }
    };
    switch (preset) {
        case 1:
        case 2:
            for (uint32_t i = 0; i < kPointCount; ++i) {
                // Gray gives point 1 the level 1/7, which is 36. For Inverted, point 0 comes to
                // 8/7, or 291, too big for a byte; the limit of 1 makes points 0 and 1 both 255,
                // and point 7 ends at 36.
                const float e = static_cast<float>(preset == 1 ? i : 8 - i) * (1.0f / 7.0f);
                const auto gray =
                    static_cast<uint8_t>(static_cast<int>(std::min(1.0f, e) * 255 + 0.5f));
                fEnable[i] = 1;
                fColor[i] = ZGColor{gray, gray, gray, 255};
            }
            return true;
        case 3:
            enable(kFire, std::size(kFire));
            return true;
        case 4:
            enable(kAqua, std::size(kAqua));
            return true;
        case 5:
            enable(kForest, std::size(kForest));
            return true;
        case 6:
            enable(kRainbow, std::size(kRainbow));
            return true;
        case 7:
        case 8:
            // The 4 is the length of both lists and has to change with them.
            enable(preset == 7 ? kMystery : kIce, 4);
            // These values leave point 1 (1/7) above point 2 (0), which NormalizeAmplitudes
            // settles: Mystery ends at 0, 0, 0, 0.4, 0.4, 0.4, 6/7, 1. Points 0 and 2 then share a
            // position, so the gradient starts with point 2's colour and point 0's black shows
            // only below the fork minimum.
            fAmpli[0] = 0.0f;
            fAmpli[2] = 0.0f;
            fAmpli[5] = preset == 7 ? 0.4f : 0.5f;
            fAmpli[7] = 1.0f;
            NormalizeAmplitudes();
            return true;
        default:
            return false;
    }
}

bool SREquatzTable::PointsEqual(const SREquatzTable& other) const {
    return fEnable == other.fEnable && fColor == other.fColor && fAmpli == other.fAmpli;
}

bool SREquatzTable::FindPreset(uint32_t* preset) const {
    SREquatzTable scratch;
    // Ends at 9, the first number ApplyPreset turns down. Comparing floats exactly works because
    // both sides come from the same arithmetic.
    for (uint32_t candidate = 1; scratch.ApplyPreset(candidate); ++candidate) {
        if (PointsEqual(scratch)) {
            *preset = candidate;
            return true;
        }
    }
    *preset = kNoPreset;
    return false;
}

void SREquatzTable::NormalizeAmplitudes() {
    for (float& amplitude : fAmpli) amplitude = LowClampUnit(amplitude, 0.0f);
    // Going downwards lets a low point pull down the whole run before it: 0.5, 0.9, 0.8, 0.3 at
    // the end become four times 0.3. Point 0 is not lowered.
    for (uint32_t i = kPointCount - 1; i >= 2; --i)
        fAmpli[i - 1] = std::min(fAmpli[i - 1], fAmpli[i]);
    Invalidate();
}

const ZGColor* SREquatzTable::GetColtab() const {
    if (!fComputed) ColtabCompute();
    // Points into the table's own storage, whose entries are rewritten by the first lookup after a
    // change.
    return fColtab.data();
}

void SREquatzTable::ColtabCompute() const {
    // The alpha of the table comes from this fill alone; the loop below writes red, green and
    // blue, so the points' alpha has no effect.
    fColtab.assign(kColtabSize, kOpaqueBlack);
    const double forkMin = fForkMin;
    const double width = static_cast<double>(fForkMax) - forkMin;
    const auto position = [&](float amplitude) {
        // With a fork of 0.25 to 0.75, amplitude 0.5 gives (0.5 * 0.5 + 0.25) * 16384 = 8192.
        return LowEntry((width * amplitude + forkMin) * kColtabSize);
    };
    // A section from entry start to end, the component going from u to v.
    const auto fill = [this](int32_t start, int32_t end, uint8_t ZGColor::*component, double u,
                             double v) {
        // Points that share a position or run backwards give no section, which also keeps the
        // divisor below at 1 or more.
        if (start >= end) return;
        // The end entry is left to the next section, which starts there with v. In Gray with the
        // full fork, the first section covers entries 0 to 2339 and climbs from 0 towards 36.
        const double step = (v - u) / (end - start);
        double w = u;
        for (int32_t k = start; k < end; ++k, w += step) {
            fColtab[k].*component = static_cast<uint8_t>(static_cast<int>(w));
        }
    };
    for (uint8_t ZGColor::*component : {&ZGColor::red, &ZGColor::green, &ZGColor::blue}) {
        uint32_t previous = 0;
        for (uint32_t q = 1; q < kPointCount; ++q) {
            // Disabled points are bridged, but the last point closes the final section even when
            // disabled, just as point 0 opens the first. Fire gives two sections, 0 to 4 and 4 to
            // 7.
            if (q != kPointCount - 1 && fEnable[q] == 0) continue;
            fill(position(fAmpli[previous]), position(fAmpli[q]), component,
                 fColor[previous].*component, fColor[q].*component);
            previous = q;
        }
        const uint8_t first = fColor[0].*component, last = fColor[kPointCount - 1].*component;
        // The flat ends come after the sections, so they win where unordered amplitudes make the
        // ranges overlap.
        fill(0, position(fAmpli[0]), component, first, first);
        fill(position(fAmpli[kPointCount - 1]), kColtabSize, component, last, last);
    }
    fComputed = true;
}

int SREquatzTable::ReadFromFile(const ZKFile& file) {
    // Done first because the bounds are replaced before the arrays are read, and stay replaced
    // when an array then fails.
    Invalidate();
    uint32_t count = 0;
    float forkMin = 0.0f, forkMax = 1.0f;
    // Read only to step over it: each array below brings its own count.
    if (int err = ZKFileReadUInt32(file, &count)) return err;
    if (int err = ZKFileReadFloat32(file, &forkMin)) return err;
    if (int err = ZKFileReadFloat32(file, &forkMax)) return err;
    fForkMin = std::isnan(forkMin) ? 0.0f : forkMin;
    fForkMax = std::isnan(forkMax) ? 1.0f : forkMax;
    if (int err = file.Skip(20)) return err;
    // Each array: a count, then the items; the first eight are kept, the rest skipped.
    const auto readArray = [&file](size_t itemSize, const auto& readItem) {
        uint32_t n = 0;
        if (int err = ZKFileReadUInt32(file, &n)) return err;
        // Multiplied in 64 bits, so a huge count cannot wrap to a small size and pass the check.
        if (int err = ZKFileCheckBytesLeft(file, static_cast<unsigned long long>(n) * itemSize)) {
            return err;
        }
        const uint32_t kept = std::min(n, kPointCount);
        for (uint32_t i = 0; i < kept; ++i) {
            if (int err = readItem(i)) return err;
        }
        // For 10 floats, eight are kept and 2 * 4 = 8 bytes skipped; for 3, nothing is skipped and
        // points 3 to 7 keep their padding.
        return file.Skip(static_cast<unsigned long long>(n - kept) * itemSize);
    };
    std::array<float, kPointCount> amplitudes;
    std::array<ZGColor, kPointCount> colors;
    std::array<uint16_t, kPointCount> flags{};
    amplitudes.fill(1.0f);
    colors.fill(kOpaqueBlack);
    if (int err = readArray(4, [&](uint32_t i) {
            const int status = ZKFileReadFloat32(file, &amplitudes[i]);
            if (std::isnan(amplitudes[i])) amplitudes[i] = 0.0f;
            return status;
        })) {
        return err;
    }
    if (int err = readArray(4, [&](uint32_t i) { return ZKFileReadZGColor(file, &colors[i]); })) {
        return err;
    }
    if (int err = readArray(2, [&](uint32_t i) { return ZKFileReadUInt16(file, &flags[i]); })) {
        return err;
    }
    fAmpli = amplitudes;
    fColor = colors;
    fEnable = flags;
    return 0;
}

int SREquatzTable::WriteToFile(ZKFile& file) const {
    // The order has to match ReadFromFile. A table takes 124 bytes: 32 up to the end of the zeros,
    // 36 for amplitudes, 36 for colours and 20 for flags.
    if (int err = ZKFileWriteUInt32(file, kPointCount)) return err;
    if (int err = ZKFileWriteFloat32(file, fForkMin)) return err;
    if (int err = ZKFileWriteFloat32(file, fForkMax)) return err;
    if (int err = ZKFileWriteZeros(file, 20)) return err;
    if (int err = ZKFileWriteUInt32(file, kPointCount)) return err;
    for (float amplitude : fAmpli) {
        if (int err = ZKFileWriteFloat32(file, amplitude)) return err;
    }
    if (int err = ZKFileWriteUInt32(file, kPointCount)) return err;
    for (ZGColor color : fColor) {
        if (int err = ZKFileWriteZGColor(file, color)) return err;
    }
    if (int err = ZKFileWriteUInt32(file, kPointCount)) return err;
    for (uint16_t flag : fEnable) {
        if (int err = ZKFileWriteUInt16(file, flag)) return err;
    }
    return 0;
}

bool SREquatzTable::ReadFromDictionary(const ZKDictionary& dict, bool convert) {
    if (dict.IsEmpty()) return true;
    float forkMin = fForkMin, forkMax = fForkMax;
    ZKValueGetasFloat32(dict.GetValue("Fork.min"), &forkMin, convert);
    ZKValueGetasFloat32(dict.GetValue("Fork.max"), &forkMax, convert);
    forkMin = LowClampUnit(forkMin, 0.0f);
    forkMax = LowClampUnit(forkMax, 1.0f);
    if (forkMax < forkMin) std::swap(forkMin, forkMax);
    fForkMin = forkMin;
    fForkMax = forkMax;
    uint32_t preset = 0;
    // Comes before the point list, since ApplyPreset resets all eight points and would wipe the
    // listed ones.
    if (ZKValueGetasEnum(dict.GetValue("Preset"), &preset, kPresetNames)) ApplyPreset(preset);
    for (const ZKValue& element : ZKValueGetasZKValueArray(dict.GetValue("Table"))) {
        const ZKDictionary& point = ZKValueGetasZKDictionary(element);
        uint32_t index = kPointCount;
        if (!ZKValueGetasUInt(point.GetValue("idx"), &index, convert) || index >= kPointCount) {
            continue;
        }
        bool enabled = false;
        // Stored as 0 or 1, the values the presets use, so that FindPreset can match. When an
        // index occurs twice, the later element wins.
        if (ZKValueGetasBool(point.GetValue("act"), &enabled, convert)) fEnable[index] = enabled;
        ZKValueGetasZGColor(point.GetValue("col"), &fColor[index], convert);
        float amplitude = 0.0f;
        if (ZKValueGetasFloat32(point.GetValue("amp"), &amplitude, convert)) {
            fAmpli[index] = LowClampUnit(amplitude, 0.0f);
        }
    }
    // Also marks the colours stale, which covers the bounds and points stored directly above.
    NormalizeAmplitudes();
    return true;
}

void SREquatzTable::WriteToDictionary(ZKDictionary* dict) const {
    dict->Clear();
    uint32_t preset = kNoPreset;
    const bool isPreset = FindPreset(&preset);
    // Empty stands for the default table. ReadFromDictionary takes empty as no change, so the
    // default comes back only into a table that already holds it.
    if (preset == 1 && fForkMin == 0.0f && fForkMax == 1.0f) return;
    dict->SetValue("Fork.min", ZKValueSetasFloat32(fForkMin));
    dict->SetValue("Fork.max", ZKValueSetasFloat32(fForkMax));
    if (isPreset) {
        dict->SetValue("Preset", ZKValueSetasEnum(preset, kPresetNames));
        return;
    }
    ZKValueArray points;
    for (uint32_t i = 0; i < kPointCount; ++i) {
        ZKDictionary point;
        point.SetValue("idx", ZKValueSetasUInt(i));
        point.SetValue("act", ZKValueSetasBool(fEnable[i] != 0));
        point.SetValue("col", ZKValueSetasZGColor(fColor[i]));
        point.SetValue("amp", ZKValueSetasFloat32(fAmpli[i]));
        points.push_back(ZKValueSetasZKDictionary(point));
    }
    dict->SetValue("Table", ZKValueSetasZKValueArray(points));
}

bool SREquatzTable::ReadFromValue(const ZKValue& value, bool convert) {
    return ReadFromDictionary(ZKValueGetasZKDictionary(value), convert);
}

void SREquatzTable::WriteToValue(ZKValue* value) const {
    ZKDictionary dict;
    WriteToDictionary(&dict);
    ZKValueSetasZKDictionary(value, dict);
}

SREquatzTables::SREquatzTables() {
    // Replaces the constructor's disabled black points with the state that WriteToValue leaves
    // out.
    SetDefaults();
}

SREquatzTable* SREquatzTables::GetTable(uint32_t channel) {
    return channel < kTableCount ? &fTables[channel] : nullptr;
}

const SREquatzTable* SREquatzTables::GetTable(uint32_t channel) const {
    return channel < kTableCount ? &fTables[channel] : nullptr;
}

void SREquatzTables::SetDefaults() {
    for (SREquatzTable& table : fTables) table.SetDefault();
}

int SREquatzTables::ReadFromFile(const ZKFile& file) {
    uint32_t count = 0;
    if (int err = ZKFileReadUInt32(file, &count)) return err;
    for (uint32_t i = 0; i < kTableCount; ++i) {
        if (i >= count) {
            // A set of 5 tables fills channels 0 to 4 and resets 5 to 8. After an error, the
            // tables already read keep their new contents.
            fTables[i].SetDefault();
        } else if (int err = fTables[i].ReadFromFile(file)) {
            return err;
        }
    }
    // Extra tables are read in full because their length depends on their own counts; this leaves
    // the file position behind the whole set.
    SREquatzTable scratch;
    for (uint32_t i = kTableCount; i < count; ++i) {
        if (int err = scratch.ReadFromFile(file)) return err;
    }
    return 0;
}

int SREquatzTables::WriteToFile(ZKFile& file) const {
    if (int err = ZKFileWriteUInt32(file, kTableCount)) return err;
    for (const SREquatzTable& table : fTables) {
        if (int err = table.WriteToFile(file)) return err;
    }
    return 0;
}

bool SREquatzTables::ReadFromValue(const ZKValue& value, bool convert) {
    for (const ZKValue& element : ZKValueGetasZKValueArray(value)) {
        uint32_t channel = kTableCount;
        if (!ZKValueGetasUInt(ZKValueGetasZKDictionary(element).GetValue("Channel"), &channel,
                              convert) ||
            channel >= kTableCount) {
            continue;
        }
        fTables[channel].ReadFromValue(element, convert);
    }
    return true;
}

void SREquatzTables::WriteToValue(ZKValue* value) const {
    ZKValueArray elements;
    for (uint32_t i = 0; i < kTableCount; ++i) {
        ZKDictionary dict;
        fTables[i].WriteToDictionary(&dict);
        // Tested before "Channel" is added, after which no dictionary would be empty.
        if (dict.IsEmpty()) continue;
        dict.SetValue("Channel", ZKValueSetasUInt(i));
        elements.push_back(ZKValueSetasZKDictionary(dict));
    }
    ZKValueSetasZKValueArray(value, elements);
}
