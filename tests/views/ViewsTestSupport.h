#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/documents/WKDocument.h"
#include "kernel/values/ZKDictionary.h"
#include "views/base/CBRenderer.h"
#include "views/base/CBWindBox.h"
#include "views/base/CBWindBoxSplitter.h"
#include "views/base/CBWindow.h"

// The calls the test views heard, in order, as "<call>:<view name>".
using CallLog = std::vector<std::string>;

// A document that notes its deletion.
class TrackedDocument : public WKDocument {
public:
    explicit TrackedDocument(bool* deleted)
        : WKDocument(kWKDocumentTypeLibrary, kWKDocumentFlagNotRegistered), fDeleted(deleted) {}
    ~TrackedDocument() override {
        if (fDeleted != nullptr) *fDeleted = true;
    }

private:
    bool* fDeleted;
};

// A renderer that records what the body asks of it, keeps the settings it was given and gives them
// back, reads a stored origin ("OriginX", "OriginY") as the views do before their first layout,
// lays out a content of 10000 × 1000 map units and fills itself with its colour.
class RecordingRenderer : public CBRenderer {
public:
    RecordingRenderer(WKDocument* document, CBWindow* window, std::string name, CallLog* log,
                      juce::Colour colour);
    ~RecordingRenderer() override;

    void ApplyUserSettingsToRenderer(const ZKDictionary& settings) override;
    void GrabUserSettingsFromRenderer(ZKDictionary* settings) const override;
    bool OnMenuUpdate(int commandID, juce::ApplicationCommandInfo& info) const override;
    void ListenToGandler(const ZKTreeActionParam& param) override;
    void idlingCallbackSub() override;
    void OnRendStateUpdateItems() override;
    void OnRendStateUpdateBounds(bool boundsOnly) override;
    void OnRendStateRedrawItems(const ZGContext& context, const ZGRect& dirty, unsigned int buffer,
                                unsigned int drawMode) override;
    int ApplyTreeActionPostTreatment(int commandID, const ZKTreeSel& selection) const override;
    void OnEditingTreeSelObjectsContent(const ZKGUIEvent& event,
                                        const ZKTreeSel& selection) override;
    void OnClosing() override;

    const std::string& Name() const { return fName; }
    const ZKDictionary& Settings() const { return fSettings; }
    int HeardInProgress() const { return fHeardInProgress; }

private:
    void Note(const std::string& call) const;

    std::string fName;
    CallLog* fLog;
    juce::Colour fColour;
    ZKDictionary fSettings;
    int fHeardInProgress = 0;
};

// A box of two recording renderers side by side (a narrow one and a wide one) over a strip with a
// separator and, at its right end, a resizer.
class TestBox : public CBWindBox {
public:
    static constexpr int kStripHeight = 14;
    static constexpr int kLeftWidth = 60;

    TestBox(WKDocument* document, CBWindow* window, int number, CallLog* log);
    ~TestBox() override;

    void ResizeWindBox(const juce::Rectangle<int>& bounds) override;

    RecordingRenderer& Left() { return *fLeft; }
    RecordingRenderer& Right() { return *fRight; }
    CBWindBoxResizer& Resizer() { return fResizer; }
    CBWindBoxSeparator& Separator() { return fSeparator; }

private:
    CallLog* fLog;
    std::string fName;
    std::unique_ptr<RecordingRenderer> fLeft;
    std::unique_ptr<RecordingRenderer> fRight;
    CBWindBoxResizer fResizer;
    CBWindBoxSeparator fSeparator;
};

// A body of test boxes, numbered in creation order, laid out top to bottom by their ratios (the
// last box takes what rounding leaves) whenever they change or the body is resized.
class BoxesBody : public CBWindow {
public:
    BoxesBody(WKDocument* document, juce::TopLevelWindow* window, CallLog* log);

    CBWindBox* CreateWindBoxSelf() override;
    void NotifyWindBoxesHasChanged() override;
    void resized() override;

    TestBox& Box(int index) const { return *static_cast<TestBox*>(GetWindBox(index)); }
    std::vector<double> Ratios() const;
    std::vector<int> Heights() const;
    // Every renderer of every box, top first.
    std::vector<RecordingRenderer*> Renderers() const;

private:
    void Layout();

    CallLog* fLog;
    int fCreated = 0;
};

// Window settings with one box per ratio, each with the given renderer dictionaries (none when
// empty); a ratio that is NaN stands for a box without "Ratio".
ZKDictionary BoxSettings(const std::vector<double>& ratios,
                         const std::vector<std::vector<ZKDictionary>>& renderers = {});
