/*
 * Keeps a stack of boxes whose shares of the height sum to 1, and changes it on menu commands,
 * splitter gestures and stored settings. The Do methods check the index, change the stack through
 * LowWindBoxCreate and LowWindBoxDestroy, set the ratios so that the sum holds, then notify the
 * subclass, which does the layout. The two Low methods leave the ratios to their callers, so a new
 * caller must restore the sum itself. Closed boxes wait in a second list until the idle call
 * deletes them. Commands and keys go to the current renderer first, tree actions to the renderers
 * of all stacked boxes.
 */
#include "views/base/CBWindow.h"

#include <climits>
#include <cmath>
#include <utility>

#include "engine/commands/WKGandler.h"
#include "engine/commands/WKGandlerParam.h"
#include "engine/documents/WKDocument.h"
#include "kernel/values/ZKDictionary.h"
#include "kernel/values/ZKValueArray.h"
#include "kernel/values/ZKValueHelpers.h"
#include "objects/plugin/ZKGUIEvent.h"
#include "tree/history/ZKTreeHistory.h"
#include "views/base/CBWindBox.h"

namespace {

const char* const kKeyBoxes = "Boxes";

// Below this a box's share would round to no pixel at any window height.
constexpr double kMinNormalizedRatio = 1e-6;

}  // namespace

CBWindow::CBWindow(WKDocument* document, juce::TopLevelWindow* documentWindow)
    : fDocument(document),
      fTree(document != nullptr ? document->Tree() : nullptr),
      fDocumentWindow(documentWindow) {
    if (fDocument != nullptr) fDocument->RetainUse();
    giveMeIdling(true);
}

CBWindow::~CBWindow() {
    // Idle calls stop first, so that none can walk the lists while they are emptied. The use of
    // the document is given back last, after the boxes, closed ones included, are gone; whoever
    // gives back the last use deletes the document.
    giveMeIdling(false);
    fCurrentBox = nullptr;
    fCurrentRenderer = nullptr;
    for (juce::Array<CBWindBox*>* list : {&fBoxes, &fBoxesToFree}) {
        while (!list->isEmpty()) {
            CBWindBox* box = list->removeAndReturn(list->size() - 1);
            removeChildComponent(box);
            delete box;
        }
    }
    if (fDocument != nullptr && fDocument->ReleaseUse() <= 0) fDocument->Delete();
}

void CBWindow::LowNormalizeRatios() {
    if (fBoxes.isEmpty()) return;
    // Divided by the largest first, so that huge shares cannot overflow the sum.
    double largest = 0.0;
    for (CBWindBox* box : fBoxes) {
        // A bad ratio becomes 1 before the largest is taken, so the divisor is finite and above 0.
        // Ratios 2, 1 and 1 turn into 1, 0.5 and 0.5, with sum 2, and end as 0.5, 0.25 and 0.25.
        if (!std::isfinite(box->GetRatio()) || !(box->GetRatio() > 0.0)) box->SetRatio(1.0);
        largest = std::max(largest, box->GetRatio());
    }
    double sum = 0.0;
    for (CBWindBox* box : fBoxes) sum += box->GetRatio() / largest;
    for (CBWindBox* box : fBoxes)
        box->SetRatio(std::max(kMinNormalizedRatio, box->GetRatio() / largest / sum));
    // The floor above may have added a little: shared out again, the sum is 1.
    sum = 0.0;
    for (CBWindBox* box : fBoxes) sum += box->GetRatio();
    for (CBWindBox* box : fBoxes) box->SetRatio(box->GetRatio() / sum);
}

