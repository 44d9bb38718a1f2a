/*
 * Cuts a parameter text into name and value pairs, hands each pair to the caller's apply function
 * and turns its answers into the return value and log warnings.
 */
#include "engine/env/WKParametersString.h"

#include "engine/env/WKEngineStatus.h"
#include "kernel/system/ZKLog.h"
#include "kernel/text/ZKStringArray.h"

bool WKParseParametersString(const char* text, const WKParameterApply& apply) {
    if (text == nullptr || *text == 0) return false;
    ZKString whole(text);
    whole.RemoveAll(" ");
    bool setSome = false;
    for (const ZKString& item : whole.SplitToArray(";", " \n\r\t")) {
        if (item.IsEmpty()) continue;
        unsigned int equals = 0;
        ZKString name;
        ZKString value;
        // The search starts at position 0 and stops at the first "=", so a value may contain more
        // of them: "Mode=a=b" gives the name "Mode" and the value "a=b".
        if (item.Find("=", 0, &equals)) {
            name = item.SubString(0, equals);
            value = item.SubString(equals + 1, item.Length());
        }
        // A bad item does not undo the items applied before it, nor the true they earned.
        switch (apply(name, value)) {
            case WKParameterOutcome::kSet:
                setSome = true;
                break;
            case WKParameterOutcome::kUnknown:
                ZKLogWarning(kWKWarnUnknownParameter, "Unknown parameter \"%s\"", item.c_str());
                break;
            case WKParameterOutcome::kWrongValue:
                ZKLogWarning(kWKWarnWrongParameterValue, "Wrong value for parameter \"%s\"",
                             item.c_str());
                break;
        }
    }
    return setSome;
}
