/*
 * Carries a command's document, tree action and options from the caller to the command. The
 * constructor and Reset look the document's tree up through the installed document source and aim
 * the action at it. Setters wrap their argument in a ZKValue and pass through LowWithOption into
 * one dictionary; getters fetch through LowOption and let the kernel's reader for their type
 * accept or refuse the value. The setter used therefore decides which getters succeed later.
 */
#include "engine/commands/WKGandlerParam.h"

#include <utility>

#include "engine/commands/WKGandlerDocumentSource.h"
#include "kernel/values/ZKValue.h"
#include "kernel/values/ZKValueHelpers.h"
#include "tree/core/ZKTree.h"

namespace {

// The option reads never convert: a value of another type is refused.
constexpr bool kStrict = false;

// Null is tested before Installed() is called, so a parameter without a document can be built even
// during static initialisation, as the constant below is.
ZKTree* TreeOf(const WKDocument* document) {
    return document != nullptr ? WKGandlerDocumentSource::Installed().DocumentTree(document)
                               : nullptr;
}

}  // namespace

// Built during static initialisation, in no fixed order relative to other source files, so their
// static initialisers cannot count on it.
const WKGandlerParam kWKNullGandlerParam(nullptr);

// The tree is looked up once, here; the action is not re-aimed if the document later gets another
// tree.
WKGandlerParam::WKGandlerParam(WKDocument* document)
    : fDocument(document), fAction(TreeOf(document)) {}

// The action is overwritten in place: references from Action() stay valid, but results not yet
// read from it are lost.
void WKGandlerParam::Reset(WKDocument* document) {
    fDocument = document;
    fAction = ZKTreeActionParam(TreeOf(document));
    fOptions.Clear();
}

// Compares trees, not fDocument, because Action() lets callers change the action. The null test
// matters: without it, a null document would match a parameter whose action has no tree.
bool WKGandlerParam::HasTreeOwner(const WKDocument* document) const {
    const ZKTree* tree = TreeOf(document);
    return tree != nullptr && fAction.Tree() == tree;
}

// A named rvalue reference is an lvalue, so std::move is needed to hand the value on without
// asking for a copy.
WKGandlerParam& WKGandlerParam::LowWithOption(const ZKString& key, ZKValue&& value) {
    fOptions.SetValue(key, std::move(value));
    return *this;
}

// The getters do not check for the key first: they rely on an absent key yielding a value that the
// readers refuse.
const ZKValue& WKGandlerParam::LowOption(const ZKString& key) const {
    return fOptions.GetValue(key);
}

WKGandlerParam& WKGandlerParam::WithOptionAsBool(const ZKString& key, bool x) {
    return LowWithOption(key, ZKValueSetasBool(x));
}
WKGandlerParam& WKGandlerParam::WithOptionAsSInt(const ZKString& key, long long x) {
    return LowWithOption(key, ZKValueSetasSInt(x));
}
WKGandlerParam& WKGandlerParam::WithOptionAsUInt(const ZKString& key, unsigned long long x) {
    return LowWithOption(key, ZKValueSetasUInt(x));
}
WKGandlerParam& WKGandlerParam::WithOptionAsFloat32(const ZKString& key, float x) {
    return LowWithOption(key, ZKValueSetasFloat32(x));
}
WKGandlerParam& WKGandlerParam::WithOptionAsFloat64(const ZKString& key, double x) {
    return LowWithOption(key, ZKValueSetasFloat64(x));
}
WKGandlerParam& WKGandlerParam::WithOptionAsZKTime(const ZKString& key, const double& seconds) {
    return LowWithOption(key, ZKValueSetasFloat64(seconds));
}
WKGandlerParam& WKGandlerParam::WithOptionAsZKTimeIntv(const ZKString& key, const ZKTimeIntv& x) {
    return LowWithOption(key, ZKValueSetasZKTimeIntv(x));
}
WKGandlerParam& WKGandlerParam::WithOptionAsZKClassID(const ZKString& key, const ZKClassID& x) {
    return LowWithOption(key, ZKValueSetasZKClassID(x));
}
WKGandlerParam& WKGandlerParam::WithOptionAsZKNodeID(const ZKString& key, const ZKNodeID& x) {
    return LowWithOption(key, ZKValueSetasZKNodeID(x));
}
WKGandlerParam& WKGandlerParam::WithOptionAsZKString(const ZKString& key, const ZKString& x) {
    return LowWithOption(key, ZKValueSetasZKString(x));
}
WKGandlerParam& WKGandlerParam::WithOptionAsZKFilePath(const ZKString& key, const ZKFilePath& x) {
    return LowWithOption(key, ZKValueSetasZKFilePath(x));
}
WKGandlerParam& WKGandlerParam::WithOptionAsZKStringArray(const ZKString& key,
                                                          const ZKStringArray& x) {
    return LowWithOption(key, ZKValueSetasZKStringArray(x));
}
WKGandlerParam& WKGandlerParam::WithOptionAsZKFilePathArray(const ZKString& key,
                                                            const ZKFilePathArray& x) {
    return LowWithOption(key, ZKValueSetasZKFilePathArray(x));
}
WKGandlerParam& WKGandlerParam::WithOptionAsZGPoint(const ZKString& key, const ZGPoint& x) {
    return LowWithOption(key, ZKValueSetasZGPoint(x));
}
WKGandlerParam& WKGandlerParam::WithOptionAsZGRect(const ZKString& key, const ZGRect& x) {
    return LowWithOption(key, ZKValueSetasZGRect(x));
}

