#pragma once

#include <functional>

#include <juce_gui_basics/juce_gui_basics.h>

#include "app/rubrics/CRubricBase.h"
#include "kernel/files/ZKFilePath.h"
#include "kernel/files/ZKFilePathArray.h"
#include "tree/selections/ZKTreeSel.h"
#include "widgets/controller/JCController.h"
#include "widgets/controls/JCBlankComponent.h"
#include "widgets/controls/JCComboBox.h"
#include "widgets/controls/JCLabel.h"
#include "widgets/controls/JCPushButton.h"
#include "widgets/controls/JCScrollbar.h"
#include "widgets/controls/JCSeparator.h"

class CLRenderer;
class WKDocument;

// The thumbnail steps of the library view that the size slider's five notches choose.
inline constexpr int kIdealContentDim[] = {1, 2, 3, 4, 6, 9};
// The faded grey of the status text that stands in for a library not shown.
inline const juce::Colour kSttEditedColor{190, 190, 190};

// The entry of kIdealContentDim for a slider value: rounded to the nearest notch (a half to the
// even one), held to 0..5; 0 for a value that is not a number.
int CRubricLibContentDimIndex(double sliderValue);

// One library as the libraries rubric shows it: its own private, read-only copy of the document
// in a library view with a size slider, or a status text while the library is open in a window
// ("Edited") or could not be read ("Library ?", its menu name marked "Missing" or "Unreadable").
// The first panel of the rubric shows the models built into the program instead of a file. Main
// thread only.
class CRubricLibPanel : public juce::Component, public juce::Slider::Listener {
public:
    // Nothing is loaded yet.
    CRubricLibPanel(const ZKFilePath& path, bool defaultModels);
    ~CRubricLibPanel() override;
    CRubricLibPanel(const CRubricLibPanel&) = delete;
    CRubricLibPanel& operator=(const CRubricLibPanel&) = delete;

    // Loads the library unless it is loaded or failed once; a failure marks the panel failed.
    void ReloadLibrary();
    // Lets the loaded copy go (the library is to be edited in a window).
    void ReleaseLibrary();
    // The library's file could not be read anew (moved, deleted or damaged since it loaded): the
    // loaded copy goes and the panel is failed, as one whose library failed to load.
    void MarkUnreadable();
    // The library's file was read anew (a window opened it): the next reload loads it again.
    void ForgetFailure() { fFailed = false; }
    // The view while a copy is loaded, else the status text; then the layout.
    void RefreshAll();
    // "Defaults Symbols", or the library's short file name, followed by " (Edited)" while the
    // library is open in a window, or by its mark (CRubricLibHelpers::UnreadableMark) in
    // brackets once it could not be read.
    juce::String GetMenuName() const;
    // The view's selection when it is exactly one node; the null selection otherwise.
    ZKTreeSel GetCurrentShapeModel() const;

    const ZKFilePath& GetLibPath() const { return fPath; }
    bool IsDefaultModels() const { return fDefaultModels; }
    bool HasFailed() const { return fFailed; }
    WKDocument* GetDocument() const { return fDocument; }
    CLRenderer* GetRenderer() const { return fRenderer; }
    juce::Slider& SizeSlider() { return fSlider; }
    const JCLabel& StatusLabel() const { return fStatus; }
    const JCScrollbar& Scrollbar() const { return fScrollbar; }

    void sliderValueChanged(juce::Slider* slider) override;
    void resized() override;

private:
    void DeleteRenderer();

    ZKFilePath fPath;
    WKDocument* fDocument = nullptr;
    bool fFailed = false;
    bool fDefaultModels;
    CLRenderer* fRenderer = nullptr;
    JCScrollbar fScrollbar;
    JCBlankComponent fFooter;
    JCSeparator fSeparator;
    juce::Slider fSlider;
    JCLabel fStatus;
};

