#pragma once

#include <array>
#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

#include "widgets/controller/JCController.h"
#include "widgets/controls/JCPushButton.h"

// The bits of a placement (8 are used). Neither column bit is the left column, neither row bit
// the bottom row.
inline constexpr unsigned int kJCPlaceCentre = 0x01;
inline constexpr unsigned int kJCPlaceRight = 0x02;
inline constexpr unsigned int kJCPlaceHorStretch = 0x04;
inline constexpr unsigned int kJCPlaceMiddle = 0x10;
inline constexpr unsigned int kJCPlaceTop = 0x20;
inline constexpr unsigned int kJCPlaceVerStretch = 0x40;
inline constexpr unsigned int kJCPlaceMask = 0xFF;

// A 3 × 3 grid of buttons for choosing an anchor point, with optional stretch buttons below and
// to the right of it. The chosen cell (the whole row or column when stretched) is drawn pressed
// and cannot be clicked again.
class JCPlacementTable : public JCController, public JCController::Listener {
public:
    static constexpr unsigned int kInitialPlacement = kJCPlaceCentre | kJCPlaceMiddle;
    static constexpr int kCellCount = 9;

    // The icons every table shares: decoded with the first table, released with the last.
    static juce::Image kImgPlacement[kCellCount];
    static juce::Image kImgHorStretch[2];
    static juce::Image kImgVerStretch[2];
    static int sInstanceCount;

    explicit JCPlacementTable(bool withStretch);
    ~JCPlacementTable() override;

    // Only the low 8 bits count; when they differ the buttons follow and, when asked, listeners
    // are told.
    void setPlacement(unsigned int placement, bool notify);
    unsigned int getPlacement() const { return fPlacement; }
    bool hasStretch() const { return fWithStretch; }

    // The cells row by row from the top; the stretch buttons and the inert corner between them.
    JCPushButton& getCell(int index) { return *fCells[static_cast<size_t>(index)]; }
    JCPushButton& getHorStretchButton() { return fHorStretch; }
    JCPushButton& getVerStretchButton() { return fVerStretch; }
    JCPushButton& getCornerButton() { return fCorner; }
    // The side of a cell for the table's present size.
    int getCellSize() const;

    void controllerChanged(JCController* controller) override;
    void resized() override;
    void mouseEvent(const JCMouseEvent&) override {}

private:
    void updateButtonsState();

    bool fWithStretch;
    unsigned int fPlacement = kInitialPlacement;
    std::array<std::unique_ptr<JCPushButton>, kCellCount> fCells;
    JCPushButton fHorStretch;
    JCPushButton fVerStretch;
    JCPushButton fCorner;
};
