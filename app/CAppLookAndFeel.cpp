/*
 * Draws and measures JUCE controls in two looks, and owns the single instances of those looks and
 * of their two fonts. The small look derives from the default one, so the tick box, menu item and
 * label drawing here serve both, while virtual font getters make the same code come out smaller.
 * Shared builds all four objects together on the first call of any accessor. The setup functions
 * at the end attach a look to a component, or push a font into children that hold their own.
 */
#include "app/CAppLookAndFeel.h"

#include <algorithm>
#include <cmath>

#include "widgets/controls/JCPushButton.h"

namespace {

constexpr float kSmallerBy = 1.0f;
// Caps the font's height before the ratio is applied, so the room for a toggle's box is never more
// than 15 * 1.1 = 16.5 pixels.
constexpr float kTickBoxMaxSide = 15.0f;
constexpr float kTickBoxRatio = 1.1f;
constexpr float kTickBoxX = 4.0f;
// The box's side as a share of the room the toggle gives it, and its corners.
constexpr float kTickBoxShare = 0.8f;
constexpr float kTickBoxCorner = 2.0f;
constexpr int kToggleTextGap = 5;
constexpr int kToggleTextRightMargin = 2;
constexpr int kToggleMaxLines = 10;
constexpr float kGroupIndent = 3.0f;
constexpr float kGroupTextGap = 4.0f;
constexpr float kGroupCornerMax = 5.0f;
constexpr float kGroupStroke = 2.0f;

// JUCE's pop-up menu items: a one-pixel border, text ending 3 pixels further in, a font at most
// the item's height / 1.3, the shortcut in 3/4 of it at 95 % width, inactive items at 30 %.
constexpr int kMenuItemBorder = 1;
// Where JUCE's own shortcut would end, 4 pixels from the right edge; getIdealPopupMenuItemSize
// subtracts it because JUCE's width already includes it.
constexpr int kMenuJuceRightInset = kMenuItemBorder + 3;
constexpr float kMenuItemHeightPerFont = 1.3f;
constexpr float kMenuShortcutFontShare = 0.75f;
constexpr float kMenuShortcutHorizontalScale = 0.95f;
constexpr float kMenuInactiveOpacity = 0.3f;

bool IsSmall(CAppLookAndFeelKind kind) {
    return kind == kCAppLookAndFeelSmall;
}

}  // namespace

CAppLookAndFeel::CAppLookAndFeel() {
    // Alerts of the system where it has them (JUCE on Linux draws its own).
    setUsingNativeAlertWindows(true);
    // The small look runs this constructor too, so both looks name the same family.
    setDefaultSansSerifTypefaceName(kCAppLookAndFeelSansSerifName);
}

void CAppLookAndFeel::drawTickBox(juce::Graphics& g, juce::Component& component, float x, float y,
                                  float w, float h, bool ticked, bool enabled, bool highlighted,
                                  bool down) {
    // The same box whether ticked or not: JUCE's round one reads, when empty, as a radio button
    // of a group rather than an option of its own.
    const float side = std::floor(std::min(w, h) * kTickBoxShare);
    const juce::Rectangle<float> box(std::floor(x) + 0.5f, std::floor(y + (h - side) * 0.5f) + 0.5f,
                                     side, side);
    const float alpha = enabled ? 1.0f : 0.5f;
    juce::Colour fill = juce::Colours::white;
    // Pressed wins over hovered, and a disabled box shows neither.
    if (enabled && down) {
        fill = fill.darker(0.25f);
    } else if (enabled && highlighted) {
        fill = fill.darker(0.1f);
    }
    g.setColour(fill.withMultipliedAlpha(alpha));
    g.fillRoundedRectangle(box, kTickBoxCorner);
    g.setColour(juce::Colours::darkgrey.withMultipliedAlpha(alpha));
    g.drawRoundedRectangle(box, kTickBoxCorner, 1.0f);
    if (!ticked) return;
    // The tick is laid out in a unit square, then scaled by the side and moved to the box, so it
    // keeps its shape at any size.
    juce::Path tick;
    tick.startNewSubPath(0.22f, 0.52f);
    tick.lineTo(0.42f, 0.74f);
    tick.lineTo(0.78f, 0.24f);
    // The tick is not faded by alpha like the box: its disabled state has a colour of its own.
    g.setColour(component.findColour(enabled ? juce::ToggleButton::tickColourId
                                             : juce::ToggleButton::tickDisabledColourId));
    // The transform applies to the points and not to the stroke, so the thickness is in pixels: 11
    // / 7, about 1.57, for a side of 11, and 1.5 for any side below 10.5.
    g.strokePath(tick,
                 juce::PathStrokeType(std::max(1.5f, side / 7.0f), juce::PathStrokeType::curved,
                                      juce::PathStrokeType::rounded),
                 juce::AffineTransform::scale(side, side).translated(box.getX(), box.getY()));
}

