#pragma once

#include <functional>

#include "kernel/text/ZKString.h"

// What a setting made of one parameter item.
enum class WKParameterOutcome {
    kSet,         // the named setting took the value
    kUnknown,     // no setting has that name
    kWrongValue,  // the value does not read as the setting's type; the setting kept its value
};

// Receives the name and the value of one item and applies them.
using WKParameterApply =
    std::function<WKParameterOutcome(const ZKString& name, const ZKString& value)>;

// The one reader of parameter texts ("Name=value; Name=value"), shared by every set of settings
// that can be given as text. Every blank is removed from the whole text first, values included;
// the text is then split at ";", each item trimmed of " \n\r\t" and empty items skipped. The name
// is the text before the first "=" and the value the text after it (both empty without "="). An
// item that apply answers kUnknown logs warning 507 "Unknown parameter \"%s\"", kWrongValue
// warning 508 "Wrong value for parameter \"%s\"", both with the whole item; the next item
// follows either way. True when at least one item was set; a null or empty text sets nothing.
bool WKParseParametersString(const char* text, const WKParameterApply& apply);
