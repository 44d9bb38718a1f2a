/*
 * Shows a placement as a three by three grid of buttons, with optional buttons that stretch it
 * horizontally or vertically. The bits in fPlacement are the single source of truth: setPlacement
 * and controllerChanged change them, and updateButtonsState then derives the look of the buttons.
 * Listeners are told last, so they find the grid up to date. The icons are static and shared by
 * the tables, built with the first and released with the last.
 */
#include "widgets/controls/JCPlacementTable.h"

#include <algorithm>

#include "widgets/drawing/JCDrawing.h"

namespace {

// The cells are drawn pressed when blocked and keep their icon still.
constexpr unsigned int kCellOptions = kJCZuttonNoPressShift | kJCZuttonSunkenBlocked;
// The stretch buttons show their state by a change of icon and are not blocked, so they go without
// the sunken option.
constexpr unsigned int kStretchOptions = kJCZuttonNoPressShift;
// The corner only fills the square between the two stretch buttons and stays blocked.
constexpr unsigned int kCornerOptions = 0;

// Each cell's icon: a horizontal bar on the cell's row and a vertical bar on its column, two
// pixels thick, each running from the other to the far border (from border to border on the
// centre row or column), so the icon points at the anchor it stands for.
// One pixel row a line, as the pictures are drawn.
// clang-format off
const char* const kXPMIconPlace0[] = {
    "8 8 2 1",
    ". c None",
    "# c #000000",
    "........",
    ".#######",
    ".#######",
    ".##.....",
    ".##.....",
    ".##.....",
    ".##.....",
    ".##.....",
    nullptr};

// The first string gives width, height, number of colours and characters per pixel, and must match
// the lines below it when a picture is edited.
const char* const kXPMIconPlace1[] = {
    "8 8 2 1",
    ". c None",
    "# c #000000",
    "........",
    "########",
    "########",
    "...##...",
    "...##...",
    "...##...",
    "...##...",
    "...##...",
    nullptr};

const char* const kXPMIconPlace2[] = {
    "8 8 2 1",
    ". c None",
    "# c #000000",
    "........",
    "#######.",
    "#######.",
    ".....##.",
    ".....##.",
    ".....##.",
    ".....##.",
    ".....##.",
    nullptr};

const char* const kXPMIconPlace3[] = {
    "8 8 2 1",
    ". c None",
    "# c #000000",
    ".##.....",
    ".##.....",
    ".##.....",
    ".#######",
    ".#######",
    ".##.....",
    ".##.....",
    ".##.....",
    nullptr};

const char* const kXPMIconPlace4[] = {
    "8 8 2 1",
    ". c None",
    "# c #000000",
    "...##...",
    "...##...",
    "...##...",
    "########",
    "########",
    "...##...",
    "...##...",
    "...##...",
    nullptr};

const char* const kXPMIconPlace5[] = {
    "8 8 2 1",
    ". c None",
    "# c #000000",
    ".....##.",
    ".....##.",
    ".....##.",
    "#######.",
    "#######.",
    ".....##.",
    ".....##.",
    ".....##.",
    nullptr};

const char* const kXPMIconPlace6[] = {
    "8 8 2 1",
    ". c None",
    "# c #000000",
    ".##.....",
    ".##.....",
    ".##.....",
    ".##.....",
    ".##.....",
    ".#######",
    ".#######",
    "........",
    nullptr};

const char* const kXPMIconPlace7[] = {
    "8 8 2 1",
    ". c None",
    "# c #000000",
    "...##...",
    "...##...",
    "...##...",
    "...##...",
    "...##...",
    "########",
    "########",
    "........",
    nullptr};

const char* const kXPMIconPlace8[] = {
    "8 8 2 1",
    ". c None",
    "# c #000000",
    ".....##.",
    ".....##.",
    ".....##.",
    ".....##.",
    ".....##.",
    "#######.",
    "#######.",
    "........",
    nullptr};

// The stretch icons come in pairs, indexed by the state of the bit: 0 is a short bar of 8 pixels
// for off, 1 a long one of 32 for on.
const char* const kXPMIconHorStretch0[] = {
    "8 2 2 1",
    ". c None",
    "# c #000000",
    "########",
    "########",
    nullptr};

const char* const kXPMIconHorStretch1[] = {
    "32 2 2 1",
    ". c None",
    "# c #000000",
    "################################",
    "################################",
    nullptr};

const char* const kXPMIconVerStretch0[] = {
    "2 8 2 1",
    ". c None",
    "# c #000000",
    "##",
    "##",
    "##",
    "##",
    "##",
    "##",
    "##",
    "##",
    nullptr};

const char* const kXPMIconVerStretch1[] = {
    "2 32 2 1",
    ". c None",
    "# c #000000",
    "##",
    "##",
    "##",
    "##",
    "##",
    "##",
    "##",
    "##",
    "##",
    "##",
    "##",
    "##",
    "##",
    "##",
    "##",
    "##",
    "##",
    "##",
    "##",
    "##",
    "##",
    "##",
    "##",
    "##",
    "##",
    "##",
    "##",
    "##",
    "##",
    "##",
    "##",
    "##",
    nullptr};
// clang-format on

const char* const* const kXPMIconPlace[JCPlacementTable::kCellCount] = {
    kXPMIconPlace0, kXPMIconPlace1, kXPMIconPlace2, kXPMIconPlace3, kXPMIconPlace4,
    kXPMIconPlace5, kXPMIconPlace6, kXPMIconPlace7, kXPMIconPlace8};

// The cell that a tag's row and column give.
unsigned int PlacementOfCell(int index) {
    // Cells are numbered row by row from the top left. The bottom row and the left column have no
    // bit of their own, so cell 6 gives 0, cell 0 the top bit alone, and cell 5 the middle and
    // right bits.
    unsigned int placement = 0;
    if (index < 3) {
        placement |= kJCPlaceTop;
    } else if (index < 6) {
        placement |= kJCPlaceMiddle;
    }
    if (index % 3 == 1) placement |= kJCPlaceCentre;
    if (index % 3 == 2) placement |= kJCPlaceRight;
    return placement;
}

}  // namespace

