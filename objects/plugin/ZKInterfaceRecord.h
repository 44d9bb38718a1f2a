#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>

#include "objects/plugin/ZKClass.h"

// The binary interface between the application and every object class: the record an entry
// procedure receives and the five host tables whose addresses it carries. Every layout here is
// fixed; the static_asserts pin each offset.

class ZKFilePath;
class ZKGUICtrl;
class ZKGUICtrlMirror;
class ZKGUIDescMirror;
class ZKHandler;
class ZKHandlerMirror;
class ZKObjectMasterLayer;
class ZKString;
class ZKStringArray;
class ZKValue;
class WKTreeHandler;
struct SRAudioInfo;
struct ZGColor;
struct ZKGUIEvent;
template <class T>
class ZTObjectArray;

// "ZONO" as a four-character constant.
inline constexpr uint32_t kZKInterfaceMagic = 0x5A4F4E4F;
// The interface version the application offers.
inline constexpr uint32_t kZKInterfaceVersion = 0x00030800;

// Whether an entry procedure accepts a version: upper 16 bits 3, lower 16 bits at least 0x0800.
constexpr bool ZKInterfaceVersionIsAccepted(uint32_t version) {
    return (version ^ 0x30000u) <= 0xFFFFu && (version & 0xF800u) != 0;
}

// The header of the four tagged tables.
struct ZKTableHeader {
    uint32_t tag;      // a four-character constant
    uint32_t version;  // kZKTableVersion
    uint64_t size;     // the whole table's byte size
    uint8_t zero[16];
};
static_assert(sizeof(ZKTableHeader) == 0x20);
inline constexpr uint32_t kZKTableVersion = 1000;
inline constexpr uint32_t kZKTableTagClass = 0x434C4153;    // CLAS
inline constexpr uint32_t kZKTableTagHandler = 0x48414E44;  // HAND
inline constexpr uint32_t kZKTableTagGUICtrl = 0x47554943;  // GUIC
inline constexpr uint32_t kZKTableTagGUIDesc = 0x47554944;  // GUID

// The kernel host table: the application's services. A null entry is an absent service; the
// callers answer as they do without an application.
struct ZKKernelHostTable {
    uint32_t version;  // kZKInterfaceVersion
    uint8_t reserved0[28];
    int (*applicationProperty)(const ZKString& name, ZKValue* value);
    const ZKFilePath& (*standardPath)(unsigned int index);
    void (*localeSetDomain)(const char* domain);
    const char* (*localeGetString)(const char* text);
    void* reserved1[4];
    void (*logMessage)(const char* line);
    int (*createPanel)(ZKGUIDescMirror* description, unsigned int kind, void* parent, int* result);
    int (*closePanel)(ZKGUIDescMirror* description, void* panel, int code);
    void (*refreshController)(const ZKGUICtrlMirror* control, void* nativeControl);
    int (*dialogSaveFile)(ZKFilePath& path, const ZKString& types, const ZKString& title);
    int (*dialogOpenFile)(ZKFilePath& path, const ZKString& types, const ZKString& title);
    void (*windowProgress)(unsigned int mode, double progress, const ZKString& text);
    void* reserved2[9];
    void (*readSoundInfo)(const ZKFilePath& path, SRAudioInfo* info);
    unsigned int (*openProvider)(const ZKFilePath& path);
    int (*loadSoundSync)(unsigned int provider);
    int (*getState)(unsigned int provider, unsigned int* state, unsigned long long* frames,
                    double* progress);
    int (*getStatusInfos)(unsigned int provider, SRAudioInfo* info, ZKFilePath* path,
                          ZKString* text1, ZKString* text2, ZKString* text3);
    int (*getSoundFileChecksumUUID)(unsigned int provider, ZKString* uuid);
    int (*copySampleBufferFloat32)(unsigned int provider, float* buffer, unsigned int* count,
                                   unsigned long long start);
    int (*copySampleBufferFloat64)(unsigned int provider, double* buffer, unsigned int* count,
                                   unsigned long long start);
    void* reserved3[8];
};
static_assert(offsetof(ZKKernelHostTable, version) == 0x00);
static_assert(offsetof(ZKKernelHostTable, applicationProperty) == 0x20);
static_assert(offsetof(ZKKernelHostTable, standardPath) == 0x28);
static_assert(offsetof(ZKKernelHostTable, localeSetDomain) == 0x30);
static_assert(offsetof(ZKKernelHostTable, localeGetString) == 0x38);
static_assert(offsetof(ZKKernelHostTable, logMessage) == 0x60);
static_assert(offsetof(ZKKernelHostTable, createPanel) == 0x68);
static_assert(offsetof(ZKKernelHostTable, closePanel) == 0x70);
static_assert(offsetof(ZKKernelHostTable, refreshController) == 0x78);
static_assert(offsetof(ZKKernelHostTable, dialogSaveFile) == 0x80);
static_assert(offsetof(ZKKernelHostTable, dialogOpenFile) == 0x88);
static_assert(offsetof(ZKKernelHostTable, windowProgress) == 0x90);
static_assert(offsetof(ZKKernelHostTable, readSoundInfo) == 0xE0);
static_assert(offsetof(ZKKernelHostTable, openProvider) == 0xE8);
static_assert(offsetof(ZKKernelHostTable, loadSoundSync) == 0xF0);
static_assert(offsetof(ZKKernelHostTable, getState) == 0xF8);
static_assert(offsetof(ZKKernelHostTable, getStatusInfos) == 0x100);
static_assert(offsetof(ZKKernelHostTable, getSoundFileChecksumUUID) == 0x108);
static_assert(offsetof(ZKKernelHostTable, copySampleBufferFloat32) == 0x110);
static_assert(offsetof(ZKKernelHostTable, copySampleBufferFloat64) == 0x118);
static_assert(sizeof(ZKKernelHostTable) == 352);