void CBWindow::ApplyUserSettingsToWindow(const ZKDictionary& settings) {
    const ZKValueArray* entries = settings.GetValue(kKeyBoxes).GetasZKValueArray();
    const size_t count = entries != nullptr ? entries->size() : 0;
    // The index passed is past the end of any stack that still has room, so each box goes to the
    // bottom and the order of the entries is kept. Entries beyond the ninth box are ignored.
    for (size_t i = 0; i < count && fBoxes.size() < kCBWindBoxMaxCount; ++i)
        LowWindBoxCreate(kCBWindBoxMaxCount, nullptr);
    // Without a usable entry the body still gets one box, since the other methods keep at least
    // one in the stack.
    if (fBoxes.isEmpty()) {
        CBWindBox* box = LowWindBoxCreate(0, nullptr);
        if (box != nullptr) box->SetRatio(1.0);
    }
    const ZKDictionary empty;
    for (int i = 0; i < fBoxes.size(); ++i) {
        const ZKDictionary* entry = static_cast<size_t>(i) < count
                                        ? (*entries)[static_cast<size_t>(i)].GetasZKDictionary()
                                        : nullptr;
        fBoxes[i]->ApplyUserSettingsToWindBox(entry != nullptr ? *entry : empty);
    }
    // Only now are all the ratios read; scaling earlier would mix scaled and unscaled shares.
    LowNormalizeRatios();
    fCurrentBox = fBoxes.isEmpty() ? nullptr : fBoxes[0];
    fCurrentRenderer = fCurrentBox != nullptr ? fCurrentBox->GetFirstRenderer() : nullptr;
}

void CBWindow::GrabUserSettingsFromWindow(ZKDictionary* settings) const {
    ZKValueArray boxes;
    for (const CBWindBox* box : fBoxes) {
        ZKDictionary entry;
        box->GrabUserSettingsFromWindBox(&entry);
        ZKValue value;
        value.SetasZKDictionary(std::move(entry));
        boxes.push_back(std::move(value));
    }
    settings->SetValue(kKeyBoxes, ZKValueSetasZKValueArray(boxes));
}

bool CBWindow::OnMenuUpdate(int commandID, juce::ApplicationCommandInfo& info) const {
    // The renderer may claim any identifier, even the body's own. True means that the command is
    // known; whether it can run now is in the info's flags.
    if (fCurrentRenderer != nullptr && fCurrentRenderer->OnMenuUpdate(commandID, info)) return true;
    if (commandID >= kCBMenuWindBoxCountFirst && commandID <= kCBMenuWindBoxCountLast) {
        info.setActive(true);
        return true;
    }
    switch (commandID) {
        case kCBCmdWindBoxCloseCurrent:
            info.setActive(fBoxes.size() > 1);
            return true;
        case kCBCmdWindBoxSplitCurrent:
            info.setActive(fBoxes.size() < kCBWindBoxMaxCount);
            return true;
        case kCBCmdWindBoxSplitNBox:
            info.setActive(true);
            return true;
        default:
            return false;
    }
}

bool CBWindow::OnMenuCommand(const juce::ApplicationCommandTarget::InvocationInfo& info) {
    const int id = static_cast<int>(info.commandID);
    if (fCurrentRenderer != nullptr && fCurrentRenderer->OnMenuCommand(info)) return true;
    // Without a current box the index is -1, which the cast makes too large for any stack, so the
    // split and the close below refuse it.
    const unsigned int current = static_cast<unsigned int>(GetWindBoxIndex(fCurrentBox));
    if (id >= kCBMenuWindBoxCountFirst && id <= kCBMenuWindBoxCountLast) {
        // Item 12312 gives 12312 - 12310 + 1 = 3 boxes.
        DoWindBoxSplitNBox(static_cast<unsigned int>(id - kCBMenuWindBoxCountFirst + 1));
        return true;
    }
    switch (id) {
        // Claimed but without effect here; the panel-count items do the work.
        case kCBCmdWindBoxSplitNBox:
            return true;
        case kCBCmdWindBoxSplitCurrent:
            DoWindBoxSplitAtRatio(current, 0.5);
            return true;
        case kCBCmdWindBoxCloseCurrent:
            DoWindBoxClose(current);
            return true;
        default:
            return false;
    }
}

bool CBWindow::OnKeyPressed(const juce::KeyPress& key) {
    return fCurrentRenderer != nullptr && fCurrentRenderer->OnKeyPressed(key);
}

void CBWindow::ListenToGandler(const ZKTreeActionParam& param) {
    // A closed box has already left this list, so its renderers hear of no further tree actions.
    for (CBWindBox* box : fBoxes)
        for (CBRenderer* renderer : box->GetRenderers()) renderer->ListenToGandler(param);
}

