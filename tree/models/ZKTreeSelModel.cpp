/*
 * Keeps named selections of tree content in one process-wide list and moves them to and from an
 * XML dictionary form. The manager owns its models through raw pointers, so a pointer it hands out
 * dies with the model's removal or with the next load. Loading goes from file to dictionary, then
 * makes one model for each element and fills it; saving takes the opposite way and leaves out
 * models without content. Every change of the list ends in Changed, which drops the cached
 * identifiers and moves the stamp on, while a rename moves the stamp alone.
 */
#include "tree/models/ZKTreeSelModel.h"

#include <algorithm>
#include <string>
#include <utility>

#include "kernel/files/ZKFileUtils.h"
#include "kernel/system/ZKLog.h"
#include "kernel/system/ZKSys.h"
#include "kernel/values/ZKConstants.h"
#include "kernel/values/ZKValueArray.h"
#include "kernel/values/ZKValueHelpers.h"
#include "objects/plugin/WKServices.h"
#include "objects/plugin/ZKClass.h"
#include "objects/plugin/ZKClassID.h"
#include "tree/core/ZKTree.h"
#include "tree/selections/ZKTreeSel.h"

// Neither a removal nor a load sets the counter back, so an identifier kept from before a load
// does not name one of the new models.
ZKModelID ZKTreeSelModel::sNextID = 100;
ZKTreeSelModelMgr ZKTreeSelModelMgr::sShared;

namespace {

// How many models the list makes room for at once.
constexpr size_t kModelsRoom = 40;

// The stored keys of one model, and the list's.
constexpr const char* kKeyName = "ModelName";
constexpr const char* kKeyDate = "ModelDate";
constexpr const char* kKeyClassSup = "ClassSup";
constexpr const char* kKeyClasses = "Classes";
constexpr const char* kKeyCount = "ObjCount";
constexpr const char* kKeyObjects = "Objects";
constexpr const char* kKeyModels = "Models";

// Trims before it cuts, so that outer blanks use up none of the 64 bytes. Creation and renaming
// both pass through here, which lets SetModelName compare like with like.
ZKString LowTreatedName(const ZKString& name) {
    ZKString treated = name;
    treated.RemoveExtraSpacesAndTabs();
    treated.SetMaxLength(ZKTreeSelModel::kMaxNameLength);
    return treated;
}

// The value under the key when it has the type, else the empty value.
const ZKValue& LowTyped(const ZKDictionary& dictionary, const char* key, ZKValueType type) {
    const ZKValue& value = dictionary.GetValue(key);
    return value.Type() == type ? value : kZKNullValue;
}

void LowLogRule(char fill) {
    ZKLog("+%s+\n", std::string(82, fill).c_str());
}

}  // namespace

// A clock before 1970 counts as 0: without the clamp, -1 would turn into 18446744073709551615 in
// the unsigned date.
ZKTreeSelModel::ZKTreeSelModel(const ZKString& name)
    : ZKTreeSelCache(kZKTreeSelCacheDictionary),
      fID(++sNextID),
      fName(LowTreatedName(name)),
      fDate(static_cast<uint64_t>(std::max<int64_t>(ZKSys::GetCurrentDateAndTime(), 0))) {}

bool ZKTreeSelModel::SetModelName(const ZKString& name) {
    ZKString treated = LowTreatedName(name);
    // Compared after the treatment: renaming "Plan" to "  Plan " reports false, and the manager's
    // stamp stays.
    if (treated == fName) return false;
    fName = std::move(treated);
    return true;
}

int ZKTreeSelModel::WriteToDictionary(ZKDictionary* dictionary) const {
    dictionary->Clear();
    // The dictionary left empty here is how the manager knows to leave the model out; the status
    // is 0 in both cases.
    if (IsEmpty() || Dictionary().IsEmpty()) return 0;
    ZKString classes;
    Classes().GrabAsStringList(&classes, false);
    const ZKClassID base =
        CommonBaseClass() != nullptr ? CommonBaseClass()->ClassID() : kZKNullClassID;
    dictionary->SetValue(kKeyName, ZKValueSetasZKString(fName));
    dictionary->SetValue(kKeyDate, ZKValueSetasUInt(fDate));
    dictionary->SetValue(kKeyClassSup, ZKValueSetasZKString(ZKClassIDToString(base)));
    dictionary->SetValue(kKeyClasses, ZKValueSetasZKString(classes));
    dictionary->SetValue(kKeyCount, ZKValueSetasUInt(TopNodeCount()));
    dictionary->SetValue(kKeyObjects, ZKValueSetasZKDictionary(Dictionary()));
    return 0;
}

