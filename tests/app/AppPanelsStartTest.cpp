// The start-up hands object classes the application's panels, dialogs and progress window through
// the kernel host table before any plug-in loads.
#include <gtest/gtest.h>

#include <cstddef>
#include <new>

#include "app/CApplication.h"
#include "app/CGUINative.h"
#include "engine/documents/WKDocument.h"
#include "sound/player/WKAudioSource.h"
#include "objects/gui/ZKGUITools.h"
#include "objects/plugin/ZKGUIDesc.h"
#include "objects/plugin/ZKInterfaceRecord.h"
#include "objects/plugin/ZKObject.h"
#include "sound/player/WKSoundPlayer.h"
#include "tests/app/AppHarness.h"
#include "tests/widgets/ScriptedResponder.h"

namespace {

// The table as the plug-in loader found it.
ZKKernelHostTable sTableAtLoad{};
// Tells a loader that was not called from one that found gZKWrap null: in both cases sTableAtLoad
// keeps its null entries.
bool sLoaded = false;

// Copies the table by value, so the checks below see what it held at the moment of the call,
// whatever is installed in it later.
int RecordTableAtLoad() {
    sLoaded = true;
    if (gZKWrap != nullptr) sTableAtLoad = *gZKWrap;
    return 0;
}

TEST(AppStartPanels, ThePlugInsLoadWithTheUserInterfaceEntriesInstalled) {
    AppHarness harness;
    CApplication::SetPluginLoader(&RecordTableAtLoad);
    ASSERT_EQ(harness.Start(), 0);
    // Three ticks leave the start-up one step short of the loader and the fourth runs it, so the
    // entries are seen both missing and installed.
    harness.Tick(3);
    EXPECT_FALSE(sLoaded);
    EXPECT_FALSE(ZKGUITools::IsUserCallbacksInstalled())
        << "before the start completes, classes hear that there are no panels yet";
    harness.Tick(1);
    ASSERT_TRUE(sLoaded);
    EXPECT_EQ(sTableAtLoad.createPanel, &CGUINative::CreatePanel);
    EXPECT_EQ(sTableAtLoad.closePanel, &CGUINative::ClosePanel);
    EXPECT_EQ(sTableAtLoad.refreshController, &CGUINative::RefreshController);
    EXPECT_EQ(sTableAtLoad.dialogSaveFile, &CGUINative::DialogSaveFile);
    EXPECT_EQ(sTableAtLoad.dialogOpenFile, &CGUINative::DialogOpenFile);
    EXPECT_EQ(sTableAtLoad.windowProgress, &CGUINative::WindowProgress);
    EXPECT_TRUE(ZKGUITools::IsUserCallbacksInstalled());
    EXPECT_TRUE(harness.Quit());
}

// An object that a dialog edits and that does nothing with its events.
class QuietObject : public ZKObject {
public:
    void _PureVirtualMethod() const override {}
    int Panel(ZKGUIDesc&, ZKGUIEvent&) { return 0; }
};

TEST(AppStartPanels, ADialogStopsThePlayersBeforeItShows) {
    AppHarness harness;
    ASSERT_EQ(harness.Start(), 0);
    ASSERT_TRUE(harness.WaitUntilStarted());
    auto* score = new WKDocument(kWKDocumentTypeScore, kWKDocumentFlagMixesAudio);
    ASSERT_EQ(score->OnDocumentNew(ZKString(), 0, false), 0);
    WKSoundPlayer& player = score->AudioSource()->Player();
    // The player has to be playing first, or the checks after the dialog would hold even if the
    // dialog stopped nothing.
    ASSERT_TRUE(player.SetUserPlay(true));

    // Placement new builds the object in aligned stack storage, so its destructor is called by
    // hand at the end. The inner block ends the description's life before that.
    alignas(QuietObject) std::byte bytes[sizeof(QuietObject)];
    QuietObject* object = new (bytes) QuietObject();
    // Starts as true, so that a dialog that is not shown at all fails the check below.
    bool playingWhenShown = true;
    // Runs at the point where the dialog would be on screen, which is when the player must already
    // be stopped. The 1 it returns comes back in result.
    harness.Responder().AnswerDialog([&](juce::Component&) {
        playingWhenShown = player.IsUserPlay();
        return 1;
    });
    {
        ZKGUIDesc description("-title:\"Stops\" -dim:(200;80)");
        int result = 0;
        EXPECT_EQ(description.OpenModalDialog(static_cast<ZKGUICallback>(&QuietObject::Panel),
                                              object, &result),
                  0);
        EXPECT_EQ(result, 1);
    }
    EXPECT_FALSE(playingWhenShown);
    EXPECT_FALSE(player.IsUserPlay()) << "and it is not restarted";
    object->~QuietObject();
    EXPECT_TRUE(harness.Quit());
}

}  // namespace
