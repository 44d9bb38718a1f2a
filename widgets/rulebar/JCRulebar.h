#pragma once

#include "graphics/rulebar/ZGRulebarStyle.h"
#include "widgets/native/JCNativeComponent.h"

// The ruler along a view's time axis (horizontal) or frequency axis (vertical): it shows a range
// of map units in the units of a ruler style, shows and edits a selection, and turns mouse
// gestures into messages to its listeners. Gestures, decided at the left press from the keys
// held (Ctrl is the command key; control alone is not told apart):
//   command            play start ('RBST')
//   command + alt      scrub ('RBSC' 1 while pressed, 0 at the release)
//   shift              extend the selection (define one when there is none)
//   alt                drag the selection (nothing when there is none)
//   anything else      define a selection
// Selection gestures send 'RBSL' at the release, and at every step that moved while live
// selection notify is on.
class JCRulebar : public JCNativeComponent {
public:
    struct MessArgs {
        unsigned int message = 0;
        double value = 0.0;
    };

    class Listener {
    public:
        virtual ~Listener() = default;
        virtual void rulebarChanged(JCRulebar* rulebar, const MessArgs* args) = 0;
    };

    static constexpr unsigned int kMessagePlayStart = 0x52425354;  // 'RBST'
    static constexpr unsigned int kMessageScrub = 0x52425343;      // 'RBSC'
    static constexpr unsigned int kMessageSelection = 0x5242534C;  // 'RBSL'

    // The gesture in progress.
    static constexpr int kModeNone = 0;
    static constexpr int kModePlayStart = 1;
    static constexpr int kModeScrub = 2;
    static constexpr int kModeDefine = 3;
    static constexpr int kModeExtend = 4;
    static constexpr int kModeDrag = 5;

    JCRulebar();

    // A new style keeps the selection's ruler values (so its map values change).
    void SetRulebarStyle(const ZGRulebarStyle& style, bool repaint);
    const ZGRulebarStyle& GetRulebarStyle() const { return fStyle; }
    // The map range shown over the bar's length: ordered, at least 1 unit long.
    void SetMapRange(double a, double b, bool repaint);
    void GetMapRange(double* begin, double* end) const;
    void SetRulerRange(double a, double b, bool repaint);
    void GetRulerRange(double* begin, double* end) const;
    // Ordered; a span below 1 becomes 1; an empty one clears the selection. Nothing when the
    // selection is not enabled.
    void SetMapSelection(double a, double b, bool repaint);
    // True and the selection when there is one; false and 0, 0 otherwise.
    bool GetMapSelection(double* begin, double* end) const;
    void SetRulerSelection(double a, double b, bool repaint);
    bool GetRulerSelection(double* begin, double* end) const;

    void SetSelectionEnabled(bool enabled) { fSelectionEnabled = enabled; }
    bool IsSelectionEnabled() const { return fSelectionEnabled; }
    void SetLiveSelectionNotify(bool on) { fLiveSelectionNotify = on; }
    bool IsLiveSelectionNotify() const { return fLiveSelectionNotify; }
    bool IsVertical() const { return fVertical; }
    // The map position of the last handled press or drag.
    double GetMouseMapPosition() const { return fMouseMapPosition; }
    int GetMode() const { return fMode; }

    void nativeViewResized(const ZGSize& size) override;
    void nativeViewPaint(const ZGContext& context) override;
    void mouseEvent(const JCMouseEvent& event) override;

    // Tells every listener, the last added first, stopping when one deleted the rulebar.
    void sendHasChangedMessageWithArgs(unsigned int message, double value);

    juce::ListenerList<Listener> listeners;

private:
    // The pixel along the bar (from the bottom for a vertical one) and its map position.
    int PixelOf(const JCMouseEvent& event) const;
    double MapOfPixel(double pixel) const;
    double RoundedMapOfPixel(double pixel) const;
    double Length() const;

    void OnPlayStart(const JCMouseEvent& event, int pixel);
    void OnPlayScrub(const JCMouseEvent& event, int pixel);
    void OnDefiningSelection(const JCMouseEvent& event, int pixel);
    void OnExtendingSelection(const JCMouseEvent& event, int pixel);
    void OnDraggingSelection(const JCMouseEvent& event, int pixel);
    void NotifyLiveSelection();

    ZGRulebarStyle fStyle;
    bool fVertical = false;
    bool fLiveSelectionNotify = false;
    double fMapBegin = 0.0;
    double fMapEnd = 1.0;
    double fMouseMapPosition = 0.0;
    bool fSelectionEnabled = true;
    bool fHasSelection = false;
    double fSelectionBegin = 0.0;
    double fSelectionEnd = 0.0;
    int fMode = kModeNone;
    int fAnchorPixel = 0;
    int fLastPixel = 0;
    bool fMovesBegin = false;
    double fSavedBegin = 0.0;
    double fSavedEnd = 0.0;
};