// Tests presence only: it is true for a value of any type, so a typed getter on the same key can
// still give false.
bool WKGandlerParam::HasOption(const ZKString& key) const {
    return fOptions.ContainsKey(key);
}

bool WKGandlerParam::GetOptionAsBool(const ZKString& key, bool* out) const {
    return ZKValueGetasBool(LowOption(key), out, kStrict);
}
// A stored 4294967301 (2^32 + 5) reads here as 5, still with true; use the long long overload
// where large values matter.
bool WKGandlerParam::GetOptionAsSInt(const ZKString& key, int* out) const {
    return ZKValueGetasSInt(LowOption(key), out, kStrict);
}
bool WKGandlerParam::GetOptionAsSInt(const ZKString& key, long long* out) const {
    return ZKValueGetasSInt(LowOption(key), out, kStrict);
}
bool WKGandlerParam::GetOptionAsUInt(const ZKString& key, unsigned* out) const {
    return ZKValueGetasUInt(LowOption(key), out, kStrict);
}
bool WKGandlerParam::GetOptionAsUInt(const ZKString& key, unsigned long long* out) const {
    return ZKValueGetasUInt(LowOption(key), out, kStrict);
}
bool WKGandlerParam::GetOptionAsFloat32(const ZKString& key, float* out) const {
    return ZKValueGetasFloat32(LowOption(key), out, kStrict);
}
bool WKGandlerParam::GetOptionAsFloat64(const ZKString& key, double* out) const {
    return ZKValueGetasFloat64(LowOption(key), out, kStrict);
}
bool WKGandlerParam::GetOptionAsZKTime(const ZKString& key, double* seconds) const {
    return ZKValueGetasFloat64(LowOption(key), seconds, kStrict);
}
bool WKGandlerParam::GetOptionAsZKTimeIntv(const ZKString& key, ZKTimeIntv* out) const {
    return ZKValueGetasZKTimeIntv(LowOption(key), out, kStrict);
}
// Any text option can be read this way, so true does not prove that a class identifier was stored:
// "ABCDEFGHIJ" gives "ABCDEFG".
bool WKGandlerParam::GetOptionAsZKClassID(const ZKString& key, ZKClassID* out) const {
    return ZKValueGetasZKClassID(LowOption(key), out);
}
bool WKGandlerParam::GetOptionAsZKNodeID(const ZKString& key, ZKNodeID* out) const {
    return ZKValueGetasZKNodeID(LowOption(key), out);
}
bool WKGandlerParam::GetOptionAsZKString(const ZKString& key, ZKString* out) const {
    return ZKValueGetasZKString(LowOption(key), out);
}
// True says that a path was stored, not that it is usable; the replace command tests for an empty
// path separately.
bool WKGandlerParam::GetOptionAsZKFilePath(const ZKString& key, ZKFilePath* out) const {
    return ZKValueGetasZKFilePath(LowOption(key), out);
}
bool WKGandlerParam::GetOptionAsZKStringArray(const ZKString& key, ZKStringArray* out) const {
    return ZKValueGetasZKStringArray(LowOption(key), out);
}
// A single path is not taken as an array of one, so the load command reads a second option for
// that case.
bool WKGandlerParam::GetOptionAsZKFilePathArray(const ZKString& key, ZKFilePathArray* out) const {
    return ZKValueGetasZKFilePathArray(LowOption(key), out);
}
bool WKGandlerParam::GetOptionAsZGPoint(const ZKString& key, ZGPoint* out) const {
    return ZKValueGetasZGPoint(LowOption(key), out, kStrict);
}
bool WKGandlerParam::GetOptionAsZGRect(const ZKString& key, ZGRect* out) const {
    return ZKValueGetasZGRect(LowOption(key), out, kStrict);
}

// The option holds an identifier, not a pointer, and is resolved at each call, so a node removed
// since it was stored gives null. The tree comes from the caller and need not be the action's.
ZKNode* WKGandlerParam::GetOptionAsZKNode(const ZKString& key, const ZKTree* tree) const {
    if (tree == nullptr) return nullptr;
    ZKNodeID id = kZKNullNodeID;
    if (!GetOptionAsZKNodeID(key, &id)) return nullptr;
    return tree->GetNode(id);
}