// The identifier is not among the stored keys and stays the one given at construction. Name and
// date are emptied first, so that the date taken by the constructor cannot pass for a stored one
// when the key is missing.
int ZKTreeSelModel::SetupFromDictionary(const ZKDictionary& dictionary) {
    Clear();
    fName.Clear();
    fDate = 0;
    ZKValueGetasZKString(LowTyped(dictionary, kKeyName, kZKValueTypeString), &fName);
    ZKValueGetasUInt(LowTyped(dictionary, kKeyDate, kZKValueTypeInteger), &fDate, false);
    const ZKString& base =
        ZKValueGetasZKString(LowTyped(dictionary, kKeyClassSup, kZKValueTypeString));
    ZKClassArray classes;
    classes.FillWithStringList(
        ZKValueGetasZKString(LowTyped(dictionary, kKeyClasses, kZKValueTypeString)), true);
    // Count and classes are handed over as stored; they are not worked out again from "Objects",
    // so the keys have to agree with each other in the file.
    uint32_t count = 0;
    ZKValueGetasUInt(LowTyped(dictionary, kKeyCount, kZKValueTypeInteger), &count, false);
    SetContentInfo(count, classes, ZKClassOfID(ZKClassIDFromText(base)), 0);
    ZKValueGetasZKDictionary(LowTyped(dictionary, kKeyObjects, kZKValueTypeDictionary),
                             &Dictionary());
    return 0;
}

void ZKTreeSelModel::LogInfo() const {
    ZKLog("| ID:    %03u\n", fID);
    ZKLog("| Name:  \"%s\"\n", fName.c_str());
    ZKLog("| Date:  %llu\n", static_cast<unsigned long long>(fDate));
    ZKLog("| Type:  [%s]\n",
          CommonBaseClass() != nullptr ? CommonBaseClass()->UserName().c_str() : "");
    ZKLog("| Count: %u\n", TopNodeCount());
    LowLogRule('-');
}

ZKTreeSelModelMgr::ZKTreeSelModelMgr() : fStamp(kZKNullStampVers) {
    fModels.reserve(kModelsRoom);
    fModelIDs.reserve(kModelsRoom);
}

ZKTreeSelModelMgr::~ZKTreeSelModelMgr() {
    RemoveAllModels();
}

// Has to follow each change of fModels: GetModelIDs would otherwise go on returning the old
// identifiers.
void ZKTreeSelModelMgr::Changed() {
    fModelIDs.clear();
    ++fStamp;
}

// The manager keeps ownership of the result. The direct table is indexed by the identifier itself,
// so model 101 sits in slot 101.
ZKTreeSelModel* ZKTreeSelModelMgr::CreateModel(const ZKString& name) {
    auto* model = new ZKTreeSelModel(name);
    fModels.push_back(model);
    if (fDirectAccess && !fTable.SetAccess(model)) {
        // Beyond the table's reach: from now on every lookup searches the list.
        fDirectAccess = false;
        // Nothing maintains the table once the flag is off, so pointers left in it would outlive
        // their models.
        fTable.clear();
    }
    Changed();
    return model;
}

namespace {

// The model must exist before the tree can write into it, so a failed write takes it out again.
// The identifier is then used up and the stamp has moved twice, although the list is as before.
ZKTreeSelModel* LowFillModel(ZKTreeSelModelMgr* manager, ZKTree* tree, const ZKTreeSel& selection,
                             const ZKString& name) {
    ZKTreeSelModel* model = manager->CreateModel(name);
    if (tree->WriteTreeSelToCache(model, selection) != 0) {
        manager->RemoveModel(model);
        return nullptr;
    }
    return model;
}

}  // namespace

ZKTreeSelModel* ZKTreeSelModelMgr::CreateModelWithObject(ZKTree* tree, const ZKObject* object,
                                                         const ZKString& name) {
    // Tested before a model is made, so a refused call leaves the stamp and the counter alone.
    if (object == nullptr) return nullptr;
    return LowFillModel(this, tree, ZKTreeSelWithObject(tree, object), name);
}

ZKTreeSelModel* ZKTreeSelModelMgr::CreateModelWithObjects(ZKTree* tree,
                                                          const ZTObjectArray<ZKObject>& objects,
                                                          const ZKString& name) {
    if (objects.empty()) return nullptr;
    return LowFillModel(this, tree, ZKTreeSelWithObjects(tree, objects), name);
}

// The pointer is only compared until it is found in the list, so one that is not there is refused
// without being read.
bool ZKTreeSelModelMgr::RemoveModel(ZKTreeSelModel* model) {
    if (model == nullptr) return false;
    const auto found = std::find(fModels.begin(), fModels.end(), model);
    if (found == fModels.end()) return false;
    fModels.erase(found);
    // The slot is emptied before the model is deleted, or GetModelByID would return a dangling
    // pointer.
    if (fDirectAccess && model->GetID() < fTable.size()) fTable[model->GetID()] = nullptr;
    Changed();
    delete model;
    return true;
}

