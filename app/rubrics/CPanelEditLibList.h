#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "kernel/files/ZKFilePath.h"
#include "kernel/files/ZKFilePathArray.h"
#include "widgets/controls/JCImageButton.h"
#include "widgets/controls/JCLabel.h"
#include "widgets/controls/JCTableListBox.h"

// The content of the "Libraries" dialog: the list of the libraries that the libraries rubric
// shows, with the buttons that add library files from anywhere and remove those added; the
// libraries under the Libraries folder are listed as "<Libraries>" and cannot be removed, since
// every start finds them again; a library that cannot be read is listed with its mark
// (CRubricLibHelpers::UnreadableMark) after its name, so that the user sees which to remove. It
// edits its own copy of the list. Main thread only.
class CPanelEditLibList : public juce::Component,
                          public juce::Button::Listener,
                          public JCTableListBoxModel {
public:
    enum Column { kColumnLibrary = 1, kColumnPath };
    // Shaded rows, cell lines, a vertical scroll bar, the last column to the edge, several rows.
    static constexpr int kTableOptions = 94;
    static constexpr int kDesignWidth = 800;
    static constexpr int kDesignHeight = 400;
    static constexpr int kResultCancel = 0;
    static constexpr int kResultOk = 1;

    // The list, and those of its libraries that cannot be read.
    explicit CPanelEditLibList(const ZKFilePathArray& paths,
                               const ZKFilePathArray& unreadable = {});
    ~CPanelEditLibList() override;
    CPanelEditLibList(const CPanelEditLibList&) = delete;
    CPanelEditLibList& operator=(const CPanelEditLibList&) = delete;

    int getNumRows() override;
    void getCellContent(int rowNumber, int columnId, JCTableCellKind* kind, juce::String* text,
                        juce::Justification* justification, juce::Colour* colour) override;
    void selectedRowsChanged(int lastRowSelected) override;
    void buttonClicked(juce::Button* button) override;
    void resized() override;
    void parentHierarchyChanged() override;

    // The table reloaded with nothing selected, the count and the remove button.
    void UpdateTable();
    // Asks for library files; those chosen join the list, each once, by file name.
    void DoLibAdd();
    // The selected rows that are not under the Libraries folder leave the list; a beep when
    // nothing is selected or nothing could go.
    void DoLibRemove();

    const ZKFilePathArray& GetPaths() const { return fPaths; }
    const ZKFilePath& GetLastAdded() const { return fLastAdded; }
    JCTableListBox& GetTable() { return fTable; }
    JCLabel& GetCountLabel() { return fCount; }
    juce::Button& GetAddButton() { return fAdd; }
    juce::Button& GetRemoveButton() { return fRemove; }
    juce::TextButton& GetCancelButton() { return fCancel; }
    juce::TextButton& GetOkButton() { return fOk; }

private:
    ZKFilePathArray fPaths;
    ZKFilePathArray fUnreadable;
    ZKFilePath fLastAdded;
    JCTableListBox fTable;
    JCImageButton fAdd;
    JCImageButton fRemove;
    JCLabel fCount;
    juce::TextButton fCancel;
    juce::TextButton fOk;
    juce::Component* fLimitedWindow = nullptr;
};

// Runs the "Libraries" dialog over a copy of paths, those among unreadable marked. "Ok" copies
// the edited list back into paths and the last library added into lastAdded (when given; empty
// when none was added) and answers true; otherwise nothing changes and the answer is false.
bool DoDialogEditLibList(ZKFilePathArray* paths, ZKFilePath* lastAdded,
                         const juce::Component* parent, const ZKFilePathArray& unreadable = {});
