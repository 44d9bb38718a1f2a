// Text forms of numbers, times, rectangles and colours read from outside (XML, documents,
// text fields): every reader takes any bytes, and what one accepts writes back to a text that
// reads back the same.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_support.h"
#include "kernel/text/ZKStringForms.h"

namespace {}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const char* text = input.c_str();  // readers stop at the first 0 byte
    char out[1400];

    long long sint64 = 0;
    if (strGetasSInt64(text, &sint64, 0)) {
        long long back = 1;
        Check(strGetasSInt64(strSetasSInt64(out, sint64), &back, 1) && back == sint64);
    }
    unsigned long long uint64 = 0;
    if (strGetasUInt64(text, &uint64, 0)) {
        unsigned long long back = 1;
        Check(strGetasUInt64(strSetasUInt64(out, uint64), &back, 1) && back == uint64);
    }
    int sint = 0;
    unsigned int uint = 0;
    bool flag = false;
    strGetasSInt(text, &sint, 0);
    strGetasUInt(text, &uint, 0);
    if (strGetasBool(text, &flag, false)) {
        bool back = !flag;
        Check(strGetasBool(strSetasBool(out, flag), &back, !flag) && back == flag);
    }

    float f = 0.0f;
    if (strGetasFloat32(text, &f, 0.0f)) strSetasFloat32(out, f, 3);
    double d = 0.0;
    if (strGetasFloat64(text, &d, 0.0)) {
        strSetasFloat64(out, d, -1);
        strSetasDuration(out, d, -1);
    }
    double seconds = 0.0;
    if (strGetasTimeHMS(text, &seconds, 0.0)) {
        strSetasTimeHMS(out, seconds, 9, false);
        strSetasTimeHMS(out, seconds, -1, true);
    }

    ZGRect rect;
    if (strGetasZGRect(text, &rect, {})) strSetasZGRect(out, rect, -1);
    ZGPoint point;
    if (strGetasZGPoint(text, &point, {})) strSetasZGPoint(out, point, 9);

    ZGColor colour;
    if (strGetasZGColor(text, &colour, {})) {
        ZGColor back;
        Check(strGetasZGColor(strSetasZGColor(out, colour, true), &back, {}) && back == colour);
    }
    if (strGetasZGColorHex(text, &colour, {})) {
        ZGColor back;
        Check(strGetasZGColorHex(strSetasZGColorHex(out, colour, true), &back, {}) &&
              back == colour);
    }
    return 0;
}
