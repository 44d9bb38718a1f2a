#pragma once

#include "objects/plugin/ZKObject.h"

class ZKArgs;
class ZKFile;
class ZKGUIDesc;
struct ZKGUIEvent;

// A folder of a Library document ("_flShap"): it holds shapes (markers and symbols) and has an
// inspector panel with its name. Its level of the object record is 16 reserved zero bytes.
class ZKObjectFolderShape : public ZKObject {
    ZK_DECLARE_CONCRETE_CLASS(ZKObjectFolderShape, "_flShap")

public:
    // Names a folder created without a name "Untitled Folder" (translated). 0.
    int zkmInitWithArgs(const ZKArgs& args);
    // Skips the reserved bytes; the file's status.
    int zkmInitFromFile(const ZKFile& file, unsigned int mode);
    // Writes the reserved bytes; the file's status.
    int zkmWriteToFile(ZKFile& file) const;
    void zkmDelete();
    // {the shape class, null}.
    const ZKClass* const* zkmGetAuthoChildClasses() const;
    // The inspector: opening shows the name in control 1; a change of control 1 renames the
    // folder with its text and names the action "Change Folder Name" (translated); other
    // controls are ignored. 0.
    int zkmInspector(ZKGUIDesc& description, ZKGUIEvent& event);

    // The inspector panel: a "Name" label and the name's text field (control 1).
    static ZKGUIDesc* BuildInspectorGUIDesc();

    // The entry procedure of the built-in class.
    static int pluginMain(void* record);
};
