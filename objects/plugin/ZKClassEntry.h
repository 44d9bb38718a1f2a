#pragma once

#include <type_traits>
#include <unordered_map>

#include "objects/plugin/WKServices.h"
#include "objects/plugin/ZKGUIDesc.h"
#include "objects/plugin/ZKInterfaceRecord.h"
#include "objects/plugin/ZKObject.h"

// What an entry procedure states about its class T beside T itself.
struct ZKClassEntryInfo {
    ZKClassID superClassID;
    // The programming name, for messages.
    const char* className;
    // The locale domain of the user name: "Application" for the built-in classes, the
    // plug-in's own otherwise.
    const char* localeDomain;
    // The name the user sees, translated in the domain; the plural is the name and "s".
    const char* userName;
};

// The panel kinds of a class whose inspector has two panels (T::BuildInspectorGUIDesc takes the
// kind, 1 or 2): shapes have one panel for one selected object and one for several, vector
// symbols one for the pen and one for the brush.
inline constexpr unsigned int kZKInspectorPanelKinds = 2;

// Binds an inspector description to the class; a description refused is destroyed and the
// refusal returned. Nothing for a null description.
inline int ZKClassAddInspector(ZKClass* cls, ZKGUIDesc* inspector) {
    if (inspector == nullptr) return 0;
    const int err = ZKClass::AddInspectorGUIDesc(cls, inspector);
    if (err != 0) delete inspector;
    return err;
}

// An inspector builder of either form, as a plain address.
using ZKInspectorBuilder = void (*)();

// Records the builder of the class (one of this image, the application or a bundle) and tells
// whether the class only inherited it from its super class: the panels it builds are then the
// super class's, already bound, and a copy bound to the subclass would be a second, unused set.
// Classes register after their super classes, so the super class's builder is known by then.
inline bool ZKClassEntryInheritsBuilder(ZKClassID id, ZKClassID superID,
                                        ZKInspectorBuilder builder) {
    static std::unordered_map<ZKClassID, ZKInspectorBuilder> sBuilders;
    sBuilders[id] = builder;
    const auto super = sBuilders.find(superID);
    return super != sBuilders.end() && super->second == builder;
}

// The duty of the entry procedure of class T, whose static class pointer is *cls: sets the
// class up from the record (_ZKClassSetupT, whose failure is returned), names it, while it is
// not closed lets declareSlots (may be null) store the operations T defines, and binds the
// inspector descriptions that T::BuildInspectorGUIDesc builds, if any and unless T inherits the
// builder from its super class: one, or one per panel kind 1 and 2 when it takes the kind (a
// description refused is destroyed and the refusal returned). 0 on success.
template <class T>
int ZKClassEntry(void* record, ZKClass** cls, const ZKClassEntryInfo& entry,
                 void (*declareSlots)(ZKClass* cls)) {
    ZKClassInfo info{T::_ClassID(), entry.superClassID, nullptr,
                     nullptr,       sizeof(T),          entry.className};
    if constexpr (!std::is_abstract_v<T>) {
        info.classCtor = &T::_ClassCtor;
        info.classDtor = &T::_ClassDtor;
    }
    if (int err = _ZKClassSetupT(record, info, cls)) return err;
    WKLocaleSetDomain(entry.localeDomain);
    if (int err = ZKClass::SetClassName(*cls, WKLocaleGetString(entry.userName), ZKString())) {
        return err;
    }
    if (declareSlots != nullptr && *cls != nullptr && !(*cls)->IsClosed()) declareSlots(*cls);
    if constexpr (requires { T::BuildInspectorGUIDesc(1u); }) {
        ZKGUIDesc* (*build)(unsigned int) = &T::BuildInspectorGUIDesc;
        if (ZKClassEntryInheritsBuilder(T::_ClassID(), entry.superClassID,
                                        reinterpret_cast<ZKInspectorBuilder>(build))) {
            return 0;
        }
        for (unsigned int kind = 1; kind <= kZKInspectorPanelKinds; ++kind) {
            if (int err = ZKClassAddInspector(*cls, build(kind))) return err;
        }
        return 0;
    } else {
        ZKGUIDesc* (*build)() = &T::BuildInspectorGUIDesc;
        if (ZKClassEntryInheritsBuilder(T::_ClassID(), entry.superClassID,
                                        reinterpret_cast<ZKInspectorBuilder>(build))) {
            return 0;
        }
        return ZKClassAddInspector(*cls, build());
    }
}
