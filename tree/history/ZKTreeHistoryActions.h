#pragma once

#include <cstdint>

#include "kernel/values/ZKDictionary.h"
#include "tree/history/ZKTreeHistoryAction.h"

class ZKFile;
class ZKNodeArray;

// Nodes created: the body holds the new nodes with their descendants as they were right after
// the edit. Undo deletes them, first keeping their present state in the history's second file;
// redo makes them again, with their identifiers and at their place, from that record or, before
// any undo, from the body.
class ZKTreeHistoryActionOnCreate : public ZKTreeHistoryAction {
public:
    ZKTreeHistoryActionOnCreate(int commandID, const ZKString& name, const ZKTreeSel& created);
    ZKTreeHistoryActionOnCreate(uint32_t kind, int commandID, const ZKString& name,
                                const ZKTreeSel& selection);

    // Also takes the history's second file.
    void Setup(const ZKTreeHistory* history, uint32_t actionID, uint32_t sequence,
               uint64_t position) override;
    int Stack(ZKHistoryFile& file) override;
    int Undo(const ZKHistoryFile& file, bool inGroup, ZKTreeSel* result,
             ZKDictionary* moreInfo) override;
    int Redo(const ZKHistoryFile& file, bool inGroup, ZKTreeSel* result,
             ZKDictionary* moreInfo) override;

    // Where the latest record of this action starts in the second file; kNoRecord while none.
    static constexpr uint64_t kNoRecord = 0xFFFFFFFF;
    uint64_t RecordStart() const { return fRecordStart; }
    uint64_t SecondFileEnd() const override { return fRecordStart != kNoRecord ? fRecordEnd : 0; }

protected:
    // Keeps the nodes' present state in the second file, then deletes them; the stamps are
    // prepared with the kinds.
    int DeleteNodes(const ZKHistoryFile& file, bool inGroup, uint32_t kinds);
    // Makes the nodes again from the latest record, or the body; the result is their top nodes.
    int RecreateNodes(const ZKHistoryFile& file, bool inGroup, uint32_t kinds, ZKTreeSel* result);

private:
    // Links the new nodes, read and sorted, into the tree; nothing changes on failure.
    int LinkRecreatedNodes(ZKNodeArray& made, const ZKNodeIDArray& topIDs, ZKNodeArray* tops);

    ZKFile* fSecondFile = nullptr;
    uint64_t fRecordStart = kNoRecord;
    uint64_t fRecordEnd = 0;
};

// Nodes deleted: the body holds them as they were right before the deletion (the action is
// registered before the nodes go). Its undo is the creation's redo, its redo the creation's undo.
class ZKTreeHistoryActionOnDelete : public ZKTreeHistoryActionOnCreate {
public:
    ZKTreeHistoryActionOnDelete(int commandID, const ZKString& name, const ZKTreeSel& deleted);

    int Undo(const ZKHistoryFile& file, bool inGroup, ZKTreeSel* result,
             ZKDictionary* moreInfo) override;
    int Redo(const ZKHistoryFile& file, bool inGroup, ZKTreeSel* result,
             ZKDictionary* moreInfo) override;
};

// Nodes linked elsewhere: the body holds each node's parent, previous and next link identifiers
// before and after the move. Undo and redo put the nodes back among those neighbours.
class ZKTreeHistoryActionOnLink : public ZKTreeHistoryAction {
public:
    ZKTreeHistoryActionOnLink(int commandID, const ZKString& name, const ZKTreeSel& moved,
                              const ZKNodeIDArray& oldLinks, const ZKNodeIDArray& newLinks);

    int Stack(ZKHistoryFile& file) override;
    int Undo(const ZKHistoryFile& file, bool inGroup, ZKTreeSel* result,
             ZKDictionary* moreInfo) override;
    int Redo(const ZKHistoryFile& file, bool inGroup, ZKTreeSel* result,
             ZKDictionary* moreInfo) override;

private:
    // Reads the nodes and the old (or new) links and links the nodes by them.
    int Relink(const ZKHistoryFile& file, bool inGroup, bool toOld, uint32_t kinds,
               ZKTreeSel* result);

    ZKNodeIDArray fOldLinks;
    ZKNodeIDArray fNewLinks;
};

// Objects revised: the body holds the nodes' states after the revision (with their descendants'
// when so made). Undo re-reads each node's state written before this action, redo the body's.
// The extra results stay in memory and are given back by both.
class ZKTreeHistoryActionOnRevise : public ZKTreeHistoryAction {
public:
    ZKTreeHistoryActionOnRevise(int commandID, const ZKString& name, const ZKTreeSel& revised,
                                const ZKDictionary& moreInfo, bool withDescendants);

    int Stack(ZKHistoryFile& file) override;
    int Undo(const ZKHistoryFile& file, bool inGroup, ZKTreeSel* result,
             ZKDictionary* moreInfo) override;
    int Redo(const ZKHistoryFile& file, bool inGroup, ZKTreeSel* result,
             ZKDictionary* moreInfo) override;

    const ZKDictionary& MoreInfo() const { return fMoreInfo; }
    bool WithDescendants() const { return fWithDescendants; }

private:
    // The nodes whose states the body holds, in the body's order.
    void GrabRevisedNodes(const ZKNodeArray& nodes, ZKNodeArray* revised) const;
    // The start of an undo or redo: the kind checked, the selection's nodes found, and those
    // whose states the body holds.
    int ReadRevisedNodes(const ZKHistoryFile& file, ZKTreeSel* result, ZKDictionary* moreInfo,
                         ZKNodeArray* nodes, ZKNodeArray* revised) const;

    ZKDictionary fMoreInfo;
    bool fWithDescendants;
};
