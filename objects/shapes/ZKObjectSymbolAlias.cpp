/*
 * Implements a symbol that stands in for another one, held by node identifier and not by pointer.
 * Naming and drawing both look the original up afresh through LowGetOriginalSymbol, which follows
 * aliases of aliases down to a real symbol and yields null when there is none. The name therefore
 * comes from the original, while the rectangle and angle drawn are those of the alias's own event.
 * Two guards stop endless recursion: the lookup refuses the alias's own ancestors, and a
 * per-thread stack refuses a symbol that is already being drawn through an alias.
 */
#include "objects/shapes/ZKObjectSymbolAlias.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

#include "graphics/drawing/ZGBrush.h"
#include "graphics/drawing/ZGContext.h"
#include "kernel/containers/ZKArgs.h"
#include "kernel/files/ZKFile.h"
#include "kernel/files/ZKFileChunk.h"
#include "kernel/system/ZKStatus.h"
#include "kernel/text/ZKStringForms.h"
#include "kernel/values/ZKDictionary.h"
#include "kernel/values/ZKValue.h"
#include "objects/context/ZKContextObject.h"
#include "objects/draw/ZKDrawEvent.h"
#include "objects/plugin/ZKClassEntry.h"
#include "tree/nodes/ZKNode.h"
#include "tree/nodes/ZKTreeRenum.h"

namespace {

// Written as zeros after the node identifier and skipped on reading, so both sides must use the
// same count or whatever follows the record is misread.
constexpr unsigned int kReservedBytes = 12;
// The alias keeps a node identifier of its own, which the tree renumbers through it.
constexpr uint32_t kAliasOptions = kZKObjectOptionExtraNodeIDs;

const ZKString kKeyOriginalID("OriginalID");
const ZKString kKeyNodeID("ID");

ZKClass* sClass = nullptr;

void DeclareSlots(ZKClass* cls) {
    ZKDeclareSlot<kZKSlotInitWithArgs>(cls, &ZKObjectSymbolAlias::zkmInitWithArgs);
    ZKDeclareSlot<kZKSlotInitFromFile>(cls, &ZKObjectSymbolAlias::zkmInitFromFile);
    ZKDeclareSlot<kZKSlotWriteToFile>(cls, &ZKObjectSymbolAlias::zkmWriteToFile);
    ZKDeclareSlot<kZKSlotDelete>(cls, &ZKObjectSymbolAlias::zkmDelete);
    ZKDeclareSlot<kZKSlotSetName>(cls, &ZKObjectSymbolAlias::zkmSetName);
    ZKDeclareSlot<kZKSlotGetName>(cls, &ZKObjectSymbolAlias::zkmGetName);
    ZKDeclareSlot<kZKSlotSetObjectProperties>(cls, &ZKObjectSymbolAlias::zkmSetObjectProperties);
    ZKDeclareSlot<kZKSlotGetObjectProperties>(cls, &ZKObjectSymbolAlias::zkmGetObjectProperties);
    ZKDeclareSlot<kZKSlotDraw>(cls, &ZKObjectSymbolAlias::zkmDraw);
    ZKDeclareSlot<kZKSlotRenumberExtraNodeIDs>(cls, &ZKObjectSymbolAlias::zkmRenumberExtraNodeIDs);
}

// True for subclasses of the alias too, which is what makes the static_cast in
// LowGetOriginalSymbol valid.
bool IsAlias(const ZKObject* object) {
    return object->IsKindOf(ZKObjectSymbolAlias::_ClassQCastFlag());
}

// Whether the object is the alias's own or that of one of its node's ancestors.
bool IsSelfOrAncestor(const ZKObjectSymbolAlias* alias, const ZKObject* object) {
    if (object == alias) return true;
    for (const ZKNode* node = alias->Node() != nullptr ? alias->Node()->Parent() : nullptr;
         node != nullptr; node = node->Parent()) {
        if (node->Object() == object) return true;
    }
    return false;
}

// The symbols being drawn through aliases on this thread, outermost first: a symbol met again
// is drawing itself.
std::vector<const ZKObjectSymbol*>& SymbolsDrawnThroughAliases() {
    thread_local std::vector<const ZKObjectSymbol*> drawing;
    return drawing;
}

// Keeps a symbol on the thread's stack for one scope, so every return path of a draw removes it.
// Copying is deleted because a second destructor would pop an entry belonging to an outer draw.
class DrawnThroughAlias {
public:
    explicit DrawnThroughAlias(const ZKObjectSymbol* symbol) {
        SymbolsDrawnThroughAliases().push_back(symbol);
    }
    ~DrawnThroughAlias() { SymbolsDrawnThroughAliases().pop_back(); }
    DrawnThroughAlias(const DrawnThroughAlias&) = delete;
    DrawnThroughAlias& operator=(const DrawnThroughAlias&) = delete;
};

}  // namespace

int pluginMain_ZKObjectSymbolAlias(void* record) {
    return ZKClassEntry<ZKObjectSymbolAlias, ZKObjectSymbol>(
        record, &sClass, {"ZKObjectSymbolAlias", "Application", "Alias"}, &DeclareSlots);
}

