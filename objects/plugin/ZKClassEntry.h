#pragma once

#include <type_traits>

#include "objects/plugin/WKServices.h"
#include "objects/plugin/ZKGUIDesc.h"
#include "objects/plugin/ZKInterfaceRecord.h"
#include "objects/plugin/ZKObject.h"

// What an entry procedure states about its class T beside T itself and its super class.
struct ZKClassEntryInfo {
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

// A function as a type: two are the same type exactly when they name the same function, which
// the compiler knows without comparing addresses (those of inline functions it cannot compare
// while compiling).
template <auto Function>
struct ZKFunctionIdentity {};

// Whether class T declares an inspector builder of its own rather than inheriting the one of
// TSuper, its direct super class (the root class, its own super class, declares its own). The
// compiler answers from the declarations themselves, so the answer does not depend on the order
// in which classes register nor on the image each lives in; an inherited builder is not even
// referenced, so that a bundle's class may inherit the panels of an application class whose
// builder the bundle cannot link.
template <class T, class TSuper>
constexpr bool ZKClassDeclaresOwnBuilder() {
    if constexpr (std::is_same_v<T, TSuper>) {
        return true;
    } else if constexpr (!std::is_same_v<decltype(&T::BuildInspectorGUIDesc),
                                         decltype(&TSuper::BuildInspectorGUIDesc)>) {
        return true;
    } else {
        return !std::is_same_v<ZKFunctionIdentity<&T::BuildInspectorGUIDesc>,
                               ZKFunctionIdentity<&TSuper::BuildInspectorGUIDesc>>;
    }
}

// Binds the descriptions that a class's own builder makes: one, or one per panel kind 1 and 2
// when it takes the kind (a description refused is destroyed and the refusal returned). Nothing
// when the class's record does not declare its own panels.
template <class Builder>
int ZKClassBindOwnPanels(ZKClass* cls, Builder build) {
    if (cls != nullptr && !cls->DeclaresOwnPanels()) return 0;
    if constexpr (std::is_invocable_v<Builder, unsigned int>) {
        for (unsigned int kind = 1; kind <= kZKInspectorPanelKinds; ++kind) {
            if (int err = ZKClassAddInspector(cls, build(kind))) return err;
        }
        return 0;
    } else {
        return ZKClassAddInspector(cls, build());
    }
}

// The duty of the entry procedure of class T, whose direct super class is TSuper (the root
// class names itself) and whose static class pointer is *cls: sets the class up from the record
// (_ZKClassSetupT, whose failure is returned), names it, while it is not closed lets
// declareSlots (may be null) store the operations T defines, and, when T declares an inspector
// builder of its own (ZKClassDeclaresOwnBuilder), marks its record as declaring its own panels
// and binds the descriptions the builder makes (ZKClassBindOwnPanels). A class that inherits its
// builder binds nothing: its super class's panels, bound once, serve it. 0 on success.
template <class T, class TSuper>
int ZKClassEntry(void* record, ZKClass** cls, const ZKClassEntryInfo& entry,
                 void (*declareSlots)(ZKClass* cls)) {
    static_assert(std::is_same_v<T, TSuper> || std::is_base_of_v<TSuper, T>,
                  "a class derives from the super class it registers under");
    ZKClassInfo info{T::_ClassID(), TSuper::_ClassID(), nullptr,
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
    if constexpr (ZKClassDeclaresOwnBuilder<T, TSuper>()) {
        if (*cls != nullptr) (*cls)->DeclareOwnPanels();
        return ZKClassBindOwnPanels(*cls, &T::BuildInspectorGUIDesc);
    } else {
        return 0;
    }
}
