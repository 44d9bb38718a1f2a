// A plug-in bundle for the tests: one concrete class "tstVect" under the vector symbols, with its
// inspector panel. Built a second time with ZK_TEST_BUNDLE_TWIN, it registers a class of the same
// ID under another name, whose panel carries that name as title.
#include "kernel/containers/ZKArgs.h"
#include "kernel/files/ZKFile.h"
#include "kernel/files/ZKFileTyped.h"
#include "kernel/system/ZKLog.h"
#include "kernel/system/ZKPlatformDefs.h"
#include "kernel/text/ZKStringForms.h"
#include "kernel/values/ZKDictionary.h"
#include "kernel/values/ZKValue.h"
#include "kernel/values/ZKValueHelpers.h"
#include "objects/plugin/ZKClassEntry.h"
#include "objects/plugin/ZKGUIDesc.h"
#include "objects/plugin/ZKGUIDialogs.h"
#include "objects/shapes/ZKObjectSymbolVect.h"

namespace {

#ifdef ZK_TEST_BUNDLE_TWIN
constexpr const char* kClassName = "CTestVectTwin";
#else
constexpr const char* kClassName = "CTestVect";
#endif

// Its level of the object record: the size (64-bit float), the label (string), 4 reserved zero
// bytes. "-size:" and "-label:" set them; "-where" makes the label the application's plug-in
// folder, "-app" its name. Its dictionary form: "Size", "Label".
//
// Its inspector panel, titled with the class name, holds a slider 21 over (0;10). A change event
// of the slider gives the size its value and the label "index/count" of the event, and names the
// change "Resize Test Vector"; the call returns 0.
//
// Its command "-open:<types>" asks the application's open panel for a file of the types (the
// label becomes the path chosen, the dialog's answer is returned); "-progress:<text>" shows the
// progress window with the text; "-log:<text>" logs the text as a line from the bundle's own
// kernel copy.
class CTestVect : public ZKObjectSymbolVect {
    ZK_DECLARE_CONCRETE_CLASS(CTestVect, "tstVect")

public:
    static constexpr unsigned int kSizeSliderID = 21;

    static ZKGUIDesc* BuildInspectorGUIDesc() {
        auto* description = new ZKGUIDesc("-title:\"%s\" -multisel:1", kClassName);
        description->NewController("-id:%u -type:Slider -pos:(80;10) -dim:(100;20) -range:(0;10)",
                                   kSizeSliderID);
        return description;
    }

    int zkmExecute(ZKHandler&, const ZKArgs& args) {
        ZKString text;
        if (args.GetParam("-progress:", &text)) ZKGUIWindowProgress(1, 0, text);
        if (args.GetParam("-log:", &text)) ZKLog("%s\n", text.c_str());
        if (!args.GetParam("-open:", &text)) return 0;
        ZKFilePath path(*fLabel);
        const int chosen = ZKGUIDialogOpenFile(path, text, "Open Test");
        *fLabel = path.String();
        return chosen;
    }

    int zkmInspector(ZKGUIDesc& description, ZKGUIEvent& event) {
        if (event.signal != kZKGUISignalChange || event.controlID != kSizeSliderID) return 0;
        fSize = description.GetValueAsFloat64(kSizeSliderID);
        fLabel->Assignf("%u/%u", event.objectIndex, event.objectCount);
        event.actionName = "Resize Test Vector";
        return 0;
    }

    int zkmInitWithArgs(const ZKArgs& args) {
        strGetasFloat64(args.GetParam("-size:").c_str(), &fSize, 1);
        fLabel = new ZKString(args.GetParam("-label:"));
        // Asks the application, through the host table, where the plug-ins are.
        if (args.IsParam("-where")) *fLabel = WKGetStandardPath(kWKStdPathAppPlugins).String();
        // And for its name.
        if (args.IsParam("-app")) {
            ZKValue name;
            if (WKGetApplicationProperty("ApplicationName", &name) == 0) {
                *fLabel = ZKValueGetasZKString(name);
            }
        }
        return 0;
    }

    int zkmInitFromFile(const ZKFile& file, unsigned int) {
        if (fLabel == nullptr) fLabel = new ZKString();
        if (int err = ZKFileReadFloat64(file, &fSize)) return err;
        if (int err = ZKFileReadZKString(file, fLabel)) return err;
        return file.Skip(4);
    }

    int zkmWriteToFile(ZKFile& file) const {
        if (int err = ZKFileWriteFloat64(file, fSize)) return err;
        if (int err = ZKFileWriteZKString(file, fLabel != nullptr ? *fLabel : ZKString())) {
            return err;
        }
        return ZKFileWriteUInt32(file, 0);
    }

    int zkmSetObjectProperties(const ZKDictionary& dictionary) {
        ZKValueGetasFloat64(dictionary.GetValue("Size"), &fSize, false);
        ZKValueGetasZKString(dictionary.GetValue("Label"), fLabel);
        return 0;
    }

    int zkmGetObjectProperties(ZKDictionary* dictionary) const {
        dictionary->SetValue("Size", ZKValueSetasFloat64(fSize));
        return dictionary->SetValue("Label", ZKValueSetasZKString(*fLabel));
    }

    void zkmDelete() {
        delete fLabel;
        fLabel = nullptr;
    }

private:
    double fSize = 0;
    ZKString* fLabel = nullptr;
};

ZKClass* sClass = nullptr;

void DeclareSlots(ZKClass* cls) {
    ZKDeclareSlot<kZKSlotInitWithArgs>(cls, &CTestVect::zkmInitWithArgs);
    ZKDeclareSlot<kZKSlotInitFromFile>(cls, &CTestVect::zkmInitFromFile);
    ZKDeclareSlot<kZKSlotWriteToFile>(cls, &CTestVect::zkmWriteToFile);
    ZKDeclareSlot<kZKSlotDelete>(cls, &CTestVect::zkmDelete);
    ZKDeclareSlot<kZKSlotSetObjectProperties>(cls, &CTestVect::zkmSetObjectProperties);
    ZKDeclareSlot<kZKSlotGetObjectProperties>(cls, &CTestVect::zkmGetObjectProperties);
    ZKDeclareSlot<kZKSlotExecute>(cls, &CTestVect::zkmExecute);
    ZKDeclareSlot<kZKSlotInspector>(cls, &CTestVect::zkmInspector);
}

}  // namespace

ZK_PLUGIN_EXPORT int pluginMain(void* record) {
    return ZKClassEntry<CTestVect, ZKObjectSymbolVect>(
        record, &sClass, {kClassName, "TestVect", "Test Vector"}, &DeclareSlots);
}