ZKObjectSymbol* ZKObjectSymbolAlias::LowGetOriginalSymbol() const {
    const ZKContextObject* context = Context();
    if (context == nullptr || fReferencedID == 0) return nullptr;
    ZKNodeID id = fReferencedID;
    ZKObjectSymbol* symbol = context->GetObjectInTreeT<ZKObjectSymbol>(id);
    if (symbol == nullptr) return nullptr;
    if (IsAlias(symbol)) {
        // Every alias of the chain is remembered, this one included, so that a chain coming back
        // on itself ends the walk.
        std::unordered_set<const ZKObject*> visited{this};
        while (symbol != nullptr && IsAlias(symbol)) {
            // A failed insert means this alias was already passed. With A referring to B and B
            // back to A, the walk from A meets A again and gives null.
            if (!visited.insert(symbol).second) return nullptr;
            id = static_cast<const ZKObjectSymbolAlias*>(symbol)->fReferencedID;
            symbol = id != 0 ? context->GetObjectInTreeT<ZKObjectSymbol>(id) : nullptr;
        }
        if (symbol == nullptr) return nullptr;
    }
    if (IsSelfOrAncestor(this, symbol)) return nullptr;
    // The first successful lookup shortens the chain for good: if this alias refers to 30, an
    // alias of 20, which is a plain symbol, fReferencedID becomes 20. Failed lookups return
    // earlier and leave the reference as it was, so it can still resolve later.
    if (fResolved == 0) {
        fReferencedID = id;
        fResolved = 1;
    }
    return symbol;
}

int ZKObjectSymbolAlias::zkmInitWithArgs(const ZKArgs& args) {
    LowSetupObjectOptions(kAliasOptions);
    fReferencedID = 0;
    fResolved = 0;
    int id = 0;
    if (strGetasSInt32(args.GetParam("-oid:").c_str(), &id, 0)) fReferencedID = id;
    return 0;
}

int ZKObjectSymbolAlias::zkmInitFromFile(const ZKFile& file, unsigned int mode) {
    if (mode != 0) {
        LowSetupObjectOptions(kAliasOptions);
        // Marks the reference as settled, so lookups still follow a chain but keep the identifier
        // read from the file. With mode 0 the options and this mark stay as they are.
        fResolved = 1;
    }
    if (int err = ZKFileReadZKNodeID(file, &fReferencedID)) return err;
    return file.Skip(kReservedBytes);
}

int ZKObjectSymbolAlias::zkmWriteToFile(ZKFile& file) const {
    if (int err = ZKFileWriteZKNodeID(file, fReferencedID)) return err;
    return ZKFileWriteZeros(file, kReservedBytes);
}

void ZKObjectSymbolAlias::zkmDelete() {}

// Refuses every name, since zkmGetName answers with the original's.
bool ZKObjectSymbolAlias::zkmSetName(const ZKString&, bool) {
    return false;
}

const ZKString& ZKObjectSymbolAlias::zkmGetName() const {
    const ZKObjectSymbol* symbol = LowGetOriginalSymbol();
    return symbol != nullptr ? symbol->kallGetName() : kZKNullString;
}

int ZKObjectSymbolAlias::zkmSetObjectProperties(const ZKDictionary& dictionary) {
    long long id = 0;
    // An absent, unconvertible or out-of-range identifier, such as 0, leaves the present reference
    // and its resolved mark alone. An accepted one clears the mark, so the next lookup may shorten
    // the chain again.
    if (dictionary.GetValue(kKeyOriginalID).GetasInteger(&id, false) && id >= 1 &&
        id <= kZKMaxNodeID) {
        fReferencedID = static_cast<ZKNodeID>(id);
        fResolved = 0;
    }
    return 0;
}

int ZKObjectSymbolAlias::zkmGetObjectProperties(ZKDictionary* dictionary) const {
    // The reference is written only into a dictionary that already holds the node's own "ID", so
    // that key has to be set before this call.
    if (fReferencedID == 0 || !dictionary->ContainsKey(kKeyNodeID)) return 0;
    return dictionary->SetValue(kKeyOriginalID, ZKValueSetasZKNodeID(fReferencedID));
}

int ZKObjectSymbolAlias::zkmDraw(const ZGContext& ctx, const ZKDrawEvent& event) const {
    const ZKObjectSymbol* symbol = LowGetOriginalSymbol();
    if (symbol == nullptr) return kZKErrGeneric;
    const std::vector<const ZKObjectSymbol*>& drawing = SymbolsDrawnThroughAliases();
    // Catches loops that the ancestor test misses: if drawing B reaches an alias of C and drawing
    // C reaches an alias of B, B is found on the stack the second time. The test must come before
    // the mark below, or the symbol would find itself.
    if (drawing.size() >= kMaxDrawDepth ||
        std::find(drawing.begin(), drawing.end(), symbol) != drawing.end()) {
        return kZKErrGeneric;
    }
    const DrawnThroughAlias mark(symbol);

    ZGContext faded(ctx);
    // DrawShape has already multiplied the alias's own opacity into the context's alpha, so the
    // two combine: 0.5 for the alias and 0.5 for the original draw at 0.25.
    faded.alpha = ZGClampUnit(ctx.alpha * symbol->GetOpacity());
    ZKDrawEvent e;
    e.rect = event.rect;
    e.angle = event.angle;
    e.flags = event.flags | kZKDrawFlagAliased;
    e.client = event.client;
    // Needs e.flags set first, because the editing and quick flags decide which brush and pen are
    // chosen.
    ZKDrawEventSetupForSymbol(e, symbol);
    // Calls the draw slot directly and not DrawShape, so the original adds no selection frame or
    // error cross of its own; its status goes back to the alias's caller.
    return ZKCallSlot<kZKSlotDraw>(symbol, symbol->Class()->ResolvedSlot(kZKSlotDraw), faded, e);
}

int ZKObjectSymbolAlias::zkmRenumberExtraNodeIDs(const ZKTreeRenum& renum) {
    // Passes the field's address so that the renumbering can replace the identifier in place.
    renum.MatchID(&fReferencedID, false);
    return 0;
}
