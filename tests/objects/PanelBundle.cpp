// A plug-in bundle for the panel binding tests, whose class declares no panel builder and
// inherits one from a class of another image: "tstPHei" under the test program's "tstPBas", whose
// builder this bundle compiles a copy of. Built with ZK_PANEL_BUNDLE_MARKER it registers
// "tstMHei" under the application's markers instead, whose builder it cannot link.
#include "kernel/system/ZKPlatformDefs.h"
#include "objects/plugin/ZKClassEntry.h"
#include "tests/objects/PanelTestClasses.h"

#ifdef ZK_PANEL_BUNDLE_MARKER
#include "objects/shapes/ZKObjectMarker.h"
#endif

namespace {

ZKClass* sClass = nullptr;

#ifdef ZK_PANEL_BUNDLE_MARKER
class CTestMarkerHeir : public ZKObjectMarker {
    ZK_DECLARE_CONCRETE_CLASS(CTestMarkerHeir, "tstMHei")
};
#else
class CTestPanelHeir : public CTestPanelBase {
    ZK_DECLARE_CLASS(CTestPanelHeir, "tstPHei")
};
#endif

}  // namespace

ZK_PLUGIN_EXPORT int pluginMain(void* record) {
#ifdef ZK_PANEL_BUNDLE_MARKER
    return ZKClassEntry<CTestMarkerHeir, ZKObjectMarker>(
        record, &sClass, {"CTestMarkerHeir", "Tests", "Test Marker Heir"}, nullptr);
#else
    return ZKClassEntry<CTestPanelHeir, CTestPanelBase>(
        record, &sClass, {"CTestPanelHeir", "Tests", "Test Panel Heir"}, nullptr);
#endif
}
