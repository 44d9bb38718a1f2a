/*
 * Implements a folder whose record level carries no data of its own; what the user edits is the
 * name, reached through kallGetName and kallSetName. The inspector copies the name into the panel
 * on opening and back into the object on a change. BuildInspectorGUIDesc lays out that panel, and
 * its text field must keep the ID that zkmInspector tests for.
 */
#include "objects/folders/ZKObjectFolderShape.h"

#include "kernel/files/ZKFile.h"
#include "kernel/files/ZKFileChunk.h"
#include "objects/plugin/ZKClassEntry.h"
#include "objects/plugin/ZKGUIDesc.h"
#include "objects/plugin/ZKGUIEvent.h"
#include "objects/shapes/ZKObjectShape.h"

namespace {

// The level is reserved bytes only.
constexpr unsigned int kReservedBytes = 16;
// The inspector's text field of the name.
constexpr unsigned int kNameControlID = 1;

ZKClass* sClass = nullptr;

void DeclareSlots(ZKClass* cls) {
    ZKDeclareSlot<kZKSlotInitWithArgs>(cls, &ZKObjectFolderShape::zkmInitWithArgs);
    ZKDeclareSlot<kZKSlotInitFromFile>(cls, &ZKObjectFolderShape::zkmInitFromFile);
    ZKDeclareSlot<kZKSlotWriteToFile>(cls, &ZKObjectFolderShape::zkmWriteToFile);
    ZKDeclareSlot<kZKSlotDelete>(cls, &ZKObjectFolderShape::zkmDelete);
    ZKDeclareSlot<kZKSlotGetAuthoChildClasses>(cls, &ZKObjectFolderShape::zkmGetAuthoChildClasses);
    ZKDeclareSlot<kZKSlotInspector>(cls, &ZKObjectFolderShape::zkmInspector);
}

}  // namespace

int ZKObjectFolderShape::pluginMain(void* record) {
    return ZKClassEntry<ZKObjectFolderShape, ZKObject>(
        record, &sClass, {"ZKObjectFolderShape", "Application", "Folder"}, &DeclareSlots);
}

int ZKObjectFolderShape::zkmInitWithArgs(const ZKArgs&) {
    WKLocaleSetDomain("Application");
    kallSetName(WKLocaleGetString("Untitled Folder"), true);
    return 0;
}

int ZKObjectFolderShape::zkmInitFromFile(const ZKFile& file, unsigned int) {
    // The length must equal what zkmWriteToFile writes, or whatever follows in the record would be
    // read from the wrong place. The mode is ignored, as there is no member to reset.
    return file.Skip(kReservedBytes);
}

int ZKObjectFolderShape::zkmWriteToFile(ZKFile& file) const {
    return ZKFileWriteZeros(file, kReservedBytes);
}

void ZKObjectFolderShape::zkmDelete() {}

const ZKClass* const* ZKObjectFolderShape::zkmGetAuthoChildClasses() const {
    return ZKClassListOf<ZKObjectShape>();
}

int ZKObjectFolderShape::zkmInspector(ZKGUIDesc& description, ZKGUIEvent& event) {
    // Opening fills the field whichever control the event names, whereas a change counts only when
    // it comes from the name field.
    if (event.signal == kZKGUISignalOpen) {
        description.SetValueAsString(kNameControlID, kallGetName());
    } else if (event.signal == kZKGUISignalChange && event.controlID == kNameControlID) {
        kallSetName(description.GetValueAsString(kNameControlID), false);
        WKLocaleSetDomain("Application");
        event.actionName = WKLocaleGetString("Change Folder Name");
    }
    return 0;
}

ZKGUIDesc* ZKObjectFolderShape::BuildInspectorGUIDesc() {
    WKLocaleSetDomain("Application");
    auto* description = new ZKGUIDesc();
    // The label has ID 0, so it cannot be taken for the name field. It starts at 10 and is 42
    // wide, ending at 52, just before the field at 56.
    description->NewController(
        "-id:%d -type:StaticText  -pos:(010;%d) -dim:(042;016) -title:\"%s\"", 0, 7,
        WKLocaleGetString("Name"));
    // The cast matches the unsigned ID to the %d of the format. The field runs from 2 to 24,
    // inside the panel height of 28.
    description->NewController("-id:%d -type:EditText    -pos:(056;%d) -dim:(178;022)",
                               static_cast<int>(kNameControlID), 2);
    description->SetPanelSize(0, 28);
    // No pointer to the new description is kept here; it leaves with the return value.
    return description;
}