// The class table CLAS: the host's class services, one plain function pointer each.
struct ZKClassTable {
    ZKTableHeader header;
    int (*classSetup)(const ZKClassInfo& info, unsigned int external, ZKClass** cls);
    int (*setClassName)(ZKClass* cls, const ZKString& name, const ZKString& plural);
    int (*setClassComments)(ZKClass* cls, const ZKString& comments);
    int (*addInspectorGUIDesc)(ZKClass* cls, ZKGUIDesc* description);
    void* reserved0[4];
    ZKClass* (*getTopClass)();
    ZKClass* (*getClassOfID)(ZKClassID id);
    void (*getClassCollection)(ZKClassArray* classes, const ZKClass* base, unsigned int flags);
    void* reserved1[5];
    ZKObject* (*newObjectWithArgs)(const ZKContextObject* context, ZKClassID id, const char* format,
                                   va_list arguments);
    ZKObject* (*newObjectFromFile)(const ZKContextObject* context, const ZKFile& file,
                                   unsigned int mode);
    ZKObject* (*newObjectFromDictionary)(const ZKContextObject* context,
                                         const ZKDictionary& dictionary);
    ZKObject* (*newObjectFromOriginal)(const ZKContextObject* context, const ZKObject* source);
    int (*writeObjectToFile)(const ZKObject* object, ZKFile& file);
    int (*writeObjectToDictionary)(const ZKObject* object, ZKDictionary& dictionary);
    int (*reinitObjectFromFile)(ZKObject* object, const ZKFile& file);
    void (*deleteObject)(ZKObject* object);
    int (*getErrorNew)();
    // Keeps a status for getErrorNew: a refusal made before any creating function ran.
    void (*setErrorNew)(int status);
    ZKObject* (*newObjectWithArgsText)(const ZKContextObject* context, ZKClassID id,
                                       const char* text);
    void* reserved2[5];
};
static_assert(offsetof(ZKClassTable, classSetup) == 0x20);
static_assert(offsetof(ZKClassTable, setClassName) == 0x28);
static_assert(offsetof(ZKClassTable, setClassComments) == 0x30);
static_assert(offsetof(ZKClassTable, addInspectorGUIDesc) == 0x38);
static_assert(offsetof(ZKClassTable, getTopClass) == 0x60);
static_assert(offsetof(ZKClassTable, getClassOfID) == 0x68);
static_assert(offsetof(ZKClassTable, getClassCollection) == 0x70);
static_assert(offsetof(ZKClassTable, newObjectWithArgs) == 0xA0);
static_assert(offsetof(ZKClassTable, newObjectFromFile) == 0xA8);
static_assert(offsetof(ZKClassTable, newObjectFromDictionary) == 0xB0);
static_assert(offsetof(ZKClassTable, newObjectFromOriginal) == 0xB8);
static_assert(offsetof(ZKClassTable, writeObjectToFile) == 0xC0);
static_assert(offsetof(ZKClassTable, writeObjectToDictionary) == 0xC8);
static_assert(offsetof(ZKClassTable, reinitObjectFromFile) == 0xD0);
static_assert(offsetof(ZKClassTable, deleteObject) == 0xD8);
static_assert(offsetof(ZKClassTable, getErrorNew) == 0xE0);
static_assert(offsetof(ZKClassTable, setErrorNew) == 0xE8);
static_assert(offsetof(ZKClassTable, newObjectWithArgsText) == 0xF0);
static_assert(sizeof(ZKClassTable) == 288);

