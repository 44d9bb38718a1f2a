// A plug-in's side of the application's services: each forwards through the kernel host table
// that the plug-in received at set-up, and answers as without an application when the table or
// the entry is absent.
#include "objects/plugin/WKServices.h"
#include "objects/plugin/ZKInterfaceRecord.h"

int WKGetApplicationProperty(const ZKString& name, ZKValue* value) {
    if (gZKWrap == nullptr || gZKWrap->applicationProperty == nullptr) return -1;
    return gZKWrap->applicationProperty(name, value);
}

const ZKFilePath& WKGetStandardPath(unsigned int index) {
    if (gZKWrap == nullptr || gZKWrap->standardPath == nullptr) return kZKNullFilePath;
    return gZKWrap->standardPath(index);
}

void WKLocaleSetDomain(const char* domain) {
    if (gZKWrap != nullptr && gZKWrap->localeSetDomain != nullptr) gZKWrap->localeSetDomain(domain);
}

const char* WKLocaleGetString(const char* text) {
    if (gZKWrap == nullptr || gZKWrap->localeGetString == nullptr) return text;
    return gZKWrap->localeGetString(text);
}
