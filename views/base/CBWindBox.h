#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class CBRenderer;
class CBWindow;
class WKDocument;
class ZKDictionary;
class ZKTree;

// One box of a window body: a panel with its renderers (members of the subclass, which owns and
// destroys them; the list only names them in order) and its share of the body's height. It holds
// a use of the document for its life.
class CBWindBox : public juce::Component {
public:
    CBWindBox(WKDocument* document, CBWindow* window);
    ~CBWindBox() override;

    // "Ratio" (taken only when a finite number above 0) and each renderer's "Renderers" entry.
    virtual void ApplyUserSettingsToWindBox(const ZKDictionary& settings);
    virtual void GrabUserSettingsFromWindBox(ZKDictionary* settings) const;
    // Lays the children out for the box's new bounds (the body's subclass calls it after setting
    // them).
    virtual void ResizeWindBox(const juce::Rectangle<int>& bounds) = 0;

    // Adds it as a visible child at the end of the list.
    void AddRenderer(CBRenderer* renderer);
    void RemoveRenderer(CBRenderer* renderer);

    double GetRatio() const { return fRatio; }
    void SetRatio(double ratio) { fRatio = ratio; }
    const juce::Array<CBRenderer*>& GetRenderers() const { return fRenderers; }
    int GetRendererCount() const { return fRenderers.size(); }
    CBRenderer* GetFirstRenderer() const { return fRenderers.isEmpty() ? nullptr : fRenderers[0]; }
    WKDocument* GetDocument() const { return fDocument; }
    ZKTree* GetTree() const { return fTree; }
    CBWindow* GetWindow() const { return fWindow; }

private:
    WKDocument* fDocument;
    ZKTree* fTree;
    CBWindow* fWindow;
    double fRatio = 1.0;
    juce::Array<CBRenderer*> fRenderers;
};