// An entry of a mirror table: a pointer to a member function of the host-side mirror class (a
// function word, then an adjustment word that is 0 in every entry).
template <class Mirror>
using ZKMirrorEntry = void (Mirror::*)();
static_assert(sizeof(ZKMirrorEntry<ZKHandlerMirror>) == 16);

// Where an action handler links new objects: 1 first child, 2 last child, 3 before the target,
// 4 after it; 0 means last child.
using ZKHandlerLinkMode = unsigned int;

// The handler table HAND: the host side of the action handler given to objects that edit a tree.
struct ZKHandlerTable {
    ZKTableHeader header;
    ZKHandlerMirror* (*mirrorConstructor)(ZKHandler* handler, WKTreeHandler* treeHandler);
    void (*mirrorDestructor)(ZKHandler* handler);
    void* reserved0[6];
    bool (ZKHandlerMirror::*isActive)() const;
    void (ZKHandlerMirror::*setActionName)(const ZKString& name);
    const ZKString& (ZKHandlerMirror::*actionName)() const;
    ZKObjectMasterLayer* (ZKHandlerMirror::*getMasterLayer)() const;
    ZKMirrorEntry<ZKHandlerMirror> reserved1[4];
    int (ZKHandlerMirror::*addObjects)(const ZTObjectArray<ZKObject>& objects, ZKObject* parent,
                                       ZKHandlerLinkMode mode);
    int (ZKHandlerMirror::*deleteObjects)(const ZTObjectArray<ZKObject>& objects);
    int (ZKHandlerMirror::*reviseObjects)(const ZTObjectArray<ZKObject>& objects);
    ZKMirrorEntry<ZKHandlerMirror> reserved2[5];
};
static_assert(offsetof(ZKHandlerTable, mirrorConstructor) == 0x20);
static_assert(offsetof(ZKHandlerTable, mirrorDestructor) == 0x28);
static_assert(offsetof(ZKHandlerTable, isActive) == 0x60);
static_assert(offsetof(ZKHandlerTable, setActionName) == 0x70);
static_assert(offsetof(ZKHandlerTable, actionName) == 0x80);
static_assert(offsetof(ZKHandlerTable, getMasterLayer) == 0x90);
static_assert(offsetof(ZKHandlerTable, addObjects) == 0xE0);
static_assert(offsetof(ZKHandlerTable, deleteObjects) == 0xF0);
static_assert(offsetof(ZKHandlerTable, reviseObjects) == 0x100);
static_assert(sizeof(ZKHandlerTable) == 352);

// The callback of a panel: an object's member function (in practice the inspector operation of
// its class, method slot 23) called with the interface description and the event.
using ZKGUICallback = int (ZKObject::*)(ZKGUIDesc& description, ZKGUIEvent& event);

