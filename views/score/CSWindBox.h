#pragma once

#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

#include "views/base/CBWindBox.h"
#include "views/base/CBWindBoxSplitter.h"
#include "widgets/controls/JCPushButton.h"
#include "widgets/controls/JCScrollbar.h"
#include "widgets/rulebar/JCRulebar.h"

class CSRendCtrl;
class CSRendLayer;
class CSWindow;

// The navigation buttons of a score box.
enum class CSBoxButton { kZoomOutX, kZoomOutY, kZoomInX, kZoomInY, kGoto };

// What a navigation button asks: the command, and whether the window's current renderer takes
// it rather than the box's own layer view.
struct CSBoxButtonAction {
    int command = 0;
    bool toWindow = false;
    friend bool operator==(const CSBoxButtonAction&, const CSBoxButtonAction&) = default;
};

// Alt on a zoom button zooms both axes; with synchronised panels the go-to button serves the
// window's current renderer, since the boxes share their time axis.
CSBoxButtonAction CSWindBoxButtonAction(CSBoxButton button, bool alt, bool synchronized);

// One box of a score window: the layer column at the left (hidden in the full-screen modes
// without list), the layer view with the time ruler under it and the frequency ruler at its
// right, the scrollbars, the zoom and go-to buttons, and the window framework's resizer and
// separator, laid out on a grid of square cells one scrollbar thick. Main thread only.
class CSWindBox : public CBWindBox, public JCController::Listener {
public:
    // The stored separator position when the settings have none.
    static constexpr int kDefaultSepPos = 220;
    // The design grid: 20 × 20 cells.
    static constexpr int kGridCells = 20;

    CSWindBox(WKDocument* document, CBWindow* window);
    ~CSWindBox() override;

    void ApplyUserSettingsToWindBox(const ZKDictionary& settings) override;
    void GrabUserSettingsFromWindBox(ZKDictionary* settings) const override;
    void ResizeWindBox(const juce::Rectangle<int>& bounds) override;
    void controllerChanged(JCController* controller) override;

    CSWindow* GetScoreWindow() const { return fWindow; }
    CSRendCtrl* GetRendCtrl() const { return fRendCtrl.get(); }
    CSRendLayer* GetRendLayer() const { return fRendLayer.get(); }
    JCRulebar& GetTimeRuler() { return fTimeRuler; }
    JCRulebar& GetFreqRuler() { return fFreqRuler; }
    JCPushButton& GetButton(CSBoxButton button);
    JCPushButton& GetCornerButton() { return fCorner; }
    JCScrollbar& GetViewScrollbarX() { return fViewScrollX; }
    JCScrollbar& GetViewScrollbarY() { return fViewScrollY; }
    JCScrollbar& GetCtrlScrollbarY() { return fCtrlScrollY; }
    CBWindBoxResizer& GetResizer() { return fResizer; }
    CBWindBoxSeparator& GetSeparator() { return fSeparator; }
    int GetSepPos() const { return fSepPos; }

private:
    CSWindow* fWindow;
    std::unique_ptr<CSRendCtrl> fRendCtrl;
    std::unique_ptr<CSRendLayer> fRendLayer;
    JCPushButton fZoomOutX;
    JCPushButton fZoomOutY;
    JCPushButton fZoomInX;
    JCPushButton fZoomInY;
    JCPushButton fGoto;
    JCPushButton fCorner;
    JCRulebar fTimeRuler;
    JCRulebar fFreqRuler;
    JCScrollbar fViewScrollX;
    JCScrollbar fViewScrollY;
    JCScrollbar fCtrlScrollY;
    CBWindBoxResizer fResizer;
    CBWindBoxSeparator fSeparator;
    int fSepPos = kDefaultSepPos;
};
