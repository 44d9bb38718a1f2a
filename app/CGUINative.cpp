#include "app/CGUINative.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>
#include <type_traits>
#include <typeinfo>

#include "app/CAppLookAndFeel.h"
#include "app/JCWindowProgress.h"
#include "engine/documents/WKDocumentMgr.h"
#include "kernel/files/ZKFilePath.h"
#include "kernel/system/ZKStatus.h"
#include "kernel/text/ZKString.h"
#include "objects/gui/ZKGUICtrlMirror.h"
#include "objects/gui/ZKGUIDescMirror.h"
#include "objects/plugin/ZKGUIConstants.h"
#include "objects/plugin/ZKInterfaceRecord.h"
#include "widgets/controller/JCModifiers.h"
#include "widgets/controls/JCColorPicker.h"
#include "widgets/controls/JCComboBox.h"
#include "widgets/controls/JCGroupComponent.h"
#include "widgets/controls/JCLabel.h"
#include "widgets/controls/JCPlacementTable.h"
#include "widgets/controls/JCProgressBar.h"
#include "widgets/controls/JCPushButton.h"
#include "widgets/controls/JCSeparator.h"
#include "widgets/controls/JCTextEditor.h"
#include "widgets/conversions/JCConversions.h"
#include "widgets/dialogs/JCDialogs.h"
#include "widgets/dialogs/JCResponder.h"
#include "widgets/drawing/JCStaticImage.h"

namespace {

constexpr unsigned int kColorRGBOptions = kJCColorPickerNotifyLive | kJCColorPickerNoWheel;
constexpr unsigned int kColorRGBAOptions = kColorRGBOptions | kJCColorPickerAlpha;
// The smallest maximum of a panel's progress bar: a range of (0;0) still divides.
constexpr double kProgressMinimumMaximum = 0.001;
constexpr double kSliderDefaultMinimum = 0.0;
constexpr double kSliderDefaultMaximum = 100.0;
constexpr int kDialogMaximumSide = 8192;
// Widgets are placed within this many pixels of the panel's origin, and are at most this large:
// a description may give positions up to the int range, where JUCE's own arithmetic on a
// widget's edges would overflow.
constexpr int kWidgetCoordinateLimit = 1 << 24;

juce::Component* WidgetOf(void* widget) {
    return static_cast<juce::Component*>(widget);
}

void* NativeOf(juce::Component* widget) {
    return static_cast<void*>(widget);
}

int Coordinate(int value) {
    return std::clamp(value, -kWidgetCoordinateLimit, kWidgetCoordinateLimit);
}

int Side(int value) {
    return std::clamp(value, 0, kWidgetCoordinateLimit);
}

// A height within [low, high] becomes the one height the widget is drawn well at.
int SnapHeight(int height, int low, int high, int snapped) {
    return height >= low && height <= high ? snapped : height;
}

juce::Rectangle<int> BoundsOf(const ZKGUICtrlMirror& control) {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    control.GetBounds(&x, &y, &width, &height);
    x = Coordinate(x);
    y = Coordinate(y);
    width = Side(width);
    height = Side(height);
    switch (control.Kind()) {
        case kZKGUIKindEditText:
        case kZKGUIKindEditNum:
            y += 5;
            height = SnapHeight(height, 16, 24, 18);
            break;
        case kZKGUIKindColorRGBA:
        case kZKGUIKindColorRGB:
            y += 2;
            height = SnapHeight(height, 18, 22, 19);
            break;
        case kZKGUIKindPopupMenu:
            y += 2;
            height = SnapHeight(height, 16, 24, 20);
            break;
        case kZKGUIKindSlider:
            if (height < width) {
                y += 4;
                x += 2;
                width = std::max(width - 4, 0);
            }
            height = SnapHeight(height, 16, 24, 20);
            break;
        default:
            height = SnapHeight(height, 16, 24, 20);
            break;
    }
    return {x, y, width, height};
}

// The widget as the class a step needs, null when it is of another. A panel makes each widget of
// its kind's own class (Made), whose type is recognised by the address of its type record: far
// cheaper than the cast through the class hierarchy that any other widget goes through.
template <typename Widget, typename Made = Widget>
Widget* As(juce::Component* widget) {
    static_assert(std::is_base_of_v<Widget, Made>);
    if (typeid(*widget) == typeid(Made)) return static_cast<Made*>(widget);
    return dynamic_cast<Widget*>(widget);
}

bool IsPlainText(std::string_view bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](char c) {
        return c != '\0' && static_cast<unsigned char>(c) < 0x80;
    });
}