// Shared by the tables and valid only while sInstanceCount is above 0.
juce::Image JCPlacementTable::kImgPlacement[kCellCount];
juce::Image JCPlacementTable::kImgHorStretch[2];
juce::Image JCPlacementTable::kImgVerStretch[2];
// Counted without a lock, so tables must be created and destroyed on one thread, as is usual for
// JUCE components.
int JCPlacementTable::sInstanceCount = 0;

JCPlacementTable::JCPlacementTable(bool withStretch)
    : fWithStretch(withStretch),
      fHorStretch(kStretchOptions),
      fVerStretch(kStretchOptions),
      fCorner(kCornerOptions) {
    // The icons must exist before the cells are set up below, since each cell is given its picture
    // there.
    if (sInstanceCount++ == 0) {
        for (int i = 0; i < kCellCount; ++i) {
            kImgPlacement[i] = JCImageMakeFromXPM(kXPMIconPlace[i]);
        }
        kImgHorStretch[0] = JCImageMakeFromXPM(kXPMIconHorStretch0);
        kImgHorStretch[1] = JCImageMakeFromXPM(kXPMIconHorStretch1);
        kImgVerStretch[0] = JCImageMakeFromXPM(kXPMIconVerStretch0);
        kImgVerStretch[1] = JCImageMakeFromXPM(kXPMIconVerStretch1);
    }
    for (int i = 0; i < kCellCount; ++i) {
        auto& cell = fCells[static_cast<size_t>(i)];
        cell = std::make_unique<JCPushButton>(kCellOptions);
        // The tag is the cell's index, by which controllerChanged finds the placement that a
        // pressed cell stands for.
        cell->setTag(i);
        JCEasyCtrlSetup(this, *cell, kImgPlacement[i], kCellOptions);
    }
    JCEasyCtrlSetup(this, fHorStretch, kStretchOptions);
    JCEasyCtrlSetup(this, fVerStretch, kStretchOptions);
    JCEasyCtrlSetup(this, fCorner, kCornerOptions);
    fCorner.setZuttonBlocked(true);
    // Needed here because setPlacement returns early when asked for the value already held, and
    // would leave the buttons without their first state.
    updateButtonsState();
}

JCPlacementTable::~JCPlacementTable() {
    // The buttons hold the shared images too: they go first, so that the last table leaves
    // nothing of the icons behind.
    for (auto& cell : fCells) cell.reset();
    // These two are members and outlive the destructor's body, so they are emptied by hand where
    // the cells could simply be deleted.
    fHorStretch.setZuttonImage({});
    fVerStretch.setZuttonImage({});
    if (--sInstanceCount == 0) {
        for (juce::Image& image : kImgPlacement) image = juce::Image();
        for (juce::Image& image : kImgHorStretch) image = juce::Image();
        for (juce::Image& image : kImgVerStretch) image = juce::Image();
    }
}

