#pragma once

#include <utility>

// How the interface classes (ZKHandler, ZKGUIDesc, ZKGUICtrl) reach their host-side mirrors: one
// call of the member function at a table entry on the mirror. A plug-in knows nothing of the
// mirror but its address, so every operation goes through the table the host gave this image.

// Calls the entry at field of table on mirror with the arguments; when the table, the entry or
// the mirror is absent, returns fallback converted to the entry's result type instead.
template <class Table, class Mirror, class Entry, class Fallback, class... Args>
decltype(auto) ZKMirrorCall(const Table* table, Mirror* mirror, Entry Table::*field,
                            Fallback&& fallback, Args&&... args) {
    using Result = decltype((mirror->*(table->*field))(std::forward<Args>(args)...));
    const Entry entry = table != nullptr ? table->*field : nullptr;
    if (mirror == nullptr || entry == nullptr) {
        return static_cast<Result>(std::forward<Fallback>(fallback));
    }
    return (mirror->*entry)(std::forward<Args>(args)...);
}

// The same for entries without result: nothing happens when one of the three is absent.
template <class Table, class Mirror, class Entry, class... Args>
void ZKMirrorCallVoid(const Table* table, Mirror* mirror, Entry Table::*field, Args&&... args) {
    const Entry entry = table != nullptr ? table->*field : nullptr;
    if (mirror != nullptr && entry != nullptr) (mirror->*entry)(std::forward<Args>(args)...);
}