// Whether the widget's text is the kernel text. A text of plain ASCII (no zero byte) is the same
// bytes in the kernel's encoding and in UTF-8, so it is compared as it stands, in one pass that
// also finds whether it is plain: an unchanged control then costs no conversion.
bool ShowsText(const juce::String& shown, const ZKString& text) {
    const std::string_view bytes = text.view();
    const char* widget = shown.toRawUTF8();
    for (size_t i = 0; i < bytes.size(); ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c == 0 || c >= 0x80) return shown == ZK2JCString(text);
        // The widget's text ends with its zero byte, which no plain byte matches.
        if (static_cast<unsigned char>(widget[i]) != c) {
            return IsPlainText(bytes.substr(i)) ? false : shown == ZK2JCString(text);
        }
    }
    return widget[bytes.size()] == '\0';
}

bool RefreshTitle(const ZKGUICtrlMirror& control, juce::Component* widget) {
    const ZKString& title = control.GetTitle();
    switch (control.Kind()) {
        case kZKGUIKindButton:
        case kZKGUIKindCheckBox:
            if (auto* button = control.Kind() == kZKGUIKindButton
                                   ? As<juce::Button, juce::TextButton>(widget)
                                   : As<juce::Button, juce::ToggleButton>(widget)) {
                if (ShowsText(button->getButtonText(), title)) return false;
                button->setButtonText(ZK2JCString(title));
                return true;
            }
            return false;
        case kZKGUIKindPushButton:
            if (auto* button = As<JCPushButton>(widget)) {
                if (ShowsText(button->getZuttonText(), title)) return false;
                button->setZuttonText(ZK2JCString(title));
                return true;
            }
            return false;
        case kZKGUIKindStaticBox:
            if (auto* group = As<juce::GroupComponent, JCGroupComponent>(widget)) {
                if (ShowsText(group->getText(), title)) return false;
                group->setText(ZK2JCString(title));
                return true;
            }
            return false;
        case kZKGUIKindStaticText:
            if (auto* label = As<juce::Label, JCLabel>(widget)) {
                if (ShowsText(label->getText(), title)) return false;
                label->setText(ZK2JCString(title), juce::dontSendNotification);
                return true;
            }
            return false;
        default:
            return false;
    }
}

// An item's text in the combo box, which holds no empty item: a blank stands for the empty text,
// so that indices stay those of the control.
juce::String ItemText(const ZKGUICtrlMirror& control, unsigned int index) {
    const juce::String text = ZK2JCString(control.GetMenuItemAtIndex(index));
    return text.isEmpty() ? juce::String(" ") : text;
}

// The combo box's items are compared with the texts it keeps, which JUCE's item look-ups would
// copy one by one from its menu.
bool RefreshItems(const ZKGUICtrlMirror& control, juce::Component* widget) {
    if (control.Kind() != kZKGUIKindPopupMenu) return false;
    auto* combo = As<JCComboBox>(widget);
    if (combo == nullptr) return false;
    const unsigned int count = control.GetMenuItemCount();
    const juce::StringArray& shown = combo->getItemTexts();
    bool same = static_cast<unsigned int>(shown.size()) == count;
    for (unsigned int i = 0; same && i < count; ++i) {
        const ZKString& item = control.GetMenuItemAtIndex(i);
        const juce::String& text = shown.getReference(static_cast<int>(i));
        same = item.IsEmpty() ? text == " " : ShowsText(text, item);
    }
    if (same) return false;
    juce::StringArray texts;
    for (unsigned int i = 0; i < count; ++i) texts.add(ItemText(control, i));
    // Emptied without notification, the ids from 1.
    combo->setItemTexts(1, texts);
    return true;
}

