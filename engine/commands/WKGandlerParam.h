#pragma once

#include "graphics/geometry/ZGPoint.h"
#include "graphics/geometry/ZGRect.h"
#include "kernel/files/ZKFilePath.h"
#include "kernel/files/ZKFilePathArray.h"
#include "kernel/text/ZKString.h"
#include "kernel/text/ZKStringArray.h"
#include "kernel/values/ZKDictionary.h"
#include "kernel/values/ZKTimeIntv.h"
#include "objects/plugin/ZKClassID.h"
#include "tree/actions/ZKTreeActionParam.h"
#include "tree/nodes/ZKNodeID.h"

class WKDocument;
class ZKNode;
class ZKTree;
class ZKValue;

// The one argument of every command: the document it works on, the tree action parameter
// through which tree edits take their selection and target and give back their results, and
// named, typed options (a path to open, the offset of a move, the copy mode of a drop). Callers
// fill one for a command, call it and read the results from the action parameter; a command
// ignores the options it does not know. Main thread only.
//
// Each option is stored in the kernel's value form of its type (kernel/values/ZKValueHelpers.h)
// and read back strictly: a getter gives true with the destination written only when the key is
// present and its value is of the getter's own type, without any conversion (an integer is no
// real, a real no integer, a boolean no number); the unsigned reads also refuse a negative
// integer. Otherwise it gives false and leaves the destination as it was, so that callers preset
// it with the default.
class WKGandlerParam {
public:
    // On the document (not owned; null stands for whatever document is active when the command
    // runs): the action parameter on the document's tree (no tree for null), no options.
    explicit WKGandlerParam(WKDocument* document);
    WKGandlerParam(const WKGandlerParam&) = delete;
    WKGandlerParam& operator=(const WKGandlerParam&) = delete;

    // Re-targets to the document and clears everything: a fresh action parameter on its tree,
    // no options.
    void Reset(WKDocument* document);

    // The document named at construction or reset; null for none.
    WKDocument* Document() const { return fDocument; }
    ZKTreeActionParam& Action() { return fAction; }
    const ZKTreeActionParam& Action() const { return fAction; }
    const ZKDictionary& Options() const { return fOptions; }

    // The document is not null, has a tree, and the action parameter is on that tree.
    bool HasTreeOwner(const WKDocument* document) const;

    // Each stores the value under the key, replacing whatever was there (of any type), and
    // returns the parameter, so that calls chain.
    WKGandlerParam& WithOptionAsBool(const ZKString& key, bool x);
    WKGandlerParam& WithOptionAsSInt(const ZKString& key, long long x);
    WKGandlerParam& WithOptionAsUInt(const ZKString& key, unsigned long long x);
    WKGandlerParam& WithOptionAsFloat32(const ZKString& key, float x);
    WKGandlerParam& WithOptionAsFloat64(const ZKString& key, double x);
    // A time in seconds, stored as the real of Float64.
    WKGandlerParam& WithOptionAsZKTime(const ZKString& key, const double& seconds);
    WKGandlerParam& WithOptionAsZKTimeIntv(const ZKString& key, const ZKTimeIntv& x);
    WKGandlerParam& WithOptionAsZKClassID(const ZKString& key, const ZKClassID& x);
    WKGandlerParam& WithOptionAsZKNodeID(const ZKString& key, const ZKNodeID& x);
    WKGandlerParam& WithOptionAsZKString(const ZKString& key, const ZKString& x);
    WKGandlerParam& WithOptionAsZKFilePath(const ZKString& key, const ZKFilePath& x);
    WKGandlerParam& WithOptionAsZKStringArray(const ZKString& key, const ZKStringArray& x);
    WKGandlerParam& WithOptionAsZKFilePathArray(const ZKString& key, const ZKFilePathArray& x);
    WKGandlerParam& WithOptionAsZGPoint(const ZKString& key, const ZGPoint& x);
    WKGandlerParam& WithOptionAsZGRect(const ZKString& key, const ZGRect& x);

    bool HasOption(const ZKString& key) const;

    // The strict reads (see the class comment). The 32-bit integer reads keep the low bits of a
    // stored integer, as the kernel's readers do.
    bool GetOptionAsBool(const ZKString& key, bool* out) const;
    bool GetOptionAsSInt(const ZKString& key, int* out) const;
    bool GetOptionAsSInt(const ZKString& key, long long* out) const;
    bool GetOptionAsUInt(const ZKString& key, unsigned* out) const;
    bool GetOptionAsUInt(const ZKString& key, unsigned long long* out) const;
    bool GetOptionAsFloat32(const ZKString& key, float* out) const;
    bool GetOptionAsFloat64(const ZKString& key, double* out) const;
    bool GetOptionAsZKTime(const ZKString& key, double* seconds) const;
    bool GetOptionAsZKTimeIntv(const ZKString& key, ZKTimeIntv* out) const;
    // A text value, its first seven characters.
    bool GetOptionAsZKClassID(const ZKString& key, ZKClassID* out) const;
    bool GetOptionAsZKNodeID(const ZKString& key, ZKNodeID* out) const;
    bool GetOptionAsZKString(const ZKString& key, ZKString* out) const;
    bool GetOptionAsZKFilePath(const ZKString& key, ZKFilePath* out) const;
    bool GetOptionAsZKStringArray(const ZKString& key, ZKStringArray* out) const;
    bool GetOptionAsZKFilePathArray(const ZKString& key, ZKFilePathArray* out) const;
    bool GetOptionAsZGPoint(const ZKString& key, ZGPoint* out) const;
    bool GetOptionAsZGRect(const ZKString& key, ZGRect* out) const;

    // The tree's node whose identifier the option holds; null when the tree is null (the option
    // is then not read), the option is absent or no node identifier, or the tree has no such
    // node.
    ZKNode* GetOptionAsZKNode(const ZKString& key, const ZKTree* tree) const;

private:
    WKGandlerParam& LowWithOption(const ZKString& key, ZKValue&& value);
    const ZKValue& LowOption(const ZKString& key) const;

    WKDocument* fDocument;
    ZKTreeActionParam fAction;
    ZKDictionary fOptions;
};

// No document, an action parameter on no tree, no options.
extern const WKGandlerParam kWKNullGandlerParam;
