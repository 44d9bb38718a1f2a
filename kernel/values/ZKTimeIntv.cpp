/*
 * Reads and stores time intervals by handing the work to the geometry interval functions and
 * copying begin and end across. The two forms are interchangeable only while their keys agree,
 * which the assertion below checks at compile time.
 */
#include "kernel/values/ZKTimeIntv.h"

#include <string_view>

#include "graphics/geometry/ZGInterval.h"
#include "kernel/text/ZKStringForms.h"
#include "kernel/values/ZKValueHelpers.h"

// The time interval has the form of the geometry interval under the same keys.
static_assert(std::string_view(kKey_ZKTimeIntv_beg) == kKey_ZGInterval_beg &&
              std::string_view(kKey_ZKTimeIntv_end) == kKey_ZGInterval_end);

bool strGetasZKTime(const char* text, double* time) {
    return strGetasFloat64(text, time, 0.0);
}

bool strGetasZKTimeIntv(const char* text, ZKTimeIntv* interval) {
    ZGInterval read;
    // The interval is written even when reading fails, from what the geometry reader left in read.
    const bool ok = strGetasZGInterval(text, &read, kZGNullInterval);
    *interval = ZKTimeIntv{read.begin, read.end};
    return ok;
}

ZKValue& ZKValueSetasZKTimeIntv(ZKValue* value, const ZKTimeIntv& x) {
    return ZKValueSetasZGInterval(value, ZGInterval{x.begin, x.end});
}

ZKValue ZKValueSetasZKTimeIntv(const ZKTimeIntv& x) {
    return ZKValueSetasZGInterval(ZGInterval{x.begin, x.end});
}

bool ZKValueGetasZKTimeIntv(const ZKValue& value, ZKTimeIntv* out, bool convert) {
    ZGInterval read;
    // Here a failure leaves out untouched, unlike the text reader above.
    if (!ZKValueGetasZGInterval(value, &read, convert)) return false;
    *out = ZKTimeIntv{read.begin, read.end};
    return true;
}

ZKTimeIntv ZKValueGetasZKTimeIntv(const ZKValue& value, bool convert) {
    ZKTimeIntv interval = kZKNullTimeIntv;
    // The result can be ignored: after a failure interval still holds the null interval.
    ZKValueGetasZKTimeIntv(value, &interval, convert);
    return interval;
}