// The GUI controller table GUIC: the host side of the controls of inspector panels and dialogs.
struct ZKGUICtrlTable {
    ZKTableHeader header;
    ZKGUICtrlMirror* (*mirrorConstructor)(ZKGUICtrl* control, ZKGUIDesc* description,
                                          const char* format, va_list arguments);
    void (*mirrorDestructor)(ZKGUICtrl* control);
    void* reserved0[6];
    void (ZKGUICtrlMirror::*setPrivateInfo)(unsigned int number, unsigned int value);
    unsigned int (ZKGUICtrlMirror::*getPrivateInfo)(unsigned int number) const;
    void (ZKGUICtrlMirror::*setBounds)(int x, int y, int width, int height);
    void (ZKGUICtrlMirror::*getBounds)(int* x, int* y, int* width, int* height) const;
    bool (ZKGUICtrlMirror::*setTitle)(const ZKString& title);
    const ZKString& (ZKGUICtrlMirror::*getTitle)() const;
    bool (ZKGUICtrlMirror::*setRange)(double minimum, double maximum);
    void (ZKGUICtrlMirror::*getRange)(double* minimum, double* maximum) const;
    bool (ZKGUICtrlMirror::*setXPMIcon)(const char** icon);
    const char** (ZKGUICtrlMirror::*getXPMIcon)() const;
    ZKMirrorEntry<ZKGUICtrlMirror> reserved1[6];
    bool (ZKGUICtrlMirror::*setMenuItemList)(const ZKStringArray& items);
    const ZKString& (ZKGUICtrlMirror::*getMenuItemAtIndex)(unsigned int index) const;
    unsigned int (ZKGUICtrlMirror::*getMenuItemCount)() const;
    bool (ZKGUICtrlMirror::*setMenuIndex)(unsigned int index);
    unsigned int (ZKGUICtrlMirror::*getMenuIndex)() const;
    bool (ZKGUICtrlMirror::*setMenuItem)(const ZKString& item);
    const ZKString& (ZKGUICtrlMirror::*getMenuItem)() const;
    ZKMirrorEntry<ZKGUICtrlMirror> reserved2[1];
    int (ZKGUICtrlMirror::*getValuePrecision)() const;
    const ZKString& (ZKGUICtrlMirror::*getValueAsString)() const;
    bool (ZKGUICtrlMirror::*getValueAsBool)() const;
    int (ZKGUICtrlMirror::*getValueAsSInt)() const;
    unsigned int (ZKGUICtrlMirror::*getValueAsUInt)() const;
    float (ZKGUICtrlMirror::*getValueAsFloat32)() const;
    double (ZKGUICtrlMirror::*getValueAsFloat64)() const;
    double (ZKGUICtrlMirror::*getValueAsTimeHMS)() const;
    ZGColor (ZKGUICtrlMirror::*getValueAsZGColor)() const;
    ZKMirrorEntry<ZKGUICtrlMirror> reserved3[7];
    bool (ZKGUICtrlMirror::*setValuePrecision)(int precision);
    bool (ZKGUICtrlMirror::*setValueAsString)(const ZKString& value);
    bool (ZKGUICtrlMirror::*setValueAsBool)(bool value);
    bool (ZKGUICtrlMirror::*setValueAsSInt)(int value);
    bool (ZKGUICtrlMirror::*setValueAsUInt)(unsigned int value);
    bool (ZKGUICtrlMirror::*setValueAsFloat32)(float value);
    bool (ZKGUICtrlMirror::*setValueAsFloat64)(double value);
    bool (ZKGUICtrlMirror::*setValueAsTimeHMS)(double seconds);
    bool (ZKGUICtrlMirror::*setValueAsZGColor)(ZGColor value);
    ZKMirrorEntry<ZKGUICtrlMirror> reserved4[7];
    void (ZKGUICtrlMirror::*refresh)() const;
    ZKMirrorEntry<ZKGUICtrlMirror> reserved5[7];
};
static_assert(offsetof(ZKGUICtrlTable, mirrorConstructor) == 0x20);
static_assert(offsetof(ZKGUICtrlTable, mirrorDestructor) == 0x28);
static_assert(offsetof(ZKGUICtrlTable, setPrivateInfo) == 0x60);
static_assert(offsetof(ZKGUICtrlTable, getPrivateInfo) == 0x70);
static_assert(offsetof(ZKGUICtrlTable, setBounds) == 0x80);
static_assert(offsetof(ZKGUICtrlTable, getBounds) == 0x90);
static_assert(offsetof(ZKGUICtrlTable, setTitle) == 0xA0);
static_assert(offsetof(ZKGUICtrlTable, getTitle) == 0xB0);
static_assert(offsetof(ZKGUICtrlTable, setRange) == 0xC0);
static_assert(offsetof(ZKGUICtrlTable, getRange) == 0xD0);
static_assert(offsetof(ZKGUICtrlTable, setXPMIcon) == 0xE0);
static_assert(offsetof(ZKGUICtrlTable, getXPMIcon) == 0xF0);
static_assert(offsetof(ZKGUICtrlTable, setMenuItemList) == 0x160);
static_assert(offsetof(ZKGUICtrlTable, getMenuItemAtIndex) == 0x170);
static_assert(offsetof(ZKGUICtrlTable, getMenuItemCount) == 0x180);
static_assert(offsetof(ZKGUICtrlTable, setMenuIndex) == 0x190);
static_assert(offsetof(ZKGUICtrlTable, getMenuIndex) == 0x1A0);
static_assert(offsetof(ZKGUICtrlTable, setMenuItem) == 0x1B0);
static_assert(offsetof(ZKGUICtrlTable, getMenuItem) == 0x1C0);
static_assert(offsetof(ZKGUICtrlTable, getValuePrecision) == 0x1E0);
static_assert(offsetof(ZKGUICtrlTable, getValueAsString) == 0x1F0);
static_assert(offsetof(ZKGUICtrlTable, getValueAsBool) == 0x200);
static_assert(offsetof(ZKGUICtrlTable, getValueAsSInt) == 0x210);
static_assert(offsetof(ZKGUICtrlTable, getValueAsUInt) == 0x220);
static_assert(offsetof(ZKGUICtrlTable, getValueAsFloat32) == 0x230);
static_assert(offsetof(ZKGUICtrlTable, getValueAsFloat64) == 0x240);
static_assert(offsetof(ZKGUICtrlTable, getValueAsTimeHMS) == 0x250);
static_assert(offsetof(ZKGUICtrlTable, getValueAsZGColor) == 0x260);
static_assert(offsetof(ZKGUICtrlTable, setValuePrecision) == 0x2E0);
static_assert(offsetof(ZKGUICtrlTable, setValueAsString) == 0x2F0);
static_assert(offsetof(ZKGUICtrlTable, setValueAsBool) == 0x300);
static_assert(offsetof(ZKGUICtrlTable, setValueAsSInt) == 0x310);
static_assert(offsetof(ZKGUICtrlTable, setValueAsUInt) == 0x320);
static_assert(offsetof(ZKGUICtrlTable, setValueAsFloat32) == 0x330);
static_assert(offsetof(ZKGUICtrlTable, setValueAsFloat64) == 0x340);
static_assert(offsetof(ZKGUICtrlTable, setValueAsTimeHMS) == 0x350);
static_assert(offsetof(ZKGUICtrlTable, setValueAsZGColor) == 0x360);
static_assert(offsetof(ZKGUICtrlTable, refresh) == 0x3E0);
static_assert(sizeof(ZKGUICtrlTable) == 1120);