// In whole numbers: a height of 22 leaves 20 inside the border, 20 * 5 / 4 = 25, and the inset is
// 26. Drawing and measuring both call this, so a change here keeps them in step.
int CAppLookAndFeel::PopupMenuItemTextInset(int itemHeight) {
    // JUCE keeps a one-pixel border and a square and a quarter of the rest for the tick.
    return kMenuItemBorder + ((itemHeight - 2 * kMenuItemBorder) * 5) / 4;
}

void CAppLookAndFeel::drawPopupMenuItem(juce::Graphics& g, const juce::Rectangle<int>& area,
                                        bool isSeparator, bool isActive, bool isHighlighted,
                                        bool isTicked, bool hasSubMenu, const juce::String& text,
                                        const juce::String& shortcutKeyText,
                                        const juce::Drawable* icon,
                                        const juce::Colour* textColour) {
    // The shortcut is passed as empty, otherwise JUCE would draw it as well, at its own place.
    LookAndFeel_V3::drawPopupMenuItem(g, area, isSeparator, isActive, isHighlighted, isTicked,
                                      hasSubMenu, text, {}, icon, textColour);
    if (isSeparator || shortcutKeyText.isEmpty()) return;
    // JUCE's shortcut, in its font, colour and opacity, but clear of the right edge.
    juce::Colour colour =
        textColour != nullptr ? *textColour : findColour(juce::PopupMenu::textColourId);
    // The highlight colour replaces even a colour given for this item.
    if (isHighlighted) colour = findColour(juce::PopupMenu::highlightedTextColourId);
    g.setColour(colour);
    // Must follow setColour, which sets the opacity along with the colour.
    if (!isActive) g.setOpacity(kMenuInactiveOpacity);
    juce::Font font(getPopupMenuFont());
    const float maxHeight = static_cast<float>(area.getHeight()) / kMenuItemHeightPerFont;
    // The cap comes before the 3/4 share, so that the shortcut stays in proportion to the item's
    // text. At a height of 22 the cap is about 16.9: a 13-high font is left alone and the shortcut
    // gets 9.75.
    if (font.getHeight() > maxHeight) font.setHeight(maxHeight);
    font.setHeight(font.getHeight() * kMenuShortcutFontShare);
    font.setHorizontalScale(kMenuShortcutHorizontalScale);
    g.setFont(font);
    const int inset = PopupMenuItemTextInset(area.getHeight());
    g.drawText(shortcutKeyText, area.withTrimmedLeft(inset).withTrimmedRight(inset),
               juce::Justification::centredRight, true);
}

void CAppLookAndFeel::getIdealPopupMenuItemSize(const juce::String& text, bool isSeparator,
                                                int standardMenuItemHeight, int& idealWidth,
                                                int& idealHeight) {
    // Goes first, because the inset below depends on the height that it returns.
    LookAndFeel_V3::getIdealPopupMenuItemSize(text, isSeparator, standardMenuItemHeight, idealWidth,
                                              idealHeight);
    if (isSeparator) return;
    // A height of 22 widens the item by 26 - 4 = 22 pixels. The max guards very low items: a
    // height of 4 has an inset of 3, which would make the item narrower.
    idealWidth += std::max(0, PopupMenuItemTextInset(idealHeight) - kMenuJuceRightInset);
}