void CBWindow::idlingCallback() {
    juce::Array<CBWindBox*> toFree;
    // The list is emptied by the swap before anything is deleted, so a box closed during the
    // deletions goes into the fresh list and waits for the next idle call.
    toFree.swapWith(fBoxesToFree);
    for (int i = toFree.size(); --i >= 0;) {
        removeChildComponent(toFree[i]);
        delete toFree[i];
    }
    idlingCallbackSub();
    for (CBWindBox* box : fBoxes)
        for (CBRenderer* renderer : box->GetRenderers()) renderer->idlingCallbackSub();
}

void CBWindow::idlingCallbackSub() {}

void CBWindow::NotifyWindBoxIsResizing(unsigned int) {}

void CBWindow::NotifyWindBoxesHasChanged() {}

bool CBWindow::CanMenuCommand(int commandID) const {
    if (commandID == 0) return false;
    juce::ApplicationCommandInfo info(commandID);
    // A command can run only if someone claims it and leaves it enabled; a fresh info counts as
    // enabled.
    return OnMenuUpdate(commandID, info) &&
           (info.flags & juce::ApplicationCommandInfo::isDisabled) == 0;
}

bool CBWindow::DoMenuCommand(int commandID) {
    if (!CanMenuCommand(commandID)) return false;
    return OnMenuCommand(juce::ApplicationCommandTarget::InvocationInfo(commandID));
}

// Makes a box, inserts it at the index, or at the bottom when the index is past the end, and
// applies the settings, an empty dictionary standing in for null. The ratio that results is not
// fitted to the others. Current box, notifications and the modified mark are also left to the
// caller.
CBWindBox* CBWindow::LowWindBoxCreate(unsigned int index, const ZKDictionary* settings) {
    if (fBoxes.size() >= kCBWindBoxMaxCount) return nullptr;
    CBWindBox* box = CreateWindBoxSelf();
    if (box == nullptr) return nullptr;
    addAndMakeVisible(box);
    JCNativeComponent::completeCreationOnAllChildren(box, fDocumentWindow, true);
    if (index < static_cast<unsigned int>(fBoxes.size()))
        fBoxes.insert(static_cast<int>(index), box);
    else
        fBoxes.add(box);
    const ZKDictionary empty;
    box->ApplyUserSettingsToWindBox(settings != nullptr ? *settings : empty);
    return box;
}

// Takes a box off the stack without deleting it; the last one is refused. If it was current, both
// current pointers are cleared before its renderers close, and the caller must choose a new
// target. The caller must also give its share to the others.
void CBWindow::LowWindBoxDestroy(unsigned int index) {
    if (index >= static_cast<unsigned int>(fBoxes.size()) || fBoxes.size() < 2) return;
    CBWindBox* box = fBoxes[static_cast<int>(index)];
    if (box == fCurrentBox) {
        fCurrentBox = nullptr;
        fCurrentRenderer = nullptr;
    }
    const juce::Array<CBRenderer*>& renderers = box->GetRenderers();
    for (int i = renderers.size(); --i >= 0;) renderers[i]->OnClosing();
    fBoxes.remove(static_cast<int>(index));
    removeChildComponent(box);
    fBoxesToFree.add(box);
}

void CBWindow::LowMarkModified() {
    if (fDocument != nullptr) fDocument->SetModified(kWKModifiedStrong);
}

bool CBWindow::DoWindBoxSplitNBox(unsigned int count) {
    if (count < 1 || count > kCBWindBoxMaxCount) return false;
    if (static_cast<unsigned int>(fBoxes.size()) < count) {
        ZKDictionary settings;
        // The new boxes copy the settings of the current one, or start from empty settings without
        // one.
        if (fCurrentBox != nullptr) fCurrentBox->GrabUserSettingsFromWindBox(&settings);
        while (static_cast<unsigned int>(fBoxes.size()) < count)
            if (LowWindBoxCreate(kCBWindBoxMaxCount, &settings) == nullptr) break;
    }
    // Boxes go from the bottom up, so the top ones keep their place and content.
    while (static_cast<unsigned int>(fBoxes.size()) > count)
        LowWindBoxDestroy(static_cast<unsigned int>(fBoxes.size() - 1));
    // Uses the count reached, not the one asked for, so the sum is 1 even if a box could not be
    // made.
    for (CBWindBox* box : fBoxes) box->SetRatio(1.0 / fBoxes.size());
    if (fCurrentBox == nullptr && !fBoxes.isEmpty()) {
        fCurrentBox = fBoxes[0];
        fCurrentRenderer = fCurrentBox->GetFirstRenderer();
        if (fCurrentRenderer != nullptr) fCurrentRenderer->RefreshHiliteness(false);
    }
    NotifyWindBoxesHasChanged();
    LowMarkModified();
    return true;
}

