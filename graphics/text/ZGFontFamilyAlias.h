#pragma once

#include "kernel/text/ZKString.h"

// The family that stands in on this system for a family that documents and defaults name but that
// Linux does not have: "Lucida Grande" → "DejaVu Sans", "Helvetica" and "Arial" →
// "Liberation Sans", "Times" → "Liberation Serif", "Courier" → "Liberation Mono" (exact,
// case-sensitive names). Any other family is returned as it is. Fonts apply it before they look a
// family up and before they compare the family found with the one asked for.
const ZKString& ZGFontFamilyAlias(const ZKString& family);