// The button's height is ignored, where JUCE's own look derives the font from it: buttons of
// different heights keep one text size.
juce::Font CAppLookAndFeelSmall::getTextButtonFont(juce::TextButton&, int) {
    return kCAppLookAndFeelFontSmall();
}

// The base class asks for this font when it draws the shortcut, so the shortcut shrinks with the
// item's text.
juce::Font CAppLookAndFeelSmall::getPopupMenuFont() {
    return kCAppLookAndFeelFontSmall();
}

juce::Font CAppLookAndFeelSmall::getComboBoxFont(juce::ComboBox&) {
    return kCAppLookAndFeelFontSmall();
}

// Overrides the font set on the label itself, which JUCE's look would return; drawLabel measures
// and draws with this one.
juce::Font CAppLookAndFeelSmall::getLabelFont(juce::Label&) {
    return kCAppLookAndFeelFontSmall();
}

void CAppLookAndFeelSmall::drawToggleButton(juce::Graphics& g, juce::ToggleButton& button,
                                            bool highlighted, bool down) {
    if (button.hasKeyboardFocus(true)) {
        g.setColour(button.findColour(juce::TextEditor::focusedOutlineColourId));
        g.drawRect(0, 0, button.getWidth(), button.getHeight());
    }
    const juce::Font& font = kCAppLookAndFeelFontSmall();
    // Follows the font and not the button's height, so a tall button keeps a box that matches its
    // text. A 13-high font gives 14.3, of which drawTickBox fills 11.
    const float side = std::min(font.getHeight(), kTickBoxMaxSide) * kTickBoxRatio;
    drawTickBox(g, button, kTickBoxX, (static_cast<float>(button.getHeight()) - side) * 0.5f, side,
                side, button.getToggleState(), button.isEnabled(), highlighted, down);
    const juce::String text = button.getButtonText();
    if (text.isEmpty()) return;
    g.setColour(button.findColour(juce::ToggleButton::textColourId));
    g.setFont(font);
    if (!button.isEnabled()) g.setOpacity(0.5f);
    // The box's left margin is not added, but the drawn box is smaller than its room: for a side
    // of 14.3 the text starts at 19, while the box runs from 4.5 to 15.5.
    const int left = static_cast<int>(side) + kToggleTextGap;
    g.drawFittedText(
        text, left, 0,
        button.getWidth() - static_cast<int>(side) - kToggleTextGap - kToggleTextRightMargin,
        button.getHeight(), juce::Justification::centredLeft, kToggleMaxLines);
}

