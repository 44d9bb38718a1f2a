// The device selector needs JUCE's GUI modules: builds without them leave this file out.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "tests/sound/device/CAudioDeviceMgrFixture.h"

namespace {

class CAudioDeviceSelectorTest : public CAudioDeviceMgrFixture {};

// Every label and list box below a component, depth first.
void CollectSelectorParts(juce::Component& component, juce::StringArray* labels,
                          std::vector<juce::ListBox*>* lists) {
    for (juce::Component* child : component.getChildren()) {
        if (auto* label = dynamic_cast<juce::Label*>(child)) labels->add(label->getText());
        if (auto* list = dynamic_cast<juce::ListBox*>(child)) lists->push_back(list);
        CollectSelectorParts(*child, labels, lists);
    }
}

TEST_F(CAudioDeviceSelectorTest, NoSelectorWithoutADevice) {
    EXPECT_EQ(fMgr.CreateDeviceSelectorComponent(nullptr), nullptr);
    fMgr.InitializeWithCurrentPrefs();
    fMgr.Terminate();
    EXPECT_EQ(fMgr.CreateDeviceSelectorComponent(nullptr), nullptr);
}

TEST_F(CAudioDeviceSelectorTest, OffersTheDevicesOutputsAndNoInput) {
    fMgr.InitializeWithCurrentPrefs();
    std::unique_ptr<juce::Component> selector(fMgr.CreateDeviceSelectorComponent(nullptr));
    ASSERT_NE(selector, nullptr);
    // The panel lays its parts out once it has a size.
    selector->setSize(500, 400);
    Pump();
    juce::StringArray labels;
    std::vector<juce::ListBox*> lists;
    CollectSelectorParts(*selector, &labels, &lists);
    // The null type lists inputs apart from outputs, so an input chooser would show if offered.
    EXPECT_TRUE(labels.contains("Output:")) << labels.joinIntoString("|");
    EXPECT_FALSE(labels.contains("Input:")) << labels.joinIntoString("|");
    EXPECT_TRUE(labels.contains("Active output channels:")) << labels.joinIntoString("|");
    EXPECT_FALSE(labels.contains("Active input channels:")) << labels.joinIntoString("|");
    // One list: the outputs, the null device's 16 channels offered as 8 stereo pairs.
    ASSERT_EQ(lists.size(), 1u);
    ASSERT_NE(lists[0]->getModel(), nullptr);
    EXPECT_EQ(lists[0]->getModel()->getNumRows(), 8);
}

}  // namespace