bool CBWindow::DoWindBoxClose(unsigned int index) {
    const unsigned int count = static_cast<unsigned int>(fBoxes.size());
    if (index >= count || count < 2) return false;
    // The box below inherits the space, or the one above when the bottom box closes. Both it and
    // the ratio are read before the removal shifts the indexes. With 0.5, 0.3 and 0.2, closing the
    // last gives 0.5 and 0.5.
    CBWindBox* neighbour = fBoxes[static_cast<int>(index + 1 < count ? index + 1 : index - 1)];
    const double ratio = fBoxes[static_cast<int>(index)]->GetRatio();
    LowWindBoxDestroy(index);
    if (fCurrentBox == nullptr) {
        fCurrentBox = neighbour;
        fCurrentRenderer = neighbour->GetFirstRenderer();
        if (fCurrentRenderer != nullptr) fCurrentRenderer->RefreshHiliteness(false);
    }
    neighbour->SetRatio(neighbour->GetRatio() + ratio);
    NotifyWindBoxesHasChanged();
    LowMarkModified();
    return true;
}

bool CBWindow::DoWindBoxSplitAtRatio(unsigned int index, double ratio) {
    if (index >= static_cast<unsigned int>(fBoxes.size()) || fBoxes.size() > 8) return false;
    if (!(ratio > 0.01 && ratio < 0.99)) return false;
    CBWindBox* old = fBoxes[static_cast<int>(index)];
    ZKDictionary settings;
    old->GrabUserSettingsFromWindBox(&settings);
    const double q = old->GetRatio();
    // The new box takes the index and so lies above the old one, which moves down by one. It
    // arrives with a copy of the old settings, so its ratio is set again below: 0.4 split at 0.25
    // gives 0.1 above and 0.3 below.
    CBWindBox* box = LowWindBoxCreate(index, &settings);
    if (box == nullptr) return false;
    CBRenderer* former = fCurrentRenderer;
    fCurrentBox = box;
    fCurrentRenderer = box->GetFirstRenderer();
    if (former != nullptr && former != fCurrentRenderer) former->RefreshHiliteness(true);
    if (fCurrentRenderer != nullptr) fCurrentRenderer->RefreshHiliteness(false);
    box->SetRatio(q * ratio);
    old->SetRatio((1.0 - ratio) * q);
    NotifyWindBoxesHasChanged();
    LowMarkModified();
    return true;
}

bool CBWindow::DoWindBoxSplitOnMiddle(unsigned int index) {
    return DoWindBoxSplitAtRatio(index, 0.5);
}

bool CBWindow::DoWindBoxResizing(unsigned int index, int dy) {
    // Widened before adding 1, because the largest unsigned index would wrap to 0 and pass the
    // test.
    if (static_cast<long long>(index) + 1 >= fBoxes.size()) return false;
    CBWindBox* box = fBoxes[static_cast<int>(index)];
    CBWindBox* next = fBoxes[static_cast<int>(index) + 1];
    const int h = box->getHeight();
    // A box not laid out yet has no height to scale its share by.
    if (h <= 0) return false;
    const double q = box->GetRatio();
    // The share is scaled by the change in height, and the next box takes the difference. With
    // height 200, dy 20 and ratios 0.4 and 0.6, f is 1.1 and the ratios become 0.44 and 0.56. As
    // dy counts from the present height, the layout must follow each step.
    const double f = (static_cast<double>(h) + dy) / h;
    const double nextRatio = q * (1.0 - f) + next->GetRatio();
    // Refuses a step that would leave either box without height, such as dy of -200 on a height of
    // 200; written so that a NaN fails too.
    if (!(q * f > 0.0) || !(nextRatio > 0.0)) return false;
    box->SetRatio(q * f);
    next->SetRatio(nextRatio);
    NotifyWindBoxesHasChanged();
    NotifyWindBoxIsResizing(index);
    if (dy != 0) LowMarkModified();
    return true;
}