void CAppLookAndFeelSmall::drawGroupComponentOutline(juce::Graphics& g, int width, int height,
                                                     const juce::String& text,
                                                     const juce::Justification& position,
                                                     juce::GroupComponent& group) {
    const juce::Font& font = kCAppLookAndFeelFontSmall();
    const float textH = font.getHeight();
    const float x = kGroupIndent;
    // Puts the top edge a little above the text's baseline, so that the line meets the title at
    // mid-letter; the title itself is drawn from 0.
    const float y = font.getAscent() - 3.0f;
    const float w = std::max(0.0f, static_cast<float>(width) - x * 2.0f);
    const float h = std::max(0.0f, static_cast<float>(height) - y - kGroupIndent);
    // Corners shrink with the box, so that two of them never exceed a side; the max with 0 above
    // keeps a tiny component from giving negative sizes.
    const float cs = std::min({kGroupCornerMax, w * 0.5f, h * 0.5f});
    const float cs2 = 2.0f * cs;
    // The title's width with a gap on both sides, cut to what fits between the corners. For a
    // width of 200, w is 194; with a corner of 5 and a text of 40 the result is 48, out of 176 at
    // most.
    const float textW = text.isEmpty()
                            ? 0.0f
                            : juce::jlimit(0.0f, std::max(0.0f, w - cs2 - kGroupTextGap * 2.0f),
                                           font.getStringWidthFloat(text) + kGroupTextGap * 2.0f);
    // Measured from the outline's left edge, not the component's. In the example above a left
    // title starts at 9, a centred one at 73 and a right one at 137.
    float textX = cs + kGroupTextGap;
    if (position.testFlags(juce::Justification::horizontallyCentred)) {
        textX = cs + (w - cs2 - textW) * 0.5f;
    } else if (position.testFlags(juce::Justification::right)) {
        textX = w - cs - textW - kGroupTextGap;
    }

    juce::Path p;
    // The outline runs clockwise from the right end of the title to its left end and is left open,
    // which makes the gap for the text. Without a text both ends meet and the edge looks unbroken.
    // JUCE counts arc angles clockwise from the top, so each corner continues where the last line
    // ended.
    p.startNewSubPath(x + textX + textW, y);
    p.lineTo(x + w - cs, y);
    p.addArc(x + w - cs2, y, cs2, cs2, 0, juce::MathConstants<float>::halfPi);
    p.lineTo(x + w, y + h - cs);
    p.addArc(x + w - cs2, y + h - cs2, cs2, cs2, juce::MathConstants<float>::halfPi,
             juce::MathConstants<float>::pi);
    p.lineTo(x + cs, y + h);
    p.addArc(x, y + h - cs2, cs2, cs2, juce::MathConstants<float>::pi,
             juce::MathConstants<float>::pi * 1.5f);
    p.lineTo(x, y + cs);
    p.addArc(x, y, cs2, cs2, juce::MathConstants<float>::pi * 1.5f,
             juce::MathConstants<float>::twoPi);
    p.lineTo(x + textX, y);

    const float alpha = group.isEnabled() ? 1.0f : 0.5f;
    g.setColour(group.findColour(juce::GroupComponent::outlineColourId).withMultipliedAlpha(alpha));
    g.strokePath(p, juce::PathStrokeType(kGroupStroke));
    g.setColour(group.findColour(juce::GroupComponent::textColourId).withMultipliedAlpha(alpha));
    g.setFont(font);
    g.drawText(text, juce::roundToInt(x + textX), 0, juce::roundToInt(textW),
               juce::roundToInt(textH), juce::Justification::centred, true);
}

namespace {

// The looks and fonts, made on first use and kept until JUCE shuts down: the fonts hold typefaces
// and glyphs of JUCE's, which must go before JUCE does.
class Shared : public juce::DeletedAtShutdown {
public:
    // The members are already built when this body runs, so the small font can be derived from the
    // default one.
    Shared() { fSmallFont.setHeight(fDefaultFont.getHeight() - kSmallerBy); }
    // Clears the pointer when JUCE deletes the object, so that it never refers to freed memory.
    ~Shared() override { sInstance = nullptr; }

    static Shared& Get() {
        // The pointer is set only after the constructor returns: nothing that runs while the looks
        // and fonts are built may call Get or the accessors below, or it would start another
        // Shared without end.
        if (sInstance == nullptr) sInstance = new Shared;
        return *sInstance;
    }

    CAppLookAndFeel fLook;
    CAppLookAndFeelSmall fSmallLook;
    juce::Font fDefaultFont;
    juce::Font fSmallFont;

private:
    static Shared* sInstance;
};

Shared* Shared::sInstance = nullptr;

}  // namespace

const juce::Font& kCAppLookAndFeelFontDefault() {
    return Shared::Get().fDefaultFont;
}

const juce::Font& kCAppLookAndFeelFontSmall() {
    return Shared::Get().fSmallFont;
}

CAppLookAndFeel& CAppLookAndFeelGetDefault() {
    return Shared::Get().fLook;
}

