/*
 * Exercises how layers keep their opacity, name, colour and viewed channel, and how these pass
 * through dictionaries, records, an inspector panel and drawing. Opacity has two ways in: setters,
 * dictionaries and the panel limit it to 0 to 1, while a record's value is taken as it stands and
 * its effect is limited when a back layer draws. LayerWithStoredOpacity gets an out-of-range value
 * into a layer by patching the bytes of a written record and reading it back. Tests free the
 * objects they create themselves, except layers handed to a LayerTree.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "kernel/files/ZKFile.h"
#include "kernel/values/ZKDictionary.h"
#include "kernel/values/ZKValueHelpers.h"
#include "objects/draw/ZKDrawEvent.h"
#include "objects/layers/ZKObjectLayerGroup.h"
#include "objects/layers/ZKObjectLayerMarker.h"
#include "objects/layers/ZKObjectLayerSymbol.h"
#include "objects/plugin/ZKGUIDesc.h"
#include "objects/plugin/ZKGUIEvent.h"
#include "tests/graphics/DrawingProbe.h"
#include "tests/objects/LayerTestSupport.h"
#include "tests/objects/ObjectRecords.h"
#include "tests/objects/ShapeTestSupport.h"

namespace {

const ZKNSClientID kView = ZKNSClientIDMake(2);

// The bytes of a 32-bit float in the byte order (1 big-endian, 2 little-endian).
std::vector<uint8_t> FloatBytes(float value, unsigned int order) {
    uint32_t bits = 0;
    // Copying the bytes is the well-defined way to see a float's bit pattern; reading it through a
    // cast pointer would break the aliasing rules.
    std::memcpy(&bits, &value, sizeof bits);
    std::vector<uint8_t> bytes;
    // The shifts run 24, 16, 8, 0 for order 1 and 0, 8, 16, 24 for order 2. So 1.0f, with the bits
    // 0x3F800000, becomes 3F 80 00 00 or 00 00 80 3F, whatever the byte order of the machine.
    for (unsigned int k = 0; k < 4; ++k)
        bytes.push_back(static_cast<uint8_t>(bits >> (order == 1 ? 24 - 8 * k : 8 * k)));
    return bytes;
}

// A layer of the class read from a record whose stored opacity is the value, in the byte order:
// the record of a new layer with its opacity 1, the one place that holds 1 as a float, changed.
ZKObjectLayer* LayerWithStoredOpacity(ZKClassID id, float opacity, unsigned int order) {
    ZKObjectLayer* layer = ZKNew<ZKObjectLayer>(id, nullptr);
    // The record is a copy of the layer's state, so the layer can be deleted before the bytes are
    // changed.
    std::vector<uint8_t> record = RecordOf(layer, order);
    ZKClass::DeleteObject(layer);
    const std::vector<uint8_t> one = FloatBytes(1.0f, order);
    const auto at = std::search(record.begin(), record.end(), one.begin(), one.end());
    EXPECT_NE(at, record.end());
    // A second match would make it unclear which bytes are the opacity. The search restarts one
    // byte on, not four, so that an overlapping match counts too.
    EXPECT_EQ(std::search(at + 1, record.end(), one.begin(), one.end()), record.end());
    const std::vector<uint8_t> stored = FloatBytes(opacity, order);
    // Both byte strings are four long, so the record keeps its length and the fields after the
    // opacity stay in place.
    std::copy(stored.begin(), stored.end(), at);
    // The value reaches the layer without passing SetOpacity, which would limit it. The caller
    // owns the result and must delete it.
    return static_cast<ZKObjectLayer*>(ObjectFrom(record, 1, order));
}

// The dictionary cases cover a value below the range, one above it, one inside it, NaN, which
// becomes 0, and a missing key, which leaves the 1 of a new layer.
TEST(ZKObjectLayer, LimitsTheOpacityOfDictionariesAndSetters) {
    struct Case {
        ZKValue value;
        double expected;
    };
    const Case cases[] = {
        {ZKValueSetasFloat64(-0.5), 0.0},
        {ZKValueSetasFloat64(1.7), 1.0},
        {ZKValueSetasFloat64(0.25), 0.25},
        {ZKValueSetasFloat64(std::numeric_limits<double>::quiet_NaN()), 0.0},
        {ZKValue(), 1.0},
    };
    for (const Case& c : cases) {
        ZKObjectLayer* layer = ZKNew<ZKObjectLayerGroup>(nullptr);
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->GetOpacity(), 1.0);
        ZKDictionary dictionary;
        // An empty value stands for a dictionary without the key, so nothing is set under
        // "Opacity" in that case.
        if (!c.value.IsEmpty()) dictionary.SetValue("Opacity", c.value);
        EXPECT_EQ(layer->kalcSetObjectProperties(dictionary), 0);
        EXPECT_EQ(layer->GetOpacity(), c.expected);
        // The setter gets a value derived from the case: 0 gives -1, 1 gives 2 and 0.25 gives
        // -0.25. These are limited to 0, 1 and 0, so both ends of the range are reached.
        layer->SetOpacity(c.expected * 3.0 - 1.0);
        EXPECT_EQ(layer->GetOpacity(), std::clamp(c.expected * 3.0 - 1.0, 0.0, 1.0));
        ZKClass::DeleteObject(layer);
    }
}

TEST(ZKObjectLayer, StoresTheOpacityAndTakesWhatARecordHolds) {
    for (unsigned int order : {1u, 2u}) {
        SCOPED_TRACE(order);
        // The three values are exact as floats, so they can be compared with the double getters
        // without a tolerance. 2 and -1 lie outside the range and must still come back unchanged,
        // from the getter and from the dictionary.
        for (float stored : {0.375f, 2.0f, -1.0f}) {
            ZKObjectLayer* layer =
                LayerWithStoredOpacity(ZKObjectLayerGroup::_ClassID(), stored, order);
            ASSERT_NE(layer, nullptr);
            EXPECT_EQ(layer->GetOpacity(), stored);
            ZKDictionary dictionary;
            EXPECT_EQ(layer->kalcGetObjectProperties(&dictionary), 0);
            EXPECT_EQ(ZKValueGetasFloat64(dictionary.GetValue("Opacity"), false), stored);
            ZKClass::DeleteObject(layer);
        }
    }
}

// The reserved bytes must be written as zeros and ignored on reading. The first half checks the
// zeros; the second fills them with 0xA5, reads the object and writes it again. Zeros in the new
// record show that the filler was not kept.
TEST(ZKObjectLayer, WritesReservedZerosAfterEachLevelAndSkipsWhatTheyHold) {
    struct Case {
        ZKClassID id;
        // The bytes of the levels below the layer's opacity: 12 of the layer, then the others.
        size_t tail;
    };
    // The sums follow the levels of each class: a group has 12 + 16 = 28 bytes, the symbol layer
    // and both test layers 12 + 16 + 16 = 44. The master layer has no 12-byte part, just 16. A new
    // stored field in one of these levels changes its tail.
    const Case cases[] = {
        {CTestLayerSignal::_ClassID(), 12 + 16 + 16},
        {CTestLayerSpectro::_ClassID(), 12 + 16 + 16},
        {ZKObjectLayerGroup::_ClassID(), 12 + 16},
        {ZKObjectLayerSymbol::_ClassID(), 12 + 16 + 16},
        {ZKObjectMasterLayer::_ClassID(), 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ZKClassIDToString(c.id).c_str());
        ZKObject* object = ZKNew<ZKObject>(c.id, "-name:Sound");
        ASSERT_NE(object, nullptr);
        std::vector<uint8_t> record = RecordOf(object);
        ZKClass::DeleteObject(object);
        EXPECT_EQ(RecordTail(record, c.tail), std::vector<uint8_t>(c.tail, 0));
        for (size_t i = record.size() - c.tail; i < record.size(); ++i) record[i] = 0xA5;
        ZKObject* read = ObjectFrom(record);
        ASSERT_NE(read, nullptr);
        // The name is stored ahead of the tail, so it must survive the filler. If a reader took a
        // reserved byte for a length or a value, the object could fail to load or come back
        // different.
        EXPECT_EQ(read->kallGetName(), "Sound");
        EXPECT_EQ(RecordTail(RecordOf(read), c.tail), std::vector<uint8_t>(c.tail, 0));
        ZKClass::DeleteObject(read);
    }
}

TEST(ZKObjectLayer, NamesNewLayersUnlessTheyHaveAName) {
    for (ZKClassID id : {ZKObjectLayerGroup::_ClassID(), ZKObjectLayerMarker::_ClassID(),
                         ZKObjectLayerSymbol::_ClassID()}) {
        ZKObject* untitled = ZKNew<ZKObject>(id, nullptr);
        ZKObject* named = ZKNew<ZKObject>(id, "-name:Mine");
        EXPECT_EQ(untitled->kallGetName(), "Untitled Layer");
        EXPECT_EQ(named->kallGetName(), "Mine");
        ZKClass::DeleteObject(untitled);
        ZKClass::DeleteObject(named);
    }
}

// A layer's panel as the inspector shows it.
struct Inspector {
    // The panel is built without a layer. It gets a layer's values when Send passes it an event,
    // so one panel can serve several layers in turn. The struct owns it and deletes it at the end
    // of the test.
    Inspector() : description(ZKObjectLayer::BuildInspectorGUIDesc()) {}
    ~Inspector() { delete description; }

    // Sends the event to the layer; its result must be 0.
    ZKGUIEvent Send(ZKObjectLayer* layer, ZKGUISignal signal, unsigned int control = 0) {
        // The event starts zeroed, so an action name found in the returned copy was put there by
        // the layer.
        ZKGUIEvent event{};
        event.signal = signal;
        event.controlID = control;
        EXPECT_EQ(layer->zkmInspector(*description, event), 0);
        return event;
    }

    ZKGUIDesc* description;
};

TEST(ZKObjectLayer, TitlesItsPanelByKindAndHidesTheOpacityOfGroups) {
    struct Case {
        ZKClassID id;
        const char* title;
        bool opacityShown;
    };
    const Case cases[] = {
        {ZKObjectLayerGroup::_ClassID(), "Layer (Group)", false},
        {ZKObjectLayerSymbol::_ClassID(), "Layer (Symbols)", true},
        {ZKObjectLayerMarker::_ClassID(), "Layer (Markers)", true},
        {CTestLayerSignal::_ClassID(), "Layer (Test Waveform)", true},
    };
    // One panel serves all the cases, so what one layer hides the next must show again. The group
    // comes first for this reason: the symbol layer after it fails if opening sets the controls
    // just one way.
    Inspector inspector;
    ASSERT_EQ(inspector.description->GetControllerCount(), 5u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        auto* layer = ZKNew<ZKObjectLayer>(c.id, "-name:Front");
        layer->SetOpacity(0.25);
        inspector.Send(layer, kZKGUISignalOpen);
        EXPECT_EQ(inspector.description->GetPanelTitle(), c.title);
        for (unsigned int id : {ZKObjectLayer::kCtrlOpacityLabel, ZKObjectLayer::kCtrlOpacityNumber,
                                ZKObjectLayer::kCtrlOpacitySlider}) {
            EXPECT_EQ(inspector.description->IsVisible(id), c.opacityShown);
        }
        EXPECT_EQ(inspector.description->GetValueAsString(ZKObjectLayer::kCtrlName), "Front");
        // The panel works in percent, so the opacity 0.25 shows as 25.
        EXPECT_EQ(inspector.description->GetValueAsFloat64(ZKObjectLayer::kCtrlOpacitySlider), 25);
        ZKClass::DeleteObject(layer);
    }
}

// A control's new value goes into the panel first and the change event follows, because the layer
// reads the value from the panel. It then writes the limited value back to both opacity controls:
// 150 in the number field gives the opacity 1 and shows 100 in the field and on the slider.
TEST(ZKObjectLayer, AppliesNameAndOpacityChangesFromItsPanel) {
    Inspector inspector;
    auto* layer = ZKNew<ZKObjectLayerSymbol>(nullptr);
    ZKGUIDesc& panel = *inspector.description;
    struct Case {
        unsigned int control;
        double value;
        double opacity;
    };
    const Case cases[] = {
        {ZKObjectLayer::kCtrlOpacitySlider, 40, 0.4},
        {ZKObjectLayer::kCtrlOpacityNumber, 150, 1.0},
        {ZKObjectLayer::kCtrlOpacityNumber, -20, 0.0},
    };
    for (const Case& c : cases) {
        panel.SetValueAsFloat64(c.control, c.value);
        const ZKGUIEvent event = inspector.Send(layer, kZKGUISignalChange, c.control);
        EXPECT_DOUBLE_EQ(layer->GetOpacity(), c.opacity);
        EXPECT_DOUBLE_EQ(panel.GetValueAsFloat64(ZKObjectLayer::kCtrlOpacityNumber),
                         c.opacity * 100);
        EXPECT_DOUBLE_EQ(panel.GetValueAsFloat64(ZKObjectLayer::kCtrlOpacitySlider),
                         c.opacity * 100);
        EXPECT_EQ(event.actionName, "Change Layer Opacity");
    }
    panel.SetValueAsString(ZKObjectLayer::kCtrlName, "Birds");
    EXPECT_EQ(inspector.Send(layer, kZKGUISignalChange, ZKObjectLayer::kCtrlName).actionName,
              "Change Layer Name");
    EXPECT_EQ(layer->kallGetName(), "Birds");
    // An idle event changes nothing, so it must not name an action as the change events do.
    EXPECT_TRUE(inspector.Send(layer, kZKGUISignalIdle).actionName.IsEmpty());
    ZKClass::DeleteObject(layer);
}

TEST(ZKObjectLayerMarker, ReadsAndWritesItsColourAndThreshold) {
    auto* layer = ZKNew<ZKObjectLayerMarker>(nullptr);
    // An alpha of 0 differs from the 255 that a newly read layer gets, which lets the test tell
    // the two ways of reading apart.
    layer->SetColor(ZGColor{1, 2, 3, 0});
    layer->SetThreshold(0.25);
    for (unsigned int order : {1u, 2u}) {
        const std::vector<uint8_t> record = RecordOf(layer, order);
        // The level is 32 bytes: the threshold as a 4-byte float, the 4 colour bytes and 24
        // reserved zeros. The byte order affects the threshold; the colour bytes stand in the same
        // sequence in both.
        std::vector<uint8_t> level = FloatBytes(0.25f, order);
        level.insert(level.end(), {1, 2, 3, 0});
        level.resize(level.size() + 24, 0);
        EXPECT_EQ(RecordTail(record, level.size()), level);
        auto* read = static_cast<ZKObjectLayerMarker*>(ObjectFrom(record, 1, order));
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->GetColor(), (ZGColor{1, 2, 3, 255})) << "a new layer is opaque";
        EXPECT_EQ(read->GetThreshold(), 0.25);
        ZKFile file(record.data(), static_cast<unsigned int>(record.size()));
        file.SetEndianness(order);
        ASSERT_EQ(file.OpenForRead(), 0);
        // Another colour is set first, so the {1, 2, 3, 0} seen after reading again must come from
        // the record.
        read->SetColor(kZGColorWhite);
        EXPECT_EQ(ZKClass::ReinitObjectFromFile(read, file), 0);
        EXPECT_EQ(read->GetColor(), (ZGColor{1, 2, 3, 0})) << "an existing layer keeps the alpha";
        ZKClass::DeleteObject(read);
    }
    ZKClass::DeleteObject(layer);
}

TEST(ZKObjectLayerBack, DrawsWithTheContextAlphaTimesItsOpacity) {
    struct Case {
        float opacity;
        double contextAlpha;
        double expected;
    };
    // The limit applies to the product, not to the opacity: 2 × 0.8 = 1.6 becomes 1, whereas
    // limiting the opacity first would give 0.8. Likewise -1 × 0.8 = -0.8 becomes 0.
    const Case cases[] = {{0.5f, 0.8, 0.4}, {2.0f, 0.8, 1.0}, {-1.0f, 0.8, 0.0}, {1.0f, 1.0, 1.0}};
    for (const Case& c : cases) {
        auto* layer = static_cast<ZKObjectLayerBack*>(
            LayerWithStoredOpacity(CTestLayerSignal::_ClassID(), c.opacity, 2));
        ASSERT_NE(layer, nullptr);
        DrawingProbe probe(4, 4);
        probe.ctx.alpha = c.contextAlpha;
        ZKDrawEvent event;
        event.rect = ZGRect{1, 2, 3, 4};
        EXPECT_EQ(layer->DrawShapes(probe.ctx, event), 0);
        const std::vector<BackLayerDraw> draws = BackLayerDrawLog::Take();
        ASSERT_EQ(draws.size(), 1u);
        EXPECT_EQ(draws[0].layer, layer);
        EXPECT_NEAR(draws[0].alpha, c.expected, 1e-6) << c.opacity;
        ExpectNear(draws[0].rect, event.rect);
        // The layer may change the context's alpha for its own drawing but must put it back, or
        // what is drawn next would be faded too.
        EXPECT_EQ(probe.ctx.alpha, c.contextAlpha);
        ZKClass::DeleteObject(layer);
    }
}

TEST(ZKObjectLayerBack, KeepsAChannelPerViewAndAsksToBeFreedLate) {
    LayerTree tree;
    ZKNode* signal = tree.Add(tree.Top(), ZKNew<CTestLayerSignal>(nullptr));
    ZKNode* spectro = tree.Add(tree.Top(), ZKNew<CTestLayerSpectro>(nullptr));
    for (ZKNode* node : {signal, spectro}) {
        const auto* layer = static_cast<const ZKObjectLayerBack*>(node->Object());
        EXPECT_NE(layer->Options() & kZKObjectOptionDeferredDelete, 0u);
        for (unsigned int n = 1; n <= kZKNSClientCount; ++n)
            EXPECT_EQ(layer->kallViewedChannelNumber(ZKNSClientIDMake(n)), 0);
        // The channel is set on the node's state and read through the layer, so the layer must
        // find its own node. Other clients keep channel 0.
        EXPECT_TRUE(node->NState().SetChanum(kView, 2));
        EXPECT_EQ(layer->kallViewedChannelNumber(kView), 2);
        EXPECT_EQ(layer->kallViewedChannelNumber(ZKNSClientIDMake(3)), 0);
        EXPECT_EQ(layer->kallViewedChannelNumber(kZKNullNSClientID), 0);
        // This ID has 33 in its upper 32 bits and 1 in the lower. It must get 0 like the null ID,
        // not the channel of another client.
        const ZKNSClientID client33 = (ZKNSClientID{33} << 32) | 1;
        EXPECT_EQ(layer->kallViewedChannelNumber(client33), 0);
    }
    ZKObject* read = ObjectFrom(RecordOf(signal->Object()));
    EXPECT_NE(read->Options() & kZKObjectOptionDeferredDelete, 0u);
    EXPECT_EQ(static_cast<ZKObjectLayerBack*>(read)->kallViewedChannelNumber(kView), 0)
        << "the channels are not stored";
    ZKClass::DeleteObject(read);
}

TEST(ZKObjectLayerBack, OutlivesItsDeletedNodeUntilTheTreesLastIdlePass) {
    LayerTree tree;
    ZKNode* markers = tree.Add(tree.Top(), ZKNew<ZKObjectLayerMarker>(nullptr));
    ZKNode* signal = tree.Add(tree.Top(), ZKNew<CTestLayerSignal>(nullptr));
    const ZKObject* layer = signal->Object();
    // The counter is static and runs on across tests, so the test compares with its value at the
    // start.
    const int deletedBefore = CTestLayerSignal::sDeleted;
    ASSERT_EQ(tree.Tree().rDoTreeSelDelete(markers), 0);
    EXPECT_EQ(tree.Tree().CountPendingDeletions(), 0u) << "a fore layer is deleted at once";
    ASSERT_EQ(tree.Tree().rDoTreeSelDelete(signal), 0);
    ASSERT_EQ(tree.Tree().CountPendingDeletions(), 1u) << "the back layer was deleted at once";
    // Reading the layer through the pointer taken earlier is allowed here because its deletion is
    // still pending, although its node has been deleted from the tree.
    EXPECT_NE(layer->Flags() & kZKObjectFlagDeletePending, 0u);
    // The loop starts at 1 and so makes one pass fewer than kZKTreeDeletionPasses. The layer must
    // live through these, and the single pass after the loop must free it.
    for (uint32_t pass = 1; pass < kZKTreeDeletionPasses; ++pass) tree.Tree().DoIdling();
    EXPECT_EQ(CTestLayerSignal::sDeleted, deletedBefore);
    tree.Tree().DoIdling();
    EXPECT_EQ(CTestLayerSignal::sDeleted, deletedBefore + 1);
    EXPECT_EQ(tree.Tree().CountPendingDeletions(), 0u);
}

TEST(ZKObjectLayerBack, AnswersLogScaleOnlyForSonograms) {
    auto* spectro = ZKNew<CTestLayerSpectro>(nullptr);
    auto* signal = ZKNew<CTestLayerSignal>(nullptr);
    ZKValue value;
    EXPECT_EQ(spectro->kalcGetInstantProperty("LogScale", &value), 0);
    // Starting from true shows that the false below was read from the value.
    bool logScale = true;
    EXPECT_TRUE(ZKValueGetasBool(value, &logScale, false));
    EXPECT_FALSE(logScale);
    // The value still holds the sonogram's answer, so the layer has to empty it. A return of 0
    // alone doesn't mean that the property exists.
    EXPECT_EQ(signal->kalcGetInstantProperty("LogScale", &value), 0);
    EXPECT_TRUE(value.IsEmpty());
    ZKClass::DeleteObject(spectro);
    ZKClass::DeleteObject(signal);
}

}  // namespace
