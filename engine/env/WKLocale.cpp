#include "objects/plugin/WKServices.h"

// There is no translation table: every text is shown as written, whatever the domain.

void WKLocaleSetDomain(const char*) {}

const char* WKLocaleGetString(const char* text) {
    return text;
}