// Reads the identifier from the model itself, so unlike RemoveModel it needs a pointer to a live
// model. A rename leaves the identifiers as they are, which is why the cached array is kept.
bool ZKTreeSelModelMgr::RenameModel(ZKTreeSelModel* model, const ZKString& name) {
    if (model == nullptr || GetModelByID(model->GetID()) != model) return false;
    if (!model->SetModelName(name)) return false;
    ++fStamp;
    return true;
}

ZKTreeSelModel* ZKTreeSelModelMgr::GetModelByID(ZKModelID id) const {
    // The bound covers identifiers beyond the last slot in use, and those still asked for after
    // RemoveAllModels has emptied the table.
    if (fDirectAccess) return id < fTable.size() ? fTable[id] : nullptr;
    if (id == kZKNullModelID) return nullptr;
    for (ZKTreeSelModel* model : fModels) {
        if (model->GetID() == id) return model;
    }
    return nullptr;
}

// Built at the first call after a change. The reference is to the cache itself, so a caller that
// adds or removes models while going through it needs a copy.
const ZTArray<int>& ZKTreeSelModelMgr::GetModelIDs() const {
    if (fModelIDs.empty()) {
        for (const ZKTreeSelModel* model : fModels) {
            fModelIDs.push_back(static_cast<int>(model->GetID()));
        }
    }
    return fModelIDs;
}

// An empty list returns before Changed, so the stamp does not move. fDirectAccess is not restored,
// since the identifiers go on rising.
bool ZKTreeSelModelMgr::RemoveAllModels() {
    if (fModels.empty()) return false;
    while (!fModels.empty()) {
        delete fModels.back();
        fModels.pop_back();
    }
    fTable.clear();
    Changed();
    return true;
}

ZKFilePath ZKTreeSelModelMgr::DefaultXmlFilePath() {
    return WKGetStandardFilePath(kWKStdPathSettings, kFileName);
}

int ZKTreeSelModelMgr::LoadFromDefaultXmlFile() {
    const ZKFilePath path = DefaultXmlFilePath();
    if (!ZKFileUtils::FileExists(path)) return 0;
    return LoadFromXmlFile(path);
}

int ZKTreeSelModelMgr::LoadFromXmlFile(const ZKFilePath& path) {
    ZKDictionary dictionary;
    // The file is read into a dictionary of its own, so an error returns before the present list
    // is touched.
    if (int err = dictionary.LoadFromXmlFile(path, true, nullptr)) return err;
    return ReadFromDictionary(dictionary);
}

int ZKTreeSelModelMgr::ReadFromDictionary(const ZKDictionary& dictionary) {
    RemoveAllModels();
    const ZKValueArray& models =
        ZKValueGetasZKValueArray(LowTyped(dictionary, kKeyModels, kZKValueTypeArray));
    for (const ZKValue& element : models) {
        ZKTreeSelModel* model = CreateModel(ZKString());
        // Both branches yield a temporary, which the reference keeps alive to the end of this pass
        // of the loop.
        const ZKDictionary& modelDictionary = element.Type() == kZKValueTypeDictionary
                                                  ? ZKValueGetasZKDictionary(element)
                                                  : ZKDictionary();
        model->SetupFromDictionary(modelDictionary);
    }
    return 0;
}

int ZKTreeSelModelMgr::SaveToDefaultXmlFile() const {
    return SaveToXmlFile(DefaultXmlFilePath());
}

int ZKTreeSelModelMgr::SaveToXmlFile(const ZKFilePath& path) const {
    ZKDictionary dictionary;
    WriteToDictionary(&dictionary);
    return dictionary.SaveToXmlFile(path, true);
}

int ZKTreeSelModelMgr::WriteToDictionary(ZKDictionary* dictionary) const {
    dictionary->Clear();
    ZKValueArray models;
    for (const ZKTreeSelModel* model : fModels) {
        ZKDictionary modelDictionary;
        model->WriteToDictionary(&modelDictionary);
        // The form decides, not the status: of three models with one empty, two are written, and a
        // later load gives two.
        if (!modelDictionary.IsEmpty()) models.push_back(ZKValueSetasZKDictionary(modelDictionary));
    }
    if (!models.empty()) dictionary->SetValue(kKeyModels, ZKValueSetasZKValueArray(models));
    return 0;
}

void ZKTreeSelModelMgr::LogInfo() const {
    LowLogRule('=');
    ZKLog("| Model-Manager has %u Model(s)\n", GetModelCount());
    LowLogRule('=');
    for (const ZKTreeSelModel* model : fModels) model->LogInfo();
    ZKLog("\n");
}
