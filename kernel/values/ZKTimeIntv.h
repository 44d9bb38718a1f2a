#pragma once

#include "kernel/values/ZKValue.h"

// A time interval in seconds: begin, then end (not kept ordered).
struct ZKTimeIntv {
    double begin = 0.0;
    double end = 0.0;
    friend bool operator==(const ZKTimeIntv&, const ZKTimeIntv&) = default;
};
inline constexpr ZKTimeIntv kZKNullTimeIntv{0.0, 0.0};

inline constexpr const char* kKey_ZKTimeIntv_beg = "beg";
inline constexpr const char* kKey_ZKTimeIntv_end = "end";

// A time in seconds as strGetasFloat64 reads it; *time = 0 and false when it does not read.
bool strGetasZKTime(const char* text, double* time);
// "(begin;end)" as strGetasZGInterval reads it; (0, 0) and false for a null, empty or unreadable
// text.
bool strGetasZKTimeIntv(const char* text, ZKTimeIntv* interval);

// As a value: a 'dict' of the reals "beg" and "end", read like the dictionary-shaped geometry
// values (kernel/values/ZKValueHelpers.h); the returning reader's default is kZKNullTimeIntv.
ZKValue& ZKValueSetasZKTimeIntv(ZKValue* value, const ZKTimeIntv& x);
ZKValue ZKValueSetasZKTimeIntv(const ZKTimeIntv& x);
bool ZKValueGetasZKTimeIntv(const ZKValue& value, ZKTimeIntv* out, bool convert);
ZKTimeIntv ZKValueGetasZKTimeIntv(const ZKValue& value, bool convert);
