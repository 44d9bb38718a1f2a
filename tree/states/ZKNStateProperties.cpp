/*
 * Keeps the opened, uservis and channel values of nodes as small dictionaries in a property array,
 * finds them again by node identifier, and rewrites the identifiers after a renumbering. Writing
 * appends and reading stops at the first match. Renumbering goes down from the window through
 * boxes and renderers to the entries, working on copies that are stored back only where something
 * below them changed.
 */
#include "tree/states/ZKNStateProperties.h"

#include <utility>

#include "kernel/values/ZKDictionary.h"
#include "kernel/values/ZKValue.h"
#include "kernel/values/ZKValueArray.h"
#include "kernel/values/ZKValueHelpers.h"
#include "tree/nodes/ZKTreeRenum.h"

namespace {

const ZKString kKeyID("ID");
const ZKString kKeyEditedID("EditedID");
const ZKString kKeyNState("NS");
const ZKString kKeyChanum("CH");
const ZKString kKeyWindow("Window");
const ZKString kKeyBoxes("Boxes");
const ZKString kKeyRenderers("Renderers");
const ZKString kKeyNStates("NStates");

// Bits of one stored number: a node both opened and uservis is stored as 3.
constexpr unsigned int kNStateOpened = 0x1;
constexpr unsigned int kNStateUservis = 0x2;

// Applies change to the array under key in dictionary, and to each element that is a
// dictionary; stores the array back when change says it changed something.
template <class Change>
bool ChangeArrayOfDictionaries(ZKDictionary* dictionary, const ZKString& key, Change change) {
    ZKValueArray array;
    if (!dictionary->GetValue(key).GetasZKValueArray(&array)) return false;
    bool changed = false;
    for (ZKValue& element : array) {
        ZKDictionary item;
        // The item is a copy, dropped when change returns false, so change must return true for
        // whatever it wants kept.
        if (!element.GetasZKDictionary(&item) || !change(&item)) continue;
        element.SetasZKDictionary(std::move(item));
        changed = true;
    }
    if (!changed) return false;
    ZKValue value;
    value.SetasZKValueArray(std::move(array));
    dictionary->SetValue(key, std::move(value));
    return true;
}

}  // namespace

void SetNStateToProperties(ZKValueArray& entries, ZKNodeID id, bool opened, bool uservis,
                           unsigned char chanum) {
    ZKDictionary entry;
    entry.SetValue(kKeyID, ZKValueSetasZKNodeID(id));
    entry.SetValue(kKeyNState, ZKValueSetasUInt((opened ? kNStateOpened : 0u) |
                                                (uservis ? kNStateUservis : 0u)));
    // Zero is left out of the entry, and the reader starts from zero.
    if (chanum != 0) entry.SetValue(kKeyChanum, ZKValueSetasUInt(chanum));
    // No earlier entry of the same identifier is looked for; since the reader takes the first
    // match, a second one would never be seen.
    entries.emplace_back().SetasZKDictionary(std::move(entry));
}

bool GetNStateFromProperties(const ZKValueArray& entries, ZKNodeID id, bool* opened, bool* uservis,
                             unsigned char* chanum) {
    for (const ZKValue& value : entries) {
        const ZKDictionary* entry = value.GetasZKDictionary();
        ZKNodeID stored = kZKNullNodeID;
        if (entry == nullptr || !ZKValueGetasZKNodeID(entry->GetValue(kKeyID), &stored) ||
            stored != id) {
            continue;
        }
        unsigned long long bits = 0;
        ZKValueGetasUInt(entry->GetValue(kKeyNState), &bits, false);
        unsigned long long channel = 0;
        ZKValueGetasUInt(entry->GetValue(kKeyChanum), &channel, false);
        // The outputs are written only on a match; when the result is false, the caller's values
        // stand.
        if (opened != nullptr) *opened = (bits & kNStateOpened) != 0;
        if (uservis != nullptr) *uservis = (bits & kNStateUservis) != 0;
        // A channel number that a byte cannot hold names no channel.
        if (chanum != nullptr) *chanum = channel <= 0xFF ? static_cast<unsigned char>(channel) : 0;
        return true;
    }
    return false;
}

// If the mapping turns 5 into 9, an entry with ID 5 is rewritten and reports true, which makes its
// renderer, its box and finally the window be stored back in turn.
void RenumberNStateInProperties(ZKDictionary* properties, const ZKTreeRenum& renum) {
    ZKDictionary window;
    if (!properties->GetValue(kKeyWindow).GetasZKDictionary(&window)) return;
    const auto renumberEntryKey = [&renum](ZKDictionary* entry, const ZKString& key) {
        ZKNodeID id = kZKNullNodeID;
        if (!ZKValueGetasZKNodeID(entry->GetValue(key), &id) || id <= kZKNullNodeID) return false;
        const ZKNodeID before = id;
        renum.MatchID(&id, false);
        if (id == before) return false;
        entry->SetValue(key, ZKValueSetasZKNodeID(id));
        return true;
    };
    const auto renumberEntry = [&renumberEntryKey](ZKDictionary* entry) {
        return renumberEntryKey(entry, kKeyID);
    };
    // A layer column keeps the layer it edits beside its entries: it must follow the same
    // mapping, or the reopened view would edit another layer.
    const auto renumberRenderer = [&](ZKDictionary* renderer) {
        // This runs first, in a statement of its own: placed on the left of the || below, a
        // changed edited layer would stop the entries from being renumbered.
        const bool edited = renumberEntryKey(renderer, kKeyEditedID);
        return ChangeArrayOfDictionaries(renderer, kKeyNStates, renumberEntry) || edited;
    };
    const auto renumberBox = [&](ZKDictionary* box) {
        return ChangeArrayOfDictionaries(box, kKeyRenderers, renumberRenderer);
    };
    // The window is a copy too, so without a change the properties stay untouched.
    if (!ChangeArrayOfDictionaries(&window, kKeyBoxes, renumberBox)) return;
    properties->SetValue(kKeyWindow, ZKValueSetasZKDictionary(window));
}