CAppLookAndFeelSmall& CAppLookAndFeelGetSmall() {
    return Shared::Get().fSmallLook;
}

// The component only refers to the look and does not own it; children without a look of their own
// follow it.
void CAppLookAndFeelSetup(juce::Component* component, CAppLookAndFeelKind kind) {
    if (component == nullptr) return;
    if (IsSmall(kind)) {
        component->setLookAndFeel(&CAppLookAndFeelGetSmall());
    } else {
        component->setLookAndFeel(&CAppLookAndFeelGetDefault());
    }
}

void CAppLookAndFeelSetupAllChildren(juce::Component* component, CAppLookAndFeelKind kind,
                                     bool recursive) {
    if (component == nullptr) return;
    const juce::Font& font =
        IsSmall(kind) ? kCAppLookAndFeelFontSmall() : kCAppLookAndFeelFontDefault();
    // Only the children are changed, never the component passed in. Editors and push buttons are
    // handed the font directly because attaching a look does not replace the one they hold.
    for (juce::Component* child : component->getChildren()) {
        if (auto* editor = dynamic_cast<juce::TextEditor*>(child)) {
            // The true also makes it the font for text typed later.
            editor->applyFontToAllText(font, true);
        } else if (auto* button = dynamic_cast<JCPushButton*>(child)) {
            button->setZuttonTextFont(font);
        } else if (auto* viewport = dynamic_cast<juce::Viewport*>(child)) {
            // The default kind leaves the thickness as it is, so it does not undo an earlier call
            // with the small kind.
            if (IsSmall(kind))
                viewport->setScrollBarThickness(kCAppLookAndFeelSmallScrollbarThickness);
        }
        // Applies to handled children as well: the content of a scrolling area is reached this
        // way, through the area's own inner components.
        if (recursive && child->getNumChildComponents() > 0) {
            CAppLookAndFeelSetupAllChildren(child, kind, true);
        }
    }
}

void CAppLookAndFeel::drawLabel(juce::Graphics& g, juce::Label& label) {
    g.fillAll(label.findColour(juce::Label::backgroundColourId));
    const juce::Colour outline = label.findColour(juce::Label::outlineColourId);
    const float alpha = label.isEnabled() ? 1.0f : 0.5f;
    // During editing the label's text editor shows the text, so drawing it here too would double
    // it.
    if (!label.isBeingEdited()) {
        const juce::Font font(getLabelFont(label));
        g.setColour(label.findColour(juce::Label::textColourId).withMultipliedAlpha(alpha));
        g.setFont(font);
        juce::Rectangle<int> area =
            getLabelBorderSize(label).subtractedFrom(label.getLocalBounds());
        // As many whole lines as fit, but at least one: an area 40 high with a 13-high font allows
        // 3.
        const int lines =
            std::max(1, static_cast<int>(static_cast<float>(area.getHeight()) / font.getHeight()));
        // JUCE trims a fitted text: its leading blanks, which indent a line under the one above
        // (a help text's examples), become room taken from the left instead. Centred text moves
        // by half of it, as it would with the blanks drawn.
        const juce::String text = label.getText();
        const juce::String indent = text.initialSectionContainingOnly(" ");
        if (indent.isNotEmpty()) {
            // Limited to the area's width, so a long indent leaves an empty area and not a
            // negative one. The narrower area holds for every line, so wrapped lines are indented
            // too.
            area.removeFromLeft(std::min(
                area.getWidth(), juce::roundToInt(std::ceil(font.getStringWidthFloat(indent)))));
        }
        g.drawFittedText(text.substring(indent.length()), area, label.getJustificationType(), lines,
                         label.getMinimumHorizontalScale());
    }
    // JUCE strokes the outline even when it is transparent, through a rectangle list and an edge
    // table: labels redrawn on every playing pass paid for it.
    if (outline.isTransparent()) return;
    g.setColour(label.isBeingEdited() ? outline : outline.withMultipliedAlpha(alpha));
    g.drawRect(label.getLocalBounds());
}
