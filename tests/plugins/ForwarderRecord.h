#pragma once

class ZKFilePath;
class ZKString;
class ZKValue;

// What the forwarders' test bundle fills in when its entry is called with this record instead of
// an application's: its own copies of the application services.
struct ForwarderRecord {
    int (*applicationProperty)(const ZKString& name, ZKValue* value) = nullptr;
    const ZKFilePath& (*standardPath)(unsigned int index) = nullptr;
    void (*localeSetDomain)(const char* domain) = nullptr;
    const char* (*localeGetString)(const char* text) = nullptr;
};