// The GUI description table GUID: the host side of inspector panels and dialogs.
struct ZKGUIDescTable {
    ZKTableHeader header;
    ZKGUIDescMirror* (*mirrorConstructor)(ZKGUIDesc* description, const char* format,
                                          va_list arguments);
    void (*mirrorDestructor)(ZKGUIDesc* description);
    void* reserved0[6];
    void (ZKGUIDescMirror::*setPrivateInfo)(unsigned int number, unsigned int value);
    unsigned int (ZKGUIDescMirror::*getPrivateInfo)(unsigned int number) const;
    void (ZKGUIDescMirror::*setPanelSize)(int width, int height);
    void (ZKGUIDescMirror::*getPanelSize)(int* width, int* height) const;
    void (ZKGUIDescMirror::*setPanelTitle)(const ZKString& title);
    const ZKString& (ZKGUIDescMirror::*getPanelTitle)() const;
    ZKMirrorEntry<ZKGUIDescMirror> reserved1[10];
    int (ZKGUIDescMirror::*addController)(ZKGUICtrl* control);
    ZKGUICtrl* (ZKGUIDescMirror::*getController)(unsigned int controlID) const;
    unsigned int (ZKGUIDescMirror::*getControllerCount)() const;
    ZKMirrorEntry<ZKGUIDescMirror> reserved2[5];
    int (ZKGUIDescMirror::*openModalDialog)(ZKGUICallback callback, ZKObject* object, int* result);
    int (ZKGUIDescMirror::*closeDialog)(int code);
    ZKMirrorEntry<ZKGUIDescMirror> reserved3[6];
};
static_assert(offsetof(ZKGUIDescTable, mirrorConstructor) == 0x20);
static_assert(offsetof(ZKGUIDescTable, mirrorDestructor) == 0x28);
static_assert(offsetof(ZKGUIDescTable, setPrivateInfo) == 0x60);
static_assert(offsetof(ZKGUIDescTable, getPrivateInfo) == 0x70);
static_assert(offsetof(ZKGUIDescTable, setPanelSize) == 0x80);
static_assert(offsetof(ZKGUIDescTable, getPanelSize) == 0x90);
static_assert(offsetof(ZKGUIDescTable, setPanelTitle) == 0xA0);
static_assert(offsetof(ZKGUIDescTable, getPanelTitle) == 0xB0);
static_assert(offsetof(ZKGUIDescTable, addController) == 0x160);
static_assert(offsetof(ZKGUIDescTable, getController) == 0x170);
static_assert(offsetof(ZKGUIDescTable, getControllerCount) == 0x180);
static_assert(offsetof(ZKGUIDescTable, openModalDialog) == 0x1E0);
static_assert(offsetof(ZKGUIDescTable, closeDialog) == 0x1F0);
static_assert(sizeof(ZKGUIDescTable) == 608);

