#pragma once

#include <cstdint>

#include "objects/shapes/ZKObjectSymbol.h"
#include "tree/nodes/ZKNodeID.h"

class ZKArgs;
class ZKDictionary;
class ZKFile;
class ZKString;
class ZKTreeRenum;

// An alias ("_syAlis"): a symbol with its own bounds, rotation and opacity that draws another
// symbol of the same tree, named by node identifier, into its own rectangle, and shows that
// symbol's name as its own. The alias command makes them from the selected symbols ("-oid:").
//
// The symbol an alias draws is never an alias, the alias itself or one of the alias's
// ancestors (a group holding it): such a target would have the drawing or the name call itself
// without end. Chains of aliases are followed to their end, and a chain that comes back on
// itself leads nowhere; the alias then shows the error cross. Drawing through aliases is
// bounded as well, since aliases of groups that hold aliases of each other can loop without
// any single alias pointing at itself.
class ZKObjectSymbolAlias : public ZKObjectSymbol {
    ZK_DECLARE_CONCRETE_CLASS(ZKObjectSymbolAlias, "_syAlis")

public:
    // How many symbols may be drawn through aliases inside one another before the innermost
    // alias gives up.
    static constexpr unsigned int kMaxDrawDepth = 32;

    ZKNodeID GetReferencedID() const { return fReferencedID; }
    bool IsResolved() const { return fResolved != 0; }

    // The symbol drawn: null without context or reference, when the node holds no symbol, when
    // a chain of aliases loops, or when the end is the alias itself or one of its ancestors.
    // An alias made from arguments or a dictionary takes the end of a chain as its reference the
    // first time a chain is followed to a symbol; one read from a record keeps its stored ID.
    ZKObjectSymbol* LowGetOriginalSymbol() const;

    // Options 1 (the alias renumbers its reference with the tree), no reference; "-oid:" (a
    // signed integer) gives the reference when it parses. 0.
    int zkmInitWithArgs(const ZKArgs& args);
    // The level: the referenced node identifier and 12 reserved bytes. A new object (mode not 0)
    // also takes options 1. The first failing status.
    int zkmInitFromFile(const ZKFile& file, unsigned int mode);
    int zkmWriteToFile(ZKFile& file) const;
    void zkmDelete();
    // An alias has no name of its own: false, nothing changed.
    bool zkmSetName(const ZKString& name, bool onlyIfEmpty);
    // The name of the symbol drawn, or the null string.
    const ZKString& zkmGetName() const;
    // "OriginalID", an identifier in 1 … the largest node identifier, becomes the reference and
    // is followed again; absent or out of range, the reference stays. 0.
    int zkmSetObjectProperties(const ZKDictionary& dictionary);
    // Writes "OriginalID" when there is a reference and the tree writes node identifiers (the
    // dictionary already holds this node's "ID"): only then does the identifier name the same
    // symbol when the dictionary is read back. The status of the write, or 0.
    int zkmGetObjectProperties(ZKDictionary* dictionary) const;
    // The symbol drawn into the event's rectangle, faded by its opacity, with its brush and pen
    // when it is a vector symbol: its draw status, or −1 without one (the error cross shows).
    int zkmDraw(const ZGContext& ctx, const ZKDrawEvent& event) const;
    // Maps the reference through the renumbering; a node the mapping does not know leaves the
    // alias without reference. 0.
    int zkmRenumberExtraNodeIDs(const ZKTreeRenum& renum);

private:
    // Set while the symbol is drawn: the end of a chain is written back on first use.
    mutable ZKNodeID fReferencedID = 0;
    mutable uint32_t fResolved = 0;
};

// The entry procedure of "_syAlis".
int pluginMain_ZKObjectSymbolAlias(void* record);
