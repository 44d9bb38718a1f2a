// Panels that object classes describe, plug-ins included, realised as widgets. Input: any text; its
// first line is read as the panel's description and each further line as one control's. The
// panel is built embedded, then every control is changed as a class may change it (values of any
// text, ranges of any pair, bounds to the ends of the int range), the widgets are refreshed and
// poked, and everything is destroyed. Whatever the input, every widget stays within the placing
// limits, sliders keep an increasing finite range and a finite value, and progress bars show a
// fraction within 0..1.
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <string_view>

#include <juce_gui_basics/juce_gui_basics.h>

#include "app/CGUINative.h"
#include "fuzz/fuzz_support.h"
#include "kernel/text/ZKString.h"
#include "kernel/text/ZKStringArray.h"
#include "objects/gui/ZKGUICtrlMirror.h"
#include "objects/gui/ZKGUIDescLanguage.h"
#include "objects/gui/ZKGUIDescMirror.h"
#include "objects/host/ZKHostTables.h"
#include "objects/plugin/ZKGUICtrl.h"
#include "objects/plugin/ZKGUIDesc.h"
#include "widgets/controls/JCProgressBar.h"

namespace {

constexpr size_t kMaxControls = 48;
constexpr int kPlacingLimit = 1 << 24;

// A control from its description taken as it is: every "%" of the text stands for itself.
ZKGUICtrl* NewControl(ZKGUIDesc* description, const char* format, ...) {
    va_list args;
    va_start(args, format);
    auto* control = new ZKGUICtrl(description, format, args);
    va_end(args);
    return control;
}

std::string Literal(std::string_view line) {
    std::string format;
    for (char c : line) {
        if (c == '\0') break;
        format += c;
        if (c == '%') format += '%';
    }
    return format;
}

double AnyNumber(std::mt19937_64& random) {
    static const double kNumbers[] = {0.0,
                                      -1.0,
                                      1.0,
                                      0.5,
                                      100.0,
                                      -7.25,
                                      1e15,
                                      2147483647.0,
                                      -2147483649.0,
                                      1e300,
                                      -1e308,
                                      std::numeric_limits<double>::max(),
                                      std::numeric_limits<double>::denorm_min(),
                                      std::numeric_limits<double>::infinity(),
                                      -std::numeric_limits<double>::infinity(),
                                      std::numeric_limits<double>::quiet_NaN()};
    const uint64_t pick = random();
    if (pick % 4 == 0) {
        // Any bit pattern, NaNs with payloads included.
        double value = 0.0;
        const uint64_t bits = random();
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    return kNumbers[(pick >> 8) % std::size(kNumbers)];
}

int AnyCoordinate(std::mt19937_64& random) {
    static const int kCoordinates[] = {0, 1, 16, 20, 24, 100, -5, 1 << 24, (1 << 24) + 1,
                                       std::numeric_limits<int>::max(),
                                       std::numeric_limits<int>::min()};
    return kCoordinates[random() % std::size(kCoordinates)];
}

ZKString AnyText(std::mt19937_64& random) {
    static const char* const kTexts[] = {"",     "0",    "1",     "-1",  "2.5",     "nan",
                                         "inf",  "-inf", "1e999", "abc", "4294967296",
                                         "(255;0;128;64)", "0x7fffffff"};
    return ZKString(kTexts[random() % std::size(kTexts)]);
}

void CheckWidget(const juce::Component& widget) {
    const juce::Rectangle<int> bounds = widget.getBounds();
    Check(std::abs(bounds.getX()) <= kPlacingLimit && std::abs(bounds.getY()) <= kPlacingLimit + 5);
    Check(bounds.getWidth() >= 0 && bounds.getWidth() <= kPlacingLimit);
    Check(bounds.getHeight() >= 0 && bounds.getHeight() <= kPlacingLimit);
    if (auto* slider = dynamic_cast<const juce::Slider*>(&widget)) {
        Check(std::isfinite(slider->getMinimum()) && std::isfinite(slider->getMaximum()));
        Check(slider->getMaximum() > slider->getMinimum());
        Check(std::isfinite(slider->getValue()));
    }
    if (auto* bar = dynamic_cast<const JCProgressBar*>(&widget)) {
        const double fraction = bar->getDisplayedFraction();
        Check(fraction >= 0.0 && fraction <= 1.0);
    }
}

// Changes the control as a class may, through the records (which refresh the widget), then
// refreshes the widget directly.
void Shake(ZKGUICtrlMirror* control, std::mt19937_64& random) {
    const unsigned int changes = 1 + static_cast<unsigned int>(random() % 6);
    for (unsigned int i = 0; i < changes; ++i) {
        switch (random() % 7) {
            case 0:
                control->SetRange(AnyNumber(random), AnyNumber(random));
                break;
            case 1:
                control->SetValueAsFloat64(AnyNumber(random));
                break;
            case 2:
                control->SetValueAsString(AnyText(random));
                break;
            case 3:
                control->SetBounds(AnyCoordinate(random), AnyCoordinate(random),
                                   AnyCoordinate(random), AnyCoordinate(random));
                break;
            case 4: {
                ZKStringArray items;
                const unsigned int count = static_cast<unsigned int>(random() % 4);
                for (unsigned int n = 0; n < count; ++n) items.push_back(AnyText(random));
                control->SetMenuItemList(items);
                break;
            }
            case 5:
                control->SetVisible((random() & 1) != 0);
                control->SetEnable((random() & 1) != 0);
                break;
            default:
                control->SetTitle(AnyText(random));
                break;
        }
    }
    CGUINative::RefreshController(control, control->GetNativeController());
}

// What a user may do to the widget: a slider moved, a text confirmed, a box ticked.
void Poke(juce::Component* widget, std::mt19937_64& random) {
    if (auto* slider = dynamic_cast<juce::Slider*>(widget)) {
        slider->setValue(AnyNumber(random), juce::sendNotificationSync);
        Check(std::isfinite(slider->getValue()));
    } else if (auto* toggle = dynamic_cast<juce::ToggleButton*>(widget)) {
        toggle->setToggleState(!toggle->getToggleState(), juce::sendNotificationSync);
    } else if (auto* combo = dynamic_cast<juce::ComboBox*>(widget)) {
        combo->setSelectedItemIndex(static_cast<int>(random() % 5) - 1,
                                    juce::sendNotificationSync);
    }
}

void BuildShakeDestroy(std::string_view input) {
    size_t start = 0;
    size_t end = input.find('\n');
    const std::string_view first = input.substr(0, end);
    ZKGUIPanelFields fields;
    ZKGUIReadPanelDescription(ZKString(first.data(), static_cast<unsigned int>(first.size())),
                              &fields);
    ZKGUIDesc description;
    description.SetPanelSize(ZKGUIRoundPixels(fields.width), ZKGUIRoundPixels(fields.height));
    description.SetPanelTitle(fields.title);
    description.SetIdling((fields.flags & kZKGUIPanelIdle) != 0);
    description.SetYielding((fields.flags & kZKGUIPanelYield) != 0);

    size_t controls = 0;
    while (end != std::string_view::npos && controls < kMaxControls) {
        start = end + 1;
        end = input.find('\n', start);
        const std::string format = Literal(input.substr(start, end - start));
        ZKGUICtrl* control = NewControl(&description, format.c_str());
        if (description.AddController(control) != 0) {
            delete control;
            continue;
        }
        ++controls;
    }

    ZKGUIDescMirror* mirror = description.Mirror();
    Check(mirror != nullptr);
    const int status = CGUINative::CreatePanel(mirror, kZKGUIPanelEmbedded, nullptr, nullptr);
    auto* panel = static_cast<CGUINativePanel*>(mirror->GetNativePanel());
    if (status != 0) {
        // Refused: nothing bound, nothing left over.
        Check(panel == nullptr);
        for (unsigned int i = 0; i < mirror->GetControllerCount(); ++i) {
            Check(mirror->GetControllerByIndex(i)->GetNativeController() == nullptr);
        }
        return;
    }
    Check(panel != nullptr);
    Check(panel->getNumChildComponents() == static_cast<int>(mirror->GetControllerCount()));

    std::mt19937_64 random(std::hash<std::string_view>{}(input));
    for (unsigned int i = 0; i < mirror->GetControllerCount(); ++i) {
        ZKGUICtrlMirror* control = mirror->GetControllerByIndex(i);
        auto* widget = static_cast<juce::Component*>(control->GetNativeController());
        Check(widget != nullptr && widget->getParentComponent() == panel);
        CheckWidget(*widget);
        Shake(control, random);
        CheckWidget(*widget);
        Poke(widget, random);
        CheckWidget(*widget);
    }
    delete panel;
    Check(mirror->GetNativePanel() == nullptr);
}

// JUCE for the whole run, with one panel built and destroyed inside its construction: JUCE's own
// statics (the leak counters of the widgets' classes among them) are then made before it is
// complete and so outlive its shutdown at exit.
struct JuceForInputs {
    JuceForInputs() {
        ZKHostTables::Install();
        CGUINative::InstallHostEntries(&ZKHostTables::KernelTable());
        BuildShakeDestroy(
            "-dim:(200;100)\n-id:1 -type:Slider -dim:(100;20)\n-id:2 -type:ProgressBar\n"
            "-id:3 -type:PopupMenu\n-id:4 -type:EditText\n-id:5 -type:ColorRGBA\n"
            "-id:6 -type:PlaceTable\n-id:7 -type:PushButton\n-id:8 -type:StaticText\n"
            "-id:9 -type:CheckBox\n-id:10 -type:Button\n-id:11 -type:ColorRGB\n"
            "-id:12 -type:StaticBox\n-id:13 -type:StaticIcon\n-id:14 -type:StaticLine\n"
            "-id:15 -type:EditNum");
    }
    juce::ScopedJuceInitialiser_GUI gui;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const JuceForInputs juce;
    BuildShakeDestroy(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