bool RefreshIcon(const ZKGUICtrlMirror& control, juce::Component* widget) {
    const char** icon = control.GetXPMIcon();
    if (control.Kind() == kZKGUIKindStaticIcon) {
        if (auto* image = As<JCStaticImage>(widget)) {
            if (image->getStaticImageXPM() == icon) return false;
            image->setStaticImageWithXPM(icon);
            return true;
        }
    } else if (control.Kind() == kZKGUIKindPushButton) {
        if (auto* button = As<JCPushButton>(widget)) {
            if (button->getZuttonImageXPM() == icon) return false;
            button->setZuttonImageWithXPM(icon);
            return true;
        }
    }
    return false;
}

bool RefreshValue(const ZKGUICtrlMirror& control, juce::Component* widget) {
    switch (control.Kind()) {
        case kZKGUIKindPopupMenu:
            if (auto* combo = As<JCComboBox>(widget)) {
                const int index = control.GetValueAsSInt();
                // The box's items are the control's, set by RefreshItems.
                if (combo->getSelectedTextIndex() == index) return false;
                combo->setSelectedItemIndex(index, juce::dontSendNotification);
                return true;
            }
            return false;
        case kZKGUIKindEditText:
        case kZKGUIKindEditNum:
            if (auto* editor = As<JCTextEditor>(widget)) {
                // The editor's text value is kept until its text changes, where getText would
                // gather the text anew on every call.
                if (ShowsText(editor->getTextValue().toString(), control.GetValueAsString()))
                    return false;
                editor->setText(ZK2JCString(control.GetValueAsString()), false);
                return true;
            }
            return false;
        case kZKGUIKindCheckBox:
            if (auto* toggle = As<juce::ToggleButton>(widget)) {
                const bool on = control.GetValueAsBool();
                if (toggle->getToggleState() == on) return false;
                toggle->setToggleState(on, juce::dontSendNotification);
                return true;
            }
            return false;
        case kZKGUIKindPlaceTable:
            if (auto* table = As<JCPlacementTable>(widget)) {
                const unsigned int placement = control.GetValueAsUInt();
                if (table->getPlacement() == placement) return false;
                table->setPlacement(placement, false);
                return true;
            }
            return false;
        case kZKGUIKindColorRGBA:
        case kZKGUIKindColorRGB:
            if (auto* picker = As<JCColorPicker>(widget)) {
                const ZGColor colour = control.GetValueAsZGColor();
                if (picker->getZGColorValue() == colour) return false;
                picker->setZGColorValue(colour, false);
                return true;
            }
            return false;
        case kZKGUIKindSlider:
            if (auto* slider = As<juce::Slider>(widget)) {
                double value = control.GetValueAsFloat64();
                // A value that is no number would become the slider's position.
                if (!std::isfinite(value)) value = slider->getMinimum();
                if (slider->getValue() == value) return false;
                slider->setValue(value, juce::dontSendNotification);
                return true;
            }
            return false;
        case kZKGUIKindPushButton:
            if (auto* button = As<JCPushButton>(widget)) {
                const bool blocked = control.GetValueAsBool();
                if (button->isZuttonBlocked() == blocked) return false;
                button->setZuttonBlocked(blocked);
                return true;
            }
            return false;
        case kZKGUIKindProgressBar:
            if (auto* bar = As<JCProgressBar>(widget)) {
                const double maximum = bar->getMaximum();
                const double raw = control.GetValueAsFloat64();
                const double value = raw > 0.0 ? std::min(raw, maximum) : 0.0;
                if (bar->getProgressValue() == value) return false;
                bar->setProgressValue(value);
                return true;
            }
            return false;
        default:
            return false;
    }
}

