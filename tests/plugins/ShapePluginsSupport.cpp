/*
 * Gives the shape tests a byte builder, a draw call, a record reader and a driver for inspector
 * panels. Expected records are put together byte by byte in a chosen order, and records are read
 * back through a file opened over memory. Drawing and panel callbacks go through slots resolved
 * from the class, so a test reaches the code that class supplies. A panel is shown on
 * construction, takes signals through Send, and is detached before the objects it edits are
 * deleted.
 */
#include "tests/plugins/ShapePluginsSupport.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>

#include "graphics/drawing/ZGPen.h"
#include "kernel/files/ZKFile.h"
#include "objects/draw/ZKDrawEvent.h"
#include "tests/graphics/DrawingProbe.h"
#include "objects/gui/ZKGUICtrlMirror.h"
#include "objects/gui/ZKGUIDescMirror.h"
#include "objects/gui/ZKGUITools.h"
#include "objects/plugin/ZKGUIConstants.h"

namespace {

constexpr ZKNSClientID kClient = ZKNSClientIDMake(2);

}  // namespace

// Appends the low size bytes of value. For four bytes the shifts run 24, 16, 8, 0 in big-endian
// order and 0, 8, 16, 24 in little-endian.
void RecordBytes::Put(uint64_t value, size_t size) {
    for (size_t i = 0; i < size; ++i) {
        const size_t shift = 8 * (fBig ? size - 1 - i : i);
        fBytes.push_back(static_cast<uint8_t>(value >> shift));
    }
}

RecordBytes& RecordBytes::U32(uint32_t value) {
    Put(value, 4);
    return *this;
}

RecordBytes& RecordBytes::F32(float value) {
    Put(std::bit_cast<uint32_t>(value), 4);
    return *this;
}

RecordBytes& RecordBytes::F64(double value) {
    Put(std::bit_cast<uint64_t>(value), 8);
    return *this;
}

RecordBytes& RecordBytes::Zeros(size_t count) {
    fBytes.insert(fBytes.end(), count, 0);
    return *this;
}

RecordBytes& RecordBytes::Raw(const std::vector<uint8_t>& bytes) {
    fBytes.insert(fBytes.end(), bytes.begin(), bytes.end());
    return *this;
}

std::vector<uint8_t> WithLevel(const std::vector<uint8_t>& record,
                               const std::vector<uint8_t>& level) {
    // level must not be longer than record, or the end of this range would fall before its
    // beginning.
    std::vector<uint8_t> changed(record.begin(),
                                 record.end() - static_cast<std::ptrdiff_t>(level.size()));
    changed.insert(changed.end(), level.begin(), level.end());
    return changed;
}

int DrawContent(const ZKObject* object, DrawingProbe* probe, const ZGRect& rect, double angle,
                const ZGBrush& brush, const ZGPen& pen) {
    ZKDrawEvent event;
    event.rect = rect;
    event.angle = angle;
    // The event holds the addresses of the brush and the pen, so both must live until the slot
    // returns.
    event.brush = &brush;
    event.pen = &pen;
    return ZKCallSlot<kZKSlotDraw>(object, object->Class()->ResolvedSlot(kZKSlotDraw), probe->ctx,
                                   event);
}

ZGBrush Solid(ZGColor colour) {
    ZGBrush brush;
    brush.SetStyleSolid(colour);
    return brush;
}

ZKObject* ObjectFromVersion(const std::vector<uint8_t>& record, unsigned int order,
                            unsigned int documentVersion) {
    ZKFile file(record.data(), static_cast<unsigned int>(record.size()));
    file.SetEndianness(order);
    file.SetDocumentVersion(documentVersion);
    // A failed open marks the test as failed, but the read below still runs.
    EXPECT_EQ(file.OpenForRead(), 0);
    return ZKClass::NewObjectFromFile(nullptr, file, 1);
}

ZKGUIDescMirror* OwnPanelOf(const ZKClass* cls) {
    for (unsigned int i = 0; i < ZKGUITools::sShared.GetDescCount(); ++i) {
        ZKGUIDescMirror* description = ZKGUITools::sShared.GetDescByIndex(i);
        // The first match in index order wins.
        if (description->GetInspectorAssocClass() == cls) return description;
    }
    return nullptr;
}

ClassPanel::ClassPanel(const ZKClass* cls, std::initializer_list<const char*> arguments) {
    for (const char* args : arguments) {
        fObjects.push_back(ZKNewWithArgsText<ZKObject>(cls->ClassID(), args));
        // EXPECT rather than ASSERT, because a fatal assertion returns from its function and
        // cannot be used in a constructor.
        EXPECT_NE(fObjects.back(), nullptr);
    }
    Show(cls);
}

ClassPanel::ClassPanel(const ZKClass* cls, const ZTObjectArray<ZKObject>& objects)
    : fObjects(objects), fOwnsObjects(false) {
    Show(cls);
}

void ClassPanel::Show(const ZKClass* cls) {
    fPanel = OwnPanelOf(cls);
    EXPECT_NE(fPanel, nullptr);
    // EXPECT_NE does not stop, so this return keeps the calls below off a null panel. Send,
    // Control and the destructor test for null too.
    if (fPanel == nullptr) return;
    const auto callback = std::bit_cast<ZKGUICallback>(cls->ResolvedSlot(kZKSlotInspector));
    EXPECT_EQ(fPanel->CreateNativePanel(kZKGUIPanelEmbedded, nullptr, callback, nullptr), 0);
    fPanel->SetCurrentEditedObjects(fObjects, kClient);
}

ClassPanel::~ClassPanel() {
    if (fPanel != nullptr) fPanel->DetachNativePanel(fPanel->GetNativePanel());
    if (fOwnsObjects) ZKDeletes(&fObjects);
}

ZKGUIEvent ClassPanel::Send(ZKGUISignal signal, unsigned int controlID) {
    ZKGUIEvent event{};
    event.signal = signal;
    event.controlID = controlID;
    event.client = kClient;
    // Without a panel the event comes back just as it was filled in above.
    if (fPanel != nullptr) {
        EXPECT_EQ(fPanel->DoCallbackPanel(event), 0);
    }
    return event;
}

ZKGUIEvent ClassPanel::Change(unsigned int controlID, const char* value) {
    ZKGUICtrlMirror* control = Control(controlID);
    EXPECT_NE(control, nullptr) << controlID;
    if (control != nullptr) {
        control->SetMuteRefresh(true);
        control->SetValueAsString(value);
        // Muting ends before the signal goes out, so refreshes made in answer to the change are
        // not muted.
        control->SetMuteRefresh(false);
    }
    return Send(kZKGUISignalChange, controlID);
}

ZKGUICtrlMirror* ClassPanel::Control(unsigned int controlID) const {
    return fPanel != nullptr ? fPanel->GetControllerByID(controlID) : nullptr;
}
