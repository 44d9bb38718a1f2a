/*
 * Implements the pen's setters, comparison, randomising and binary record. The setters bring
 * values into range before storing them, while ReadFromFile stores what the file holds, so code
 * that reads a pen's fields can't count on the setters' ranges. ReadFromFile and WriteToFile
 * handle the same fields in the same order and have to be changed together.
 */
#include "graphics/drawing/ZGPen.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "graphics/geometry/ZGGeometry.h"
#include "kernel/files/ZKFile.h"
#include "kernel/files/ZKFileTyped.h"
#include "kernel/system/ZKSys.h"

const ZGPen kZGNullPen;

namespace {

// Reserved bytes between a pen's own fields and its brush record.
constexpr uint32_t kPenRecordGap = 20;
constexpr double kArrowMaxSize = 20.0;

float ClampSize(double size) {
    // NaN fails the comparison and so gives 0 without reaching std::min; -3 also gives 0, and 120
    // gives 96.
    return static_cast<float>(size > 0.0 ? std::min(size, kZGPenMaxSize) : 0.0);
}

ZGPenSizeMode NormalizedSizeMode(ZGPenSizeMode m) {
    return m == kZGPenSizeModeAbsolute ? kZGPenSizeModeAbsolute : kZGPenSizeModeRelative;
}

// Arrow sizes: 0..20, NaN giving 0.
float ClampArrowSize(double size) {
    return static_cast<float>(size > 0.0 ? std::min(size, kArrowMaxSize) : 0.0);
}

}  // namespace

void ZGPenCustomArrow::SetBegArrow(double size, double ratio) {
    fHasBeg = true;
    fBegSize = ClampArrowSize(size);
    fBegRatio = static_cast<float>(ZGClampUnit(ratio));
}

void ZGPenCustomArrow::SetNotBegArrow() {
    fHasBeg = false;
    fBegSize = 0.0f;
    fBegRatio = 0.0f;
}

void ZGPenCustomArrow::SetEndArrow(double size, double ratio) {
    fHasEnd = true;
    fEndSize = ClampArrowSize(size);
    fEndRatio = static_cast<float>(ZGClampUnit(ratio));
}

void ZGPenCustomArrow::SetNotEndArrow() {
    fHasEnd = false;
    fEndSize = 0.0f;
    fEndRatio = 0.0f;
}

ZGPen::ZGPen(ZGBrushStyle s, ZGColor c1, ZGColor c2, double size, ZGPenSizeMode m)
    : fSizeMode(NormalizedSizeMode(m)), fSize(ClampSize(size)), fBrush(s, c1, c2) {}

bool operator==(const ZGPen& a, const ZGPen& b) {
    // A record can bring NaN into a field, and NaN differs from itself; without the second test
    // such a pen would not equal its own copy.
    const auto sameFloat = [](float x, float y) {
        return x == y || (std::isnan(x) && std::isnan(y));
    };
    return a.fSizeMode == b.fSizeMode && a.fLineCap == b.fLineCap && a.fLineJoin == b.fLineJoin &&
           sameFloat(a.fSize, b.fSize) && sameFloat(a.fRatio, b.fRatio) &&
           sameFloat(a.fAngle, b.fAngle) && a.fBrush == b.fBrush && a.fArrow == b.fArrow;
}

void ZGPen::SetCustomArrow(const ZGPenCustomArrow& arrow) {
    fArrow = std::make_unique<ZGPenCustomArrow>(arrow);
}

void ZGPen::SetStyleSolid(ZGColor c, double size) {
    fBrush.SetStyleSolid(c);
    SetSize(size);
}

void ZGPen::SetStyleSolid(ZGColor c, double size, ZGPenSizeMode m) {
    SetStyleSolid(c, size);
    SetSizeMode(m);
}

void ZGPen::SetSizeMode(ZGPenSizeMode m) {
    fSizeMode = NormalizedSizeMode(m);
}

void ZGPen::SetLineCap(unsigned int cap) {
    // The parameter is unsigned, so a negative argument arrives as a huge number and ends as 2,
    // round.
    fLineCap = static_cast<uint16_t>(std::min(cap, 2u));
}

void ZGPen::SetLineJoin(unsigned int join) {
    fLineJoin = static_cast<uint16_t>(std::min(join, 2u));
}

void ZGPen::SetSize(double size) {
    fSize = ClampSize(size);
}

void ZGPen::SetRatio(double ratio) {
    fRatio = static_cast<float>(ZGClampUnit(ratio));
}

void ZGPen::SetAngle(double a) {
    // The period is half a turn: -π/4 becomes 3π/4.
    fAngle = static_cast<float>(ZGNormalizePeriodic(a, kPi));
}

bool ZGPen::Appears() const {
    return fSize > 0.0f && fBrush.Appears();
}

void ZGPen::Randomize(double amount) {
    // The fields are set without the setters, so these bounds do the limiting; for the size they
    // are 1 and 32, narrower than SetSize's. The order of the calls fixes which random number goes
    // to which field, so reordering them changes the result for a given seed.
    fSize = static_cast<float>(arh::_lowRandom(fSize, 1.0, 32.0, amount));
    fRatio = static_cast<float>(arh::_lowRandom(fRatio, 0.0, 1.0, amount));
    fAngle = static_cast<float>(arh::_lowRandom(fAngle, 0.0, kPiF, amount));
    fBrush.Randomize(amount);
}

int ZGPen::ReadFromFile(const ZKFile& file) {
    uint16_t reserved = 0;
    int err = ZKFileReadUInt16(file, &fSizeMode);
    if (err == 0) err = ZKFileReadUInt16(file, &fLineCap);
    if (err == 0) err = ZKFileReadUInt16(file, &fLineJoin);
    if (err == 0) err = ZKFileReadUInt16(file, &reserved);
    if (err == 0) err = ZKFileReadFloat32(file, &fSize);
    if (err == 0) err = ZKFileReadFloat32(file, &fRatio);
    if (err == 0) err = ZKFileReadFloat32(file, &fAngle);
    // Four 16-bit fields and three floats take 20 bytes and the gap 20 more, so the brush record
    // starts at byte 40 of the 80.
    if (err == 0) err = ZKFileCheckBytesLeft(file, kPenRecordGap);
    if (err == 0) err = ZKFileSkipBytes(file, kPenRecordGap);
    if (err == 0) err = fBrush.ReadFromFile(file);
    // The fields are read straight into this pen, so a failure midway would otherwise leave new
    // values mixed with old ones.
    if (err != 0) *this = kZGNullPen;
    return err;
}

int ZGPen::WriteToFile(ZKFile& file) const {
    static constexpr uint8_t kZeros[kPenRecordGap] = {};
    int err = ZKFileWriteUInt16(file, fSizeMode);
    if (err == 0) err = ZKFileWriteUInt16(file, fLineCap);
    if (err == 0) err = ZKFileWriteUInt16(file, fLineJoin);
    // Fills the reserved place that ReadFromFile reads and ignores; without it the floats would
    // shift by two bytes.
    if (err == 0) err = ZKFileWriteUInt16(file, 0);
    if (err == 0) err = ZKFileWriteFloat32(file, fSize);
    if (err == 0) err = ZKFileWriteFloat32(file, fRatio);
    if (err == 0) err = ZKFileWriteFloat32(file, fAngle);
    if (err == 0) err = ZKFileWrite(file, kZeros, sizeof kZeros);
    if (err == 0) err = fBrush.WriteToFile(file);
    return err;
}