bool CBWindow::DoWindBoxResizingEnd(unsigned int index) {
    // A step of 0 keeps the ratios and does not mark the document; it checks the index and the
    // height and notifies. The further notification makes NotifyWindBoxesHasChanged the last call
    // of a gesture.
    if (!DoWindBoxResizing(index, 0)) return false;
    NotifyWindBoxesHasChanged();
    return true;
}

int CBWindow::GetWindBoxIndex(const CBWindBox* box) const {
    if (box == nullptr) return -1;
    return fBoxes.indexOf(const_cast<CBWindBox*>(box));
}

bool CBWindow::IsLastWindBox(const CBWindBox* box) const {
    return box != nullptr && !fBoxes.isEmpty() && fBoxes.getLast() == box;
}

CBWindBox* CBWindow::FindWindBoxFromRenderer(const CBRenderer* renderer) const {
    if (renderer == nullptr) return nullptr;
    for (int i = fBoxes.size(); --i >= 0;)
        if (fBoxes[i]->GetRenderers().contains(const_cast<CBRenderer*>(renderer))) return fBoxes[i];
    return nullptr;
}

bool CBWindow::HasSeveralRenderersShown() const {
    return fBoxes.size() > 1 || (fBoxes.size() == 1 && fBoxes[0]->GetRendererCount() > 1);
}

void CBWindow::SetCurrentRendererTarget(CBRenderer* renderer, bool hiliteNow) {
    if (renderer == fCurrentRenderer) return;
    CBRenderer* former = fCurrentRenderer;
    // Both pointers are cleared before the former renderer refreshes, so it no longer finds itself
    // current. A renderer that is in no stacked box leaves the body without a target.
    fCurrentBox = nullptr;
    fCurrentRenderer = nullptr;
    if (former != nullptr) former->RefreshHiliteness(true);
    fCurrentBox = FindWindBoxFromRenderer(renderer);
    fCurrentRenderer = fCurrentBox != nullptr ? renderer : nullptr;
    if (fCurrentRenderer != nullptr) fCurrentRenderer->RefreshHiliteness(hiliteNow);
}

void CBWindow::RedrawAllRenderers(CBRendState state, unsigned int index) {
    for (CBWindBox* box : fBoxes) {
        const juce::Array<CBRenderer*>& renderers = box->GetRenderers();
        if (index == UINT_MAX) {
            for (CBRenderer* renderer : renderers) renderer->ImmediateRefresh(state, false);
        } else if (index < static_cast<unsigned int>(renderers.size())) {
            renderers[static_cast<int>(index)]->ImmediateRefresh(state, false);
        }
    }
}

void CBWindow::OnEditingTreeSelObjectsContent(const ZKGUIEvent& event, const ZKTreeSel& selection) {
    for (CBWindBox* box : fBoxes)
        for (CBRenderer* renderer : box->GetRenderers())
            renderer->OnEditingTreeSelObjectsContent(event, selection);
    // The renderers follow every event, but only a named change that is no longer in progress
    // reaches the history.
    if (event.actionName.IsEmpty() || event.inProgress != 0 || fDocument == nullptr) return;
    WKGandlerParam param(fDocument);
    param.Action().WithTreeSel(selection);
    param.Action().SetActionName(kCBCmdSymbolInspectorModify, event.actionName);
    // The keys of one typing stream come one revision each and make one step, until the
    // gesture ends.
    param.Action().WithOverrideHistory(true);
    WKGandler::sShared.DoCmd_EditRevise(param);
}

void CBWindow::OnEditingGestureEnded() {
    if (fDocument != nullptr) fDocument->History().EndStream();
}
