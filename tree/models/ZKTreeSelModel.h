#pragma once

#include <cstdint>

#include "kernel/containers/ZTArray.h"
#include "kernel/containers/ZTArrayDirectAccess.h"
#include "kernel/containers/ZTObjectArray.h"
#include "kernel/files/ZKFilePath.h"
#include "kernel/text/ZKString.h"
#include "kernel/values/ZKDictionary.h"
#include "tree/selections/ZKTreeSelCache.h"

class ZKObject;
class ZKTree;

// A model's process-wide identifier; models get new ones at every load.
using ZKModelID = uint32_t;
inline constexpr ZKModelID kZKNullModelID = 0;

// A custom model: tree content that the user keeps from one run to the next, a selection cache in
// dictionary form with an identifier, a name and a creation date. Main thread only.
class ZKTreeSelModel : public ZKTreeSelCache {
public:
    // The counter the identifiers come from: the first model of a process gets 101.
    static ZKModelID sNextID;
    // The longest name, in bytes.
    static constexpr unsigned int kMaxNameLength = 64;

    // Empty, with the next identifier, the treated name and the present date.
    explicit ZKTreeSelModel(const ZKString& name);

    ZKModelID GetID() const { return fID; }
    const ZKString& GetModelName() const { return fName; }
    // Seconds since 1970.
    uint64_t GetModelDate() const { return fDate; }

    // The name with leading and trailing blanks and tabs removed, cut to 64 bytes; false when
    // that equals the present name (nothing changes).
    bool SetModelName(const ZKString& name);

    // Empties the dictionary; a model with content writes "ModelName", "ModelDate", "ClassSup"
    // (the common base class's ID), "Classes" (the top nodes' class IDs, "; "-separated),
    // "ObjCount" and "Objects" (the cache's dictionary). 0.
    int WriteToDictionary(ZKDictionary* dictionary) const;
    // Clears the model, then reads the keys above, each left empty when absent or of another
    // type; the name as stored, unknown class IDs left out. 0.
    int SetupFromDictionary(const ZKDictionary& dictionary);
    // Logs the identifier, name, date, class and count, then a rule.
    void LogInfo() const;

private:
    ZKModelID fID;
    ZKString fName;
    uint64_t fDate;
};

// The process-wide list of custom models: made from objects of a tree, renamed, removed, found by
// identifier, and kept in the file "Zonoscribe-CustomModels.plist" of the Settings folder. Main
// thread only.
class ZKTreeSelModelMgr {
public:
    static ZKTreeSelModelMgr sShared;
    static constexpr const char* kFileName = "Zonoscribe-CustomModels.plist";

    ZKTreeSelModelMgr();
    ~ZKTreeSelModelMgr();
    ZKTreeSelModelMgr(const ZKTreeSelModelMgr&) = delete;
    ZKTreeSelModelMgr& operator=(const ZKTreeSelModelMgr&) = delete;

    // A new empty model at the end of the list. Identifiers above 9999 turn the direct table off
    // for good; lookups then search the list.
    ZKTreeSelModel* CreateModel(const ZKString& name);
    // A model holding the object's node with its sub-tree; null for a null object or when the
    // tree cannot write it (the model is then removed again).
    ZKTreeSelModel* CreateModelWithObject(ZKTree* tree, const ZKObject* object,
                                          const ZKString& name);
    // The same for the objects' nodes, in tree order, nested ones dropped; null for none.
    ZKTreeSelModel* CreateModelWithObjects(ZKTree* tree, const ZTObjectArray<ZKObject>& objects,
                                           const ZKString& name);
    // Deletes a model of the list; false for null or a model not in it.
    bool RemoveModel(ZKTreeSelModel* model);
    // False for null, a model that is not this list's under its identifier, or an unchanged name.
    bool RenameModel(ZKTreeSelModel* model, const ZKString& name);
    ZKTreeSelModel* GetModelByID(ZKModelID id) const;
    // The identifiers in list order.
    const ZTArray<int>& GetModelIDs() const;
    // False when there was none.
    bool RemoveAllModels();
    void Terminate() { RemoveAllModels(); }

    unsigned int GetModelCount() const { return static_cast<unsigned int>(fModels.size()); }
    ZKTreeSelModel* GetModel(unsigned int index) const { return fModels[index]; }
    // Rises at every change of the list or of a name.
    uint32_t GetStamp() const { return fStamp; }
    bool HasDirectAccess() const { return fDirectAccess; }

    // The models file, when it exists; otherwise 0 and nothing changes.
    int LoadFromDefaultXmlFile();
    // An XML property list: on error its status, and the present models stay; otherwise the
    // list is replaced by the file's models, with new identifiers.
    int LoadFromXmlFile(const ZKFilePath& path);
    // Replaces the list by the models of "Models" (an element that is not a dictionary gives an
    // empty model). 0.
    int ReadFromDictionary(const ZKDictionary& dictionary);
    int SaveToDefaultXmlFile() const;
    // Written in place of the old file in one step, an empty root when no model has content.
    int SaveToXmlFile(const ZKFilePath& path) const;
    // "Models": the dictionaries of the models with content, in list order; absent when none. 0.
    int WriteToDictionary(ZKDictionary* dictionary) const;
    void LogInfo() const;

    static ZKFilePath DefaultXmlFilePath();

private:
    void Changed();

    bool fDirectAccess = true;
    ZTArrayDirectAccess<ZKTreeSelModel*> fTable;
    ZTArray<ZKTreeSelModel*> fModels;
    mutable ZTArray<int> fModelIDs;
    uint32_t fStamp;
};