// The record an entry procedure receives, built by the host for each call.
struct ZKInterfaceRecord {
    uint32_t magic;     // kZKInterfaceMagic
    uint32_t version;   // kZKInterfaceVersion
    uint32_t external;  // 0 for a built-in class, 1 for a plug-in bundle
    uint32_t reserved;
    double displayScale;
    ZKKernelHostTable* kernelTable;
    const ZKClassTable* classTable;
    const ZKHandlerTable* handlerTable;
    const ZKGUICtrlTable* guiCtrlTable;
    const ZKGUIDescTable* guiDescTable;
};
static_assert(offsetof(ZKInterfaceRecord, magic) == 0);
static_assert(offsetof(ZKInterfaceRecord, version) == 4);
static_assert(offsetof(ZKInterfaceRecord, external) == 8);
static_assert(offsetof(ZKInterfaceRecord, reserved) == 12);
static_assert(offsetof(ZKInterfaceRecord, displayScale) == 16);
static_assert(offsetof(ZKInterfaceRecord, kernelTable) == 24);
static_assert(offsetof(ZKInterfaceRecord, classTable) == 32);
static_assert(offsetof(ZKInterfaceRecord, handlerTable) == 40);
static_assert(offsetof(ZKInterfaceRecord, guiCtrlTable) == 48);
static_assert(offsetof(ZKInterfaceRecord, guiDescTable) == 56);
static_assert(sizeof(ZKInterfaceRecord) == 64);

// The interface-side globals of this image: the kernel host table, and the tables of the action
// handler and the GUI controls and descriptions (the class table is ZKClass::sWrapper). The host
// points them at its own tables at start-up; a plug-in receives them in its record.
extern ZKKernelHostTable* gZKWrap;
extern const ZKHandlerTable* gZKHandlerWrap;
extern const ZKGUICtrlTable* gZKGUICtrlWrap;
extern const ZKGUIDescTable* gZKGUIDescWrap;

// The entry procedure of a class: receives a ZKInterfaceRecord, registers its class.
using ZKEntryProc = int (*)(void* record);

// Sets up a class of this image from the record, as every entry procedure must: checks the
// record (−1 "Can't complete ZKClassSetup() of class <%s>" for a null record or output, a class
// already set up or a wrong magic; −792 for a refused version), stores the record's tables and
// display scale into this image's globals, installs the host's log procedure into this image
// (main thread only; when the host offers one), and registers the class: *cls receives the new
// record.
int _ZKClassSetupT(void* record, const ZKClassInfo& info, ZKClass** cls);