// The widget of the kind with its settings at creation, its listener the panel; null for a kind
// without widget.
std::unique_ptr<juce::Component> MakeWidget(const ZKGUICtrlMirror& control,
                                            CGUINativePanel* panel) {
    switch (control.Kind()) {
        case kZKGUIKindButton: {
            auto button = std::make_unique<juce::TextButton>();
            button->addListener(panel);
            return button;
        }
        case kZKGUIKindPushButton: {
            auto button = std::make_unique<JCPushButton>(0u);
            button->listeners.add(panel);
            return button;
        }
        case kZKGUIKindCheckBox: {
            auto toggle = std::make_unique<juce::ToggleButton>();
            toggle->addListener(panel);
            return toggle;
        }
        case kZKGUIKindColorRGB:
        case kZKGUIKindColorRGBA: {
            auto picker = std::make_unique<JCColorPicker>(
                control.Kind() == kZKGUIKindColorRGBA ? kColorRGBAOptions : kColorRGBOptions);
            picker->listeners.add(panel);
            return picker;
        }
        case kZKGUIKindPopupMenu: {
            auto combo = std::make_unique<JCComboBox>();
            combo->setName(juce::String());
            combo->setItemList(1, juce::String());
            combo->addListener(panel);
            return combo;
        }
        case kZKGUIKindProgressBar: {
            auto bar = std::make_unique<JCProgressBar>(1.0);
            double maximum = 0.0;
            control.GetRange(nullptr, &maximum);
            bar->setMaximum(maximum >= kProgressMinimumMaximum ? maximum
                                                               : kProgressMinimumMaximum);
            return bar;
        }
        case kZKGUIKindPlaceTable: {
            auto table = std::make_unique<JCPlacementTable>(true);
            table->listeners.add(panel);
            return table;
        }
        case kZKGUIKindStaticBox:
            return std::make_unique<JCGroupComponent>();
        case kZKGUIKindStaticIcon:
            return std::make_unique<JCStaticImage>();
        case kZKGUIKindSlider: {
            int width = 0;
            int height = 0;
            control.GetBounds(nullptr, nullptr, &width, &height);
            auto slider = std::make_unique<juce::Slider>(
                height > width ? juce::Slider::LinearVertical : juce::Slider::LinearHorizontal,
                juce::Slider::NoTextBox);
            double minimum = 0.0;
            double maximum = 0.0;
            control.GetRange(&minimum, &maximum);
            const juce::Range<double> range = CGUINative::UsableSliderRange(minimum, maximum);
            slider->setRange(range.getStart(), range.getEnd(), 0.0);
            slider->addListener(panel);
            return slider;
        }
        case kZKGUIKindStaticLine:
            return std::make_unique<JCSeparator>();
        case kZKGUIKindEditText:
        case kZKGUIKindEditNum: {
            const bool text = control.Kind() == kZKGUIKindEditText;
            // 0 takes the field's default; a length past the int range is no limit JUCE can
            // hold, and no text reaches it.
            const int length = static_cast<int>(
                std::min<uint32_t>(control.GetMaxLength(), std::numeric_limits<int>::max()));
            auto editor = std::make_unique<JCTextEditor>(
                text ? kJCTextEditFormatText : kJCTextEditFormatFloat, length);
            if (text && (control.Flags() & kZKGUICtrlMultiLine) != 0) {
                editor->setMultiLine(true);
                editor->setReturnKeyStartsNewLine(true);
                // Ahead of the field, which takes Return with any modifier as a new line.
                editor->addKeyListener(panel);
            }
            if (text && (control.Flags() & kZKGUICtrlReadOnly) != 0) editor->setReadOnly(true);
            editor->addListener(panel);
            return editor;
        }
        case kZKGUIKindStaticText:
            return std::make_unique<JCLabel>();
        default:
            return nullptr;
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------------

CGUINativePanel::CGUINativePanel(ZKGUIDescMirror* description) : fDescription(description) {
    if (fDescription != nullptr) fDescription->AttachNativePanel(static_cast<void*>(this));
}

CGUINativePanel::~CGUINativePanel() {
    if (fDescription != nullptr) fDescription->DetachNativePanel(static_cast<void*>(this));
    deleteAllChildren();
}

void CGUINativePanel::SetDialogMinimumSize(int width, int height) {
    fDialogMinWidth = width;
    fDialogMinHeight = height;
}

void CGUINativePanel::parentHierarchyChanged() {
    if (fDialogMinWidth <= 0 && fDialogMinHeight <= 0) return;
    auto* window = findParentComponentOfClass<juce::DialogWindow>();
    if (window == nullptr) return;
    // The window takes its native title bar after it has sized itself to the panel: the limits
    // and the size are set once it is complete.
    juce::Component::SafePointer<juce::DialogWindow> safe(window);
    const int width = std::max(fDialogMinWidth, 1);
    const int height = std::max(fDialogMinHeight, 1);
    juce::MessageManager::callAsync([safe, width, height] {
        if (safe == nullptr) return;
        safe->setResizeLimits(width, height, kDialogMaximumSide, kDialogMaximumSide);
        safe->setContentComponentSize(width, height);
    });
}

ZKGUICtrlMirror* CGUINativePanel::ControlOf(juce::Component* widget) const {
    if (fDescription == nullptr || widget == nullptr) return nullptr;
    return fDescription->GetControllerByNative(NativeOf(widget));
}

template <typename Write>
bool CGUINativePanel::WriteBack(ZKGUICtrlMirror* control, Write write) {
    control->SetMuteRefresh(true);
    const bool changed = write();
    control->SetMuteRefresh(false);
    return changed;
}

void CGUINativePanel::Dispatch(const ZKGUICtrlMirror* control, Gesture gesture) {
    // Another field or control edited: the typing stream before is an edit of its own.
    if (fStreamControl != nullptr && fStreamControl != control) EndGesture();
    ZKGUIEvent event = ZKGUIEventMake(fDescription, kZKGUISignalChange, control->ControlID(),
                                      gesture == Gesture::kInProgress);
    // The callback may end the dialog or rebuild what shows this panel.
    juce::Component::SafePointer<CGUINativePanel> alive(this);
    fDescription->DoCallbackPanel(event);
    if (alive != nullptr && fListener != nullptr) fListener->ListenToGUINativePanel(event);
    if (alive == nullptr) return;
    if (gesture == Gesture::kStreamGoesOn) {
        fStreamControl = control;
    } else if (gesture == Gesture::kEnds) {
        EndGesture();
    }
}

void CGUINativePanel::EndGesture() {
    fStreamControl = nullptr;
    if (fListener != nullptr) fListener->ListenToGUINativePanelGestureEnd();
}

void CGUINativePanel::buttonClicked(juce::Button* button) {
    ZKGUICtrlMirror* control = ControlOf(button);
    if (control == nullptr) return;
    if (control->Kind() == kZKGUIKindButton) {
        Dispatch(control, Gesture::kEnds);
    } else if (control->Kind() == kZKGUIKindCheckBox) {
        const bool on = button->getToggleState();
        if (WriteBack(control, [&] { return control->SetValueAsBool(on); })) {
            Dispatch(control, Gesture::kEnds);
        }
    }
}

void CGUINativePanel::comboBoxChanged(juce::ComboBox* comboBox) {
    ZKGUICtrlMirror* control = ControlOf(comboBox);
    if (control == nullptr || control->Kind() != kZKGUIKindPopupMenu) return;
    const int index = comboBox->getSelectedItemIndex();
    if (WriteBack(control, [&] { return control->SetValueAsSInt(index); })) {
        Dispatch(control, Gesture::kEnds);
    }
}

void CGUINativePanel::sliderValueChanged(juce::Slider* slider) {
    ZKGUICtrlMirror* control = ControlOf(slider);
    if (control == nullptr || control->Kind() != kZKGUIKindSlider) return;
    const double value = slider->getValue();
    if (WriteBack(control, [&] { return control->SetValueAsFloat64(value); })) {
        Dispatch(control, Gesture::kInProgress);
    }
}

void CGUINativePanel::sliderDragEnded(juce::Slider* slider) {
    ZKGUICtrlMirror* control = ControlOf(slider);
    if (control == nullptr || control->Kind() != kZKGUIKindSlider) return;
    const double value = slider->getValue();
    WriteBack(control, [&] { return control->SetValueAsFloat64(value); });
    Dispatch(control, Gesture::kEnds);
}

void CGUINativePanel::controllerChanged(JCController* controller) {
    ZKGUICtrlMirror* control = ControlOf(controller);
    if (control == nullptr) return;
    switch (control->Kind()) {
        case kZKGUIKindPushButton:
            Dispatch(control, Gesture::kEnds);
            break;
        case kZKGUIKindColorRGBA:
        case kZKGUIKindColorRGB:
            if (auto* picker = dynamic_cast<JCColorPicker*>(controller)) {
                const bool editing = picker->isEditing();
                const ZGColor colour = picker->getZGColorValue();
                const bool changed =
                    WriteBack(control, [&] { return control->SetValueAsZGColor(colour); });
                if (changed || !editing) {
                    Dispatch(control, editing ? Gesture::kInProgress : Gesture::kEnds);
                }
            }
            break;
        case kZKGUIKindPlaceTable:
            if (auto* table = dynamic_cast<JCPlacementTable*>(controller)) {
                const unsigned int placement = table->getPlacement();
                if (WriteBack(control, [&] { return control->SetValueAsUInt(placement); })) {
                    Dispatch(control, Gesture::kEnds);
                }
            }
            break;
        default:
            break;
    }
}

void CGUINativePanel::TextChanged(juce::TextEditor& editor, bool given) {
    ZKGUICtrlMirror* control = ControlOf(&editor);
    if (control == nullptr) return;
    if (control->Kind() != kZKGUIKindEditText && control->Kind() != kZKGUIKindEditNum) return;
    const bool live = (control->Flags() & kZKGUICtrlLiveEdit) != 0;
    const bool typed = !ShowsText(editor.getText(), control->GetValueAsString());
    // A dispatch may delete the panel and its fields.
    juce::Component::SafePointer<CGUINativePanel> alive(this);
    juce::Component::SafePointer<juce::TextEditor> field(&editor);
    ZKString text;
    if (!typed) {
        // Nothing to send: the field shows its control's value.
    } else if (!control->ReadEnteredText(JC2ZKString(editor.getText()), &text)) {
        // An emptied number, or one that is not one (yet), changes nothing; once it is given
        // (Return, or the field left), the field shows the value again.
        if (given || !editor.hasKeyboardFocus(false)) {
            CGUINative::RefreshController(control, NativeOf(&editor));
        }
    } else if (given || live) {
        if (WriteBack(control, [&] { return control->SetValueAsString(text); })) {
            Dispatch(control, given ? Gesture::kEnds : Gesture::kStreamGoesOn);
        }
    }
    if (!given || alive == nullptr) return;
    if (fStreamControl == control) EndGesture();
    if (field == nullptr) return;
    // The field shows the value as its control now holds it, and its own Ctrl+Z must not bring
    // back what was typed over it.
    CGUINative::RefreshController(control, NativeOf(field.getComponent()));
    if (auto* own = dynamic_cast<JCTextEditor*>(field.getComponent())) own->takeTextAsGiven();
}

void CGUINativePanel::textEditorFocusLost(juce::TextEditor& editor) {
    // Leaving a field, for another field of the panel too, gives its text. This message comes
    // late; a field that has the keyboard again by then is still being typed into, and gives its
    // text when it is left again.
    if (!editor.hasKeyboardFocus(false)) TextChanged(editor, true);
}

void CGUINativePanel::textEditorTextChanged(juce::TextEditor& editor) {
    TextChanged(editor, false);
}

void CGUINativePanel::textEditorReturnKeyPressed(juce::TextEditor& editor) {
    TextChanged(editor, true);
}

void CGUINativePanel::textEditorEscapeKeyPressed(juce::TextEditor& editor) {
    // Escape abandons what was typed: the field shows the value its objects have, and a later
    // Return or leaving gives nothing. A multi-line field keeps its lines, which may be long
    // work, until it is left.
    ZKGUICtrlMirror* control = ControlOf(&editor);
    if (control == nullptr || editor.isMultiLine()) return;
    if (control->Kind() != kZKGUIKindEditText && control->Kind() != kZKGUIKindEditNum) return;
    CGUINative::RefreshController(control, NativeOf(&editor));
    if (auto* own = dynamic_cast<JCTextEditor*>(&editor)) own->takeTextAsGiven();
}

bool CGUINativePanel::keyPressed(const juce::KeyPress& key, juce::Component* origin) {
    auto* editor = dynamic_cast<juce::TextEditor*>(origin);
    if (editor == nullptr || !editor->isMultiLine() || !key.isKeyCode(juce::KeyPress::returnKey) ||
        !key.getModifiers().isCommandDown())
        return false;
    TextChanged(*editor, true);
    return true;
}

void CGUINativePanel::focusOfChildComponentChanged(FocusChangeType) {
    // The field hears of its own focus loss later, through a message: by then the click that
    // took the focus may have selected other objects, which the text would then reach or lose.
    if (!hasKeyboardFocus(true)) SendTypedTexts(true);
}

void CGUINativePanel::CommitTypedTexts() {
    SendTypedTexts(false);
}

void CGUINativePanel::SendTypedTexts(bool left) {
    // A field hears of a key and of its focus loss through posted messages: a refresh of the
    // panel before them would put the text without that key back, or the typing would reach
    // other objects.
    juce::Array<juce::Component::SafePointer<juce::TextEditor>> fields;
    for (juce::Component* child : getChildren()) {
        auto* editor = dynamic_cast<juce::TextEditor*>(child);
        const ZKGUICtrlMirror* control = ControlOf(editor);
        if (control == nullptr) continue;
        const bool typed = !ShowsText(editor->getText(), control->GetValueAsString());
        const bool live = (control->Flags() & kZKGUICtrlLiveEdit) != 0;
        if (left ? typed || control == fStreamControl : typed && (editor->isMultiLine() || live))
            fields.add(editor);
    }
    // A dispatch may delete the panel and its fields.
    juce::Component::SafePointer<CGUINativePanel> alive(this);
    for (const auto& field : fields) {
        if (alive == nullptr) return;
        if (field != nullptr) TextChanged(*field, left || field->isMultiLine());
    }
}

// ---------------------------------------------------------------------------------------------

juce::Range<double> CGUINative::UsableSliderRange(double minimum, double maximum) {
    const juce::Range<double> fallback(kSliderDefaultMinimum, kSliderDefaultMaximum);
    if (!std::isfinite(minimum) || !std::isfinite(maximum)) return fallback;
    if (maximum < minimum) std::swap(minimum, maximum);
    if (maximum == minimum) maximum = minimum + 1.0;
    // At a great magnitude one more is the same number, and a huge span overflows.
    if (!(maximum > minimum) || !std::isfinite(maximum - minimum)) return fallback;
    return {minimum, maximum};
}

int CGUINative::CreatePanel(ZKGUIDescMirror* description, unsigned int kind, void* /*parent*/,
                            int* result) {
    if (result != nullptr) *result = 0;
    if (description == nullptr || (kind != kZKGUIPanelEmbedded && kind != kZKGUIPanelModal)) {
        return kZKErrGeneric;
    }
    auto panel = std::make_unique<CGUINativePanel>(description);
    if (description->GetNativePanel() != static_cast<void*>(panel.get())) return kZKErrGeneric;
    for (unsigned int i = 0;; ++i) {
        ZKGUICtrlMirror* control = description->GetControllerByIndex(i);
        if (control == nullptr) break;
        std::unique_ptr<juce::Component> widget = MakeWidget(*control, panel.get());
        if (widget == nullptr) return kZKErrGeneric;
        if (const int err = control->AttachNativeController(NativeOf(widget.get()))) return err;
        juce::Component* added = widget.release();
        panel->addChildComponent(added);
        RefreshController(control, NativeOf(added));
    }
    if (kind == kZKGUIPanelEmbedded) {
        panel.release();
        return 0;
    }

    ZKGUIEvent open = ZKGUIEventMake(nullptr, kZKGUISignalOpen, 0, false);
    description->DoCallbackPanel(open);
    int width = 0;
    int height = 0;
    description->GetPanelSize(&width, &height);
    const juce::String title = ZK2JCString(description->GetPanelTitle());
    const int code = RunModalDialog(panel.get(), title, width, height);
    panel.reset();
    if (result != nullptr) *result = code;
    return 0;
}

int CGUINative::RunModalDialog(CGUINativePanel* panel, const juce::String& title, int width,
                               int height) {
    if (panel == nullptr) return 0;
    WKDocumentMgr::sShared.StopAllPlayers();
    WKDocumentMgr::sShared.StopAllProcesses();
    CAppLookAndFeelSetup(panel, kCAppLookAndFeelSmall);
    CAppLookAndFeelSetupAllChildren(panel, kCAppLookAndFeelSmall, true);
    width = Side(width);
    height = Side(height);
    panel->centreWithSize(width, height);
    panel->SetDialogMinimumSize(width, height);

    juce::DialogWindow::LaunchOptions options;
    options.dialogTitle = title;
    options.dialogBackgroundColour = juce::Colours::lightgrey;
    options.content.setNonOwned(panel);
    options.componentToCentreAround = nullptr;
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = true;
    options.useBottomRightCornerResizer = false;
    const int code = JCGetResponder().RunDialog(options);

    panel->SetDialogMinimumSize(0, 0);
    // The window deleted itself when it was dismissed; one that is still there must not keep the
    // panel, which its caller destroys next.
    if (juce::Component* parent = panel->getParentComponent()) parent->removeChildComponent(panel);
    return code;
}

int CGUINative::ClosePanel(ZKGUIDescMirror* /*description*/, void* panel, int code) {
    if (panel == nullptr) return kZKErrGeneric;
    auto* native = static_cast<CGUINativePanel*>(panel);
    auto* window = native->findParentComponentOfClass<juce::DialogWindow>();
    if (window == nullptr) return kZKErrGeneric;
    window->exitModalState(code);
    return 0;
}

void CGUINative::RefreshController(const ZKGUICtrlMirror* control, void* nativeWidget) {
    juce::Component* widget = WidgetOf(nativeWidget);
    if (control == nullptr || widget == nullptr) return;
    bool changed = false;
    const juce::Rectangle<int> bounds = BoundsOf(*control);
    if (widget->getBounds() != bounds) {
        widget->setBounds(bounds);
        changed = true;
    }
    if (widget->isVisible() != control->IsVisible()) {
        widget->setVisible(control->IsVisible());
        changed = true;
    }
    if (widget->isEnabled() != control->IsEnabled()) {
        widget->setEnabled(control->IsEnabled());
        changed = true;
    }
    changed = RefreshTitle(*control, widget) || changed;
    changed = RefreshItems(*control, widget) || changed;
    changed = RefreshIcon(*control, widget) || changed;
    changed = RefreshValue(*control, widget) || changed;
    const ZKGUIDescMirror* description = control->Panel();
    if (changed && description != nullptr && description->IsYielding()) JCYield();
}

int CGUINative::DialogSaveFile(ZKFilePath& path, const ZKString& types, const ZKString& title) {
    return JCDialogSaveFile(&path, ZK2JCString(title), ZK2JCString(types)) ? 1 : 0;
}

int CGUINative::DialogOpenFile(ZKFilePath& path, const ZKString& types, const ZKString& title) {
    return JCDialogOpenFile(&path, ZK2JCString(title), ZK2JCString(types)) ? 1 : 0;
}

void CGUINative::WindowProgress(unsigned int operation, double progress,
                                const ZKString& message) {
    switch (operation) {
        case 0:
            JCWindowProgress::Hide();
            break;
        case 1:
            JCWindowProgress::Show(ZK2JCString(message), 0);
            break;
        case 2:
            JCWindowProgress::SetProgress(progress);
            break;
        default:
            break;
    }
}

void CGUINative::InstallHostEntries(ZKKernelHostTable* table) {
    if (table == nullptr) return;
    table->createPanel = &CGUINative::CreatePanel;
    table->closePanel = &CGUINative::ClosePanel;
    table->refreshController = &CGUINative::RefreshController;
    table->dialogSaveFile = &CGUINative::DialogSaveFile;
    table->dialogOpenFile = &CGUINative::DialogOpenFile;
    table->windowProgress = &CGUINative::WindowProgress;
}

ZKGUIEvent ZKGUIEventMake(const ZKGUIDescMirror* description, ZKGUISignal signal,
                          unsigned int controlID, bool inProgress) {
    ZKGUIEvent event{};
    event.signal = signal;
    event.controlID = controlID;
    event.inProgress = inProgress ? 1 : 0;
    event.modifiers = JC2ZKModifiers(juce::ModifierKeys::currentModifiers.getRawFlags());
    event.objectIndex = 0;
    event.objectCount = 0;
    event.client = description != nullptr ? description->GetClient() : kZKNullNSClientID;
    event.reserved = 0;
    return event;
}
