// A body over a Score: an inspector edit that has finished becomes one undoable revision named by
// the edit; one still going on is shown by the renderers and recorded nowhere.
#include <gtest/gtest.h>

#include <memory>

#include "GuiTestSupport.h"
#include "engine/documents/WKTreeHandler.h"
#include "objects/plugin/ZKGUIEvent.h"
#include "objects/plugin/ZKObject.h"
#include "tests/engine/CommandScore.h"
#include "tests/views/ViewsTestSupport.h"
#include "tree/nodes/ZKNode.h"

namespace {

class BodyOverScore : public CommandScore {
protected:
    void SetUp() override {
        CommandScore::SetUp();
        body = std::make_unique<BoxesBody>(score, nullptr, &calls);
        body->ApplyUserSettingsToWindow(BoxSettings({0.5, 0.5}));
        // The components' messages run under the program's one JUCE.
        PumpMessages(1);
    }
    void TearDown() override {
        body.reset();
        CommandScore::TearDown();
    }

    CallLog calls;
    std::unique_ptr<BoxesBody> body;
};

TEST_F(BodyOverScore, RecordsAFinishedEditAsOneRevisionThatOneUndoTakesBack) {
    const std::string before = TreeForm();
    // As an inspector panel changes the object before it tells the body.
    symbols[0]->Object()->kallSetName("Sun", false);
    ZKGUIEvent event{};
    event.actionName = "Change Name";
    body->OnEditingTreeSelObjectsContent(event, Selection({symbols[0]}));
    for (RecordingRenderer* renderer : body->Renderers())
        EXPECT_EQ(renderer->HeardInProgress(), 0) << renderer->Name();
    ExpectOneStepThroughExecutor(before, TreeForm(), "Change Name");
}

TEST_F(BodyOverScore, RecordsNothingWhileTheEditGoesOnOrHasNoName) {
    ZKGUIEvent going{};
    going.inProgress = 1;
    going.actionName = "Change Colour";
    body->OnEditingTreeSelObjectsContent(going, Selection({symbols[0]}));
    ZKGUIEvent unnamed{};
    body->OnEditingTreeSelObjectsContent(unnamed, Selection({symbols[0]}));
    EXPECT_FALSE(score->TreeHandler().CanUndo(nullptr, nullptr));
    int heard = 0;
    for (RecordingRenderer* renderer : body->Renderers()) heard += renderer->HeardInProgress();
    EXPECT_EQ(heard, 4);
}

}  // namespace
