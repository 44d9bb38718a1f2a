#pragma once

#include <cstdint>

#include "graphics/drawing/ZGBrush.h"
#include "graphics/drawing/ZTClonePtr.h"

class ZKFile;
class ZKValue;

// How a pen's width relates to the drawing context's transform.
using ZGPenSizeMode = uint16_t;
// The width is in the native user space.
inline constexpr ZGPenSizeMode kZGPenSizeModeAbsolute = 0;
// The width is scaled by the context's transform.
inline constexpr ZGPenSizeMode kZGPenSizeModeRelative = 1;

// Line ends and corners.
inline constexpr uint16_t kZGPenLineCapButt = 0;
inline constexpr uint16_t kZGPenLineCapSquare = 1;
inline constexpr uint16_t kZGPenLineCapRound = 2;
inline constexpr uint16_t kZGPenLineJoinMiter = 0;
inline constexpr uint16_t kZGPenLineJoinBevel = 1;
inline constexpr uint16_t kZGPenLineJoinRound = 2;

// The largest pen size.
inline constexpr double kZGPenMaxSize = 96.0;
// The byte size of a pen record in files (its brush record included).
inline constexpr uint32_t kZGPenRecordSize = 80;

// An optional arrow-head description that a pen stores, copies and frees; nothing draws it and it
// is not written to files or dictionaries.
class ZGPenCustomArrow {
public:
    bool HasBegArrow() const { return fHasBeg; }
    bool HasEndArrow() const { return fHasEnd; }
    float GetBegSize() const { return fBegSize; }
    float GetBegRatio() const { return fBegRatio; }
    float GetEndSize() const { return fEndSize; }
    float GetEndRatio() const { return fEndRatio; }
    // Sets the flag, the size clamped to 0..20 and the ratio to 0..1.
    void SetBegArrow(double size, double ratio);
    // Clears the flag and both values.
    void SetNotBegArrow();
    void SetEndArrow(double size, double ratio);
    void SetNotEndArrow();

    friend bool operator==(const ZGPenCustomArrow&, const ZGPenCustomArrow&) = default;

private:
    bool fHasBeg = false;
    bool fHasEnd = false;
    float fBegSize = 0.0f;
    float fBegRatio = 0.0f;
    float fEndSize = 0.0f;
    float fEndRatio = 0.0f;
};

// How an outline is stroked: a width (absolute or relative to the context's transform), caps,
// joins, a calligraphic ratio and angle, and the brush the stroke paints with. A value type stored
// in documents (binary record and dictionary form); like the brush, values read from files are
// kept as they stand.
class ZGPen {
public:
    // Size mode Relative, butt cap, miter join, size 1, ratio 1, angle 0, brush None, no arrow.
    ZGPen() = default;
    // Size mode 0 when m is 0 else 1, butt cap, miter join, size clamped to 0..96, ratio 1,
    // angle 0, brush ZGBrush(s, c1, c2).
    ZGPen(ZGBrushStyle s, ZGColor c1, ZGColor c2, double size, ZGPenSizeMode m);

    // Every field equal, the brushes and arrows compared by content.
    friend bool operator==(const ZGPen& a, const ZGPen& b);

    ZGPenSizeMode GetSizeMode() const { return fSizeMode; }
    uint16_t GetLineCap() const { return fLineCap; }
    uint16_t GetLineJoin() const { return fLineJoin; }
    float GetSize() const { return fSize; }
    float GetRatio() const { return fRatio; }
    float GetAngle() const { return fAngle; }
    const ZGBrush& GetBrush() const { return fBrush; }
    // The arrow, owned by the pen; null when none.
    const ZGPenCustomArrow* GetCustomArrow() const { return fArrow.get(); }

    void ResetCustomArrow() { fArrow.reset(); }
    // Replaces the arrow with a copy of arrow.
    void SetCustomArrow(const ZGPenCustomArrow& arrow);
    // The brush's custom gradient is dropped and its style set to None.
    void SetStyleNone() { fBrush.SetStyleNone(); }
    // The brush becomes Solid in c (custom gradient dropped); size clamped to 0..96.
    void SetStyleSolid(ZGColor c, double size);
    void SetStyleSolid(ZGColor c, double size, ZGPenSizeMode m);
    // 0 stays Absolute; any other value becomes Relative.
    void SetSizeMode(ZGPenSizeMode m);
    // Values above 2 become 2.
    void SetLineCap(unsigned int cap);
    void SetLineJoin(unsigned int join);
    // Clamped to 0..96 (NaN gives 0).
    void SetSize(double size);
    // Clamped to 0..1 (NaN gives 0).
    void SetRatio(double ratio);
    // Normalised into [0, π]: fmod(a, π) for a ≥ 0, π − fmod(−a, π) below.
    void SetAngle(double a);
    void SetBrush(const ZGBrush& brush) { fBrush = brush; }

    // Whether the pen paints anything: size above 0 and a brush that appears.
    bool Appears() const;

    // Draws new values around the current ones (amount 0..1) from the kernel's seeded generator:
    // size, ratio, angle, then the brush.
    void Randomize(double amount);

    // Reads an 80-byte record in the file's byte order, fields as they stand; the arrow is kept.
    // 0 on success; at the first failure the pen becomes the default pen (arrow dropped) and the
    // file's status code is returned.
    int ReadFromFile(const ZKFile& file);
    // Writes the 80-byte record; stops at the first failure and returns its code; 0 on success.
    int WriteToFile(ZKFile& file) const;

    // Reads the dictionary form: nothing for an empty dictionary (or a value that is none);
    // otherwise the brush reads "Brush" (ZGBrush::ReadFromValue) and, unless its style is then
    // None, "SizeMode" (any style but Absolute giving Relative), "Size", "Ratio" and "Angle" (in
    // degrees) are taken when present, clamped and normalised as the setters do. Always true.
    bool ReadFromValue(const ZKValue& v, bool convert);
    // Sets v to the dictionary form: "Brush", and unless the brush's style is None also
    // "SizeMode" as its word, "Size", "Ratio" and "Angle" in degrees.
    void WriteToValue(ZKValue* v) const;

private:
    ZGPenSizeMode fSizeMode = kZGPenSizeModeRelative;
    uint16_t fLineCap = kZGPenLineCapButt;
    uint16_t fLineJoin = kZGPenLineJoinMiter;
    float fSize = 1.0f;
    float fRatio = 1.0f;
    float fAngle = 0.0f;
    ZGBrush fBrush;
    // Each copy of a pen holds a copy of the arrow.
    ZTClonePtr<ZGPenCustomArrow> fArrow;
};

// The default pen: its brush's style is None.
extern const ZGPen kZGNullPen;