void JCPlacementTable::setPlacement(unsigned int placement, bool notify) {
    // Foreign bits are dropped before the comparison, so they can neither be stored nor cause a
    // message.
    placement &= kJCPlaceMask;
    if (placement == fPlacement) return;
    fPlacement = placement;
    updateButtonsState();
    if (notify) sendHasChangedMessage();
}

// Turns the bits into a row and a column and blocks the cells that the placement covers. Should
// two bits of one direction be set, top wins over middle and right over centre; with neither set,
// the row is the bottom one and the column the left one.
void JCPlacementTable::updateButtonsState() {
    const int rowStart = (fPlacement & kJCPlaceTop) != 0      ? 0
                         : (fPlacement & kJCPlaceMiddle) != 0 ? 3
                                                              : 6;
    const int column = (fPlacement & kJCPlaceRight) != 0    ? 2
                       : (fPlacement & kJCPlaceCentre) != 0 ? 1
                                                            : 0;
    const bool horizontal = (fPlacement & kJCPlaceHorStretch) != 0;
    const bool vertical = (fPlacement & kJCPlaceVerStretch) != 0;
    for (int i = 0; i < kCellCount; ++i) {
        // Rounds the index down to the first cell of its row: 5 / 3 * 3 is 3, which matches a
        // middle placement.
        const bool inRow = i / 3 * 3 == rowStart;
        const bool inColumn = i % 3 == column;
        bool blocked = false;
        // A stretch covers the whole row or column and both cover the whole grid. With middle,
        // right and the horizontal stretch, cells 3, 4 and 5 are blocked; without the stretch only
        // cell 5 is.
        if (horizontal && vertical) {
            blocked = true;
        } else if (horizontal) {
            blocked = inRow;
        } else if (vertical) {
            blocked = inColumn;
        } else {
            blocked = inRow && inColumn;
        }
        getCell(i).setZuttonBlocked(blocked);
    }
    if (fWithStretch) {
        fHorStretch.setZuttonImage(kImgHorStretch[horizontal ? 1 : 0]);
        fVerStretch.setZuttonImage(kImgVerStretch[vertical ? 1 : 0]);
    }
}

// Handles a press on one of the table's own buttons. Unlike setPlacement it notifies whenever the
// placement changes.
void JCPlacementTable::controllerChanged(JCController* controller) {
    unsigned int placement = fPlacement;
    if (controller == &fHorStretch) {
        // Only the stretch bit flips. The row and column bits stay, so switching the stretch off
        // again brings back the single cell.
        placement ^= kJCPlaceHorStretch;
    } else if (controller == &fVerStretch) {
        placement ^= kJCPlaceVerStretch;
    } else if (auto* button = dynamic_cast<JCPushButton*>(controller);
               button != nullptr && button != &fCorner) {
        const int index = button->getTag();
        // The tag alone proves nothing, since another push button could carry the same number; the
        // button must also be the very cell at that index.
        if (index < 0 || index >= kCellCount || button != &getCell(index)) return;
        // A cell replaces both row and column but keeps the stretch bits.
        placement =
            (fPlacement & (kJCPlaceHorStretch | kJCPlaceVerStretch)) | PlacementOfCell(index);
    } else {
        return;
    }
    // Pressing the cell that is already chosen ends here without a message.
    if (placement == fPlacement) return;
    fPlacement = placement;
    updateButtonsState();
    sendHasChangedMessage();
}

int JCPlacementTable::getCellSize() const {
    const int side = std::min(getWidth(), getHeight());
    // The grid and its stretch buttons take three and a half cells, so the limits are the sizes at
    // which a larger cell just fits: 3.5 * 20 is 70 and 3.5 * 24 is 84. Below 70 the cell stays at
    // 16, however small the table gets.
    return side < 70 ? 16 : side < 84 ? 20 : 24;
}

void JCPlacementTable::resized() {
    const int c = getCellSize();
    for (int i = 0; i < kCellCount; ++i) {
        // Neighbouring outlines overlap by one pixel.
        getCell(i).setBounds(c * (i % 3), c * (i / 3), c + 1, c + 1);
    }
    if (!fWithStretch) {
        // Empty bounds keep the unused buttons out of sight, and clear an earlier layout.
        for (JCPushButton* button : {&fHorStretch, &fVerStretch, &fCorner}) button->setBounds({});
        return;
    }
    const int e = 3 * c;
    const int h = c / 2;
    // With cells of 20 the grid ends at 60: this button lies at y 60, 61 wide and 10 high. The
    // extra pixel reaches the outer outline of the last cell.
    fHorStretch.setBounds(0, e, e + 1, h);
    fVerStretch.setBounds(e, 0, h, e + 1);
    fCorner.setBounds(e, e, h, h);
}