// The rubric of the model libraries: a menu of the libraries (the built-in models first, then
// every library of the user's Libraries folder and those the user added, by file name), the
// commands that open the shown library in a window and edit the list, and one panel per library
// of which the chosen one shows. A file of the Libraries folder that cannot be read is left out,
// as a scan finds it; a library the user added that cannot be read (moved, deleted, damaged)
// stays in the menu and the list, marked, until the user removes it. The model selected in the
// shown panel is the one the score's creation tool copies. A library open in a document window is
// released and shown as "Edited" at the next idle pass after a window opened or closed, so that no
// copy of a document being edited is kept. Main thread only.
class CRubricLibraries : public CRubricBase,
                         public JCController::Listener,
                         public juce::ComboBox::Listener {
public:
    // Scans the Libraries folder and reads the preferences once, for the rubric's life; the
    // libraries of the user's list that cannot be read are kept for TakeUnreadableAtStartText.
    CRubricLibraries(const juce::String& title, int number);
    ~CRubricLibraries() override;
    CRubricLibraries(const CRubricLibraries&) = delete;
    CRubricLibraries& operator=(const CRubricLibraries&) = delete;

    // The panels of the paths (those of paths already shown are kept), loaded or released,
    // those under the Libraries folder that failed dropped (those from elsewhere stay, marked),
    // the menu rebuilt; then the wanted library shows (the current one when wanted is empty, the
    // built-in models when neither is there).
    void DataToRubric(const ZKFilePathArray& paths, const ZKFilePath& wanted);
    // The paths of every panel but the built-in models', in panel order.
    void RubricToData(ZKFilePathArray* paths) const;
    // An index past the panels shows the first.
    void SetCurrentLibPanel(unsigned int index);
    void SetCurrentLibPanel(const ZKFilePath& path);
    // False for an empty path; otherwise the first panel with that path.
    static bool FindLibPanelByLibPath(const juce::Array<CRubricLibPanel*>& panels,
                                      const ZKFilePath& path, unsigned int* index);

    ZKTreeSel GetCurrentShapeModel() const override;
    void NotifyForceRefresh() override { fForceRefresh = true; }
    // A document window that goes may hold a library this rubric released: it is looked at again
    // at the next pass. The rubric's own copies are private, so nothing of the document is kept.
    void NotifyDropFollowed(const WKDocument* document, bool closing) override;
    void idlingCallbackSub() override;

    // Opens the shown library in a document window as File > Open does, which says in an alert
    // why a file cannot be opened; the panel is then marked unreadable, its old models no longer
    // shown (and read again once the file opens). Beeps on the built-in models.
    void DoCommandOpenCurrentLibrary();
    // The list dialog over the rubric's paths, those that cannot be read marked; confirmed, the
    // rubric and the preferences take the list and the last library added shows. A library added
    // now that cannot be read is left out, and said.
    void DoCommandEditLibraryList();
    // The alert's text that tells the libraries of the user's list that could not be read when
    // the rubric was made, each with its path and the reason, and that they stay marked in the
    // menu until removed; empty when every one was read. Given once, empty afterwards.
    juce::String TakeUnreadableAtStartText();

    void comboBoxChanged(juce::ComboBox* box) override;
    void controllerChanged(JCController* controller) override;
    void resized() override;

    int GetLibPanelCount() const { return fPanels.size(); }
    CRubricLibPanel* GetLibPanel(int index) const { return fPanels[index]; }
    CRubricLibPanel* GetCurrentLibPanel() const { return fCurrentPanel; }
    const ZKFilePath& GetCurrentLibPath() const { return fCurrentPath; }
    JCComboBox& LibMenu() { return fMenu; }
    JCPushButton& PrevButton() { return fPrev; }
    JCPushButton& NextButton() { return fNext; }
    bool IsForceRefreshSet() const { return fForceRefresh; }

protected:
    // Whether a document window holds the library [the application's documents].
    virtual bool IsLibraryOpenInWindow(const ZKFilePath& path) const;

private:
    void RebuildLibPanels(const ZKFilePathArray& paths);
    void SynchronizeEditedLibPanels();
    // Drops the failed panels (never the built-in models') whose path keep refuses; their paths,
    // in panel order.
    ZKFilePathArray RemoveFailedLibPanels(const std::function<bool(const ZKFilePath&)>& keep);
    // The paths of the failed panels, in panel order.
    ZKFilePathArray FailedLibPaths() const;
    void RebuildLibMenu();
    void RemoveLibPanel(CRubricLibPanel* panel);
    // The menu shows the current library again, or the first entry when it is not there.
    void SelectCurrentInMenu();

    CRubricLibPanel* fCurrentPanel = nullptr;
    ZKFilePath fCurrentPath;
    bool fForceRefresh = false;
    ZKFilePathArray fUnreadableAtStart;
    juce::Array<CRubricLibPanel*> fPanels;
    JCBlankComponent fHeader;
    JCComboBox fMenu;
    JCPushButton fPrev;
    JCPushButton fNext;
};
