// A plug-in without the application's services: the rectangle bundle registered from a record
// whose kernel host table is null, and the services of a bundle that never received one.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <string>
#include <vector>

#include "kernel/files/ZKFilePath.h"
#include "kernel/values/ZKValue.h"
#include "kernel/values/ZKValueHelpers.h"
#include "objects/plugin/WKServices.h"
#include "objects/plugin/ZKClass.h"
#include "objects/plugin/ZKInterfaceRecord.h"
#include "objects/plugin/ZKMethodSlots.h"
#include "objects/plugin/ZKObject.h"
#include "tests/objects/ClassSystemEnvironment.h"
#include "tests/objects/TestClasses.h"
#include "tests/plugins/ForwarderRecord.h"

namespace {

// What the rectangle bundle asked the application's class table to name its class.
struct NameCall {
    std::string name;
    std::string plural;
};
std::vector<NameCall>& NameCalls() {
    static std::vector<NameCall> calls;
    return calls;
}

int (*sHostSetClassName)(ZKClass*, const ZKString&, const ZKString&) = nullptr;

int RecordingSetClassName(ZKClass* cls, const ZKString& name, const ZKString& plural) {
    NameCalls().push_back({name.str(), plural.str()});
    return sHostSetClassName(cls, name, plural);
}

ZKEntryProc BundleEntry(const char* path) {
    void* handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    EXPECT_NE(handle, nullptr) << dlerror();
    return handle != nullptr ? reinterpret_cast<ZKEntryProc>(dlsym(handle, "pluginMain")) : nullptr;
}

// The rectangle bundle's entry given the application's record without its kernel host table,
// and with a class table that records the naming before passing it on.
int RectangleWithoutKernelTable(void* record) {
    static ZKClassTable classes;
    ZKInterfaceRecord bare = *static_cast<const ZKInterfaceRecord*>(record);
    classes = *bare.classTable;
    sHostSetClassName = classes.setClassName;
    classes.setClassName = &RecordingSetClassName;
    bare.classTable = &classes;
    bare.kernelTable = nullptr;
    const ZKEntryProc entry = BundleEntry(ZK_RECTANGLE_PLUGIN_PATH);
    return entry != nullptr ? entry(&bare) : -1;
}

[[maybe_unused]] ::testing::Environment* const sEnvironment = ::testing::AddGlobalTestEnvironment(
    NewClassSystemEnvironment({{&RectangleWithoutKernelTable, "RectanglePlugin", true}}, nullptr));

TEST(BarePlugin, RectangleRegistersWithoutAKernelHostTable) {
    for (const auto& [name, status] : TheRegistration().steps) EXPECT_EQ(status, 0) << name;
    const ZKClass* cls = ZKClass::GetClassOfID(ZKClassIDMake("stdRect"));
    ASSERT_NE(cls, nullptr);
    // Without the application's locale the names are the bundle's own texts.
    EXPECT_EQ(cls->UserName(), ZKString("Rectangle"));
    EXPECT_EQ(cls->UserPluralName(), ZKString("Rectangles"));
    EXPECT_TRUE(ZKSlotIsSet(cls->DeclaredSlot(kZKSlotDraw)));
    // The plural reached the application empty: the application made it.
    ASSERT_EQ(NameCalls().size(), 1u);
    EXPECT_EQ(NameCalls()[0].name, "Rectangle");
    EXPECT_EQ(NameCalls()[0].plural, "");
    // Its objects work all the same.
    ZKObject* rect = ZKNew<ZKObject>(ZKClassIDMake("stdRect"), "-default");
    ObjectGuard guard(rect);
    ASSERT_NE(rect, nullptr);
    ZKValue rounding;
    EXPECT_EQ(rect->kalcGetObjectProperty(ZKString("Rounding"), &rounding), 0);
    EXPECT_EQ(ZKValueGetasFloat64(rounding, false), 0.5);
}

TEST(BarePlugin, ServicesAnswerAsWithoutAnApplication) {
    ForwarderRecord forwarders;
    const ZKEntryProc entry = BundleEntry(ZK_FORWARDER_BUNDLE_PATH);
    ASSERT_NE(entry, nullptr);
    ASSERT_EQ(entry(&forwarders), 0);
    ASSERT_NE(forwarders.localeGetString, nullptr);
    const char* key = "Note";
    EXPECT_EQ(forwarders.localeGetString(key), key);
    forwarders.localeSetDomain("StdRectangle");
    EXPECT_EQ(forwarders.localeGetString(key), key);
    ZKValue value = ZKValueSetasSInt(7);
    EXPECT_EQ(forwarders.applicationProperty(ZKString("ApplicationName"), &value), -1);
    EXPECT_EQ(ZKValueGetasSInt(value, false), 7);
    EXPECT_TRUE(forwarders.standardPath(kWKStdPathAppPlugins).IsEmpty());
}

}  // namespace
