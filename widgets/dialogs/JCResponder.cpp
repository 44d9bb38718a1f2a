#include "widgets/dialogs/JCResponder.h"

#include <algorithm>
#include <cmath>

#include "widgets/dialogs/JCDialogKeys.h"

namespace {

// The codes the alert window's buttons end it with; 0 is Escape and closing.
constexpr int kAlertButtonCodes[] = {11, 10, 12};
constexpr int kAlertAnswers[] = {kJCAlertFirstButton, kJCAlertSecondButton, kJCAlertThirdButton};

// JUCE lays an alert's message out up to 70 % of the display wide and caps the window at that
// width, of which the icon and the margins take 120 pixels.
constexpr float kAlertShareOfDisplay = 0.7f;
constexpr int kAlertIconAndMargins = 120;

JCResponder* sInstalled = nullptr;

// The line broken into lines no wider than the width: at the last blank that lets a line fit (the
// blank goes), or inside a word wider than the width.
juce::StringArray WrappedLine(juce::String rest, const juce::Font& font, float width) {
    const auto fits = [&font, width](const juce::String& text) {
        return font.getStringWidthFloat(text) <= width;
    };
    juce::StringArray lines;
    while (rest.isNotEmpty() && !fits(rest)) {
        // The longest head that fits, at least one character.
        int low = 1;
        int high = rest.length() - 1;
        while (low < high) {
            const int middle = (low + high + 1) / 2;
            if (fits(rest.substring(0, middle))) {
                low = middle;
            } else {
                high = middle - 1;
            }
        }
        const int blank = rest.substring(0, low + 1).lastIndexOfChar(' ');
        if (blank > 0) {
            lines.add(rest.substring(0, blank));
            rest = rest.substring(blank + 1);
        } else {
            lines.add(rest.substring(0, low));
            rest = rest.substring(low);
        }
    }
    // A break at a last blank, or inside a last word, leaves nothing to make a line of.
    if (rest.isNotEmpty() || lines.isEmpty()) lines.add(rest);
    return lines;
}

// The message with each line wider than the width broken into as few lines as fit, as even as
// that number allows. A capped alert's layout is as wide as the window itself, so its longest
// lines would run past the window's right border; and JUCE evens a message's last two lines by
// narrowing the whole layout, so one short last line would have it break the others again.
juce::String FittedAlertMessage(const juce::String& message, const juce::Font& font, float width) {
    juce::StringArray lines;
    lines.addLines(message);
    juce::StringArray fitted;
    for (const juce::String& line : lines) {
        const int count = WrappedLine(line, font, width).size();
        if (count == 1) {
            fitted.add(line);
            continue;
        }
        float low = 0.0f;
        float high = width;
        while (high - low > 1.0f) {
            const float middle = (low + high) / 2.0f;
            if (WrappedLine(line, font, middle).size() <= count) {
                high = middle;
            } else {
                low = middle;
            }
        }
        fitted.addArray(WrappedLine(line, font, high));
    }
    return fitted.joinIntoString("\n");
}

// A desktop chooser reads shell patterns: "*.[pP][nN][gG]" finds every case of ".png".
juce::String CaseBlindPatterns(const juce::StringArray& extensions) {
    if (extensions.isEmpty()) return "*";
    juce::StringArray patterns;
    for (const juce::String& extension : extensions) {
        juce::String pattern = "*.";
        for (const juce::juce_wchar c : extension) {
            const juce::juce_wchar lower = juce::CharacterFunctions::toLowerCase(c);
            const juce::juce_wchar upper = juce::CharacterFunctions::toUpperCase(c);
            if (lower == upper) {
                pattern += juce::String::charToString(c);
            } else {
                pattern << "[" << juce::String::charToString(lower)
                        << juce::String::charToString(upper) << "]";
            }
        }
        patterns.add(pattern);
    }
    return patterns.joinIntoString(";");
}

// The keyboard focus as a modal question finds it, given back once the question has gone: JUCE's
// own modal loop notes the focus only after the question has taken it, and the display hands the
// focus of a window that goes to no window at all, so that the next shortcut needed a click.
class FocusKeeper {
public:
    FocusKeeper()
        : fField(juce::Component::getCurrentlyFocusedComponent()),
          fWindow(juce::TopLevelWindow::getActiveTopLevelWindow()) {}
    ~FocusKeeper() {
        juce::Component* window = fWindow.getComponent();
        if (window == nullptr && fField != nullptr) window = fField->getTopLevelComponent();
        if (window == nullptr || !window->isShowing()) return;
        window->toFront(true);
        if (fField != nullptr && fField->isShowing() && window->isParentOf(fField))
            fField->grabKeyboardFocus();
    }
    FocusKeeper(const FocusKeeper&) = delete;
    FocusKeeper& operator=(const FocusKeeper&) = delete;

private:
    juce::Component::SafePointer<juce::Component> fField;
    juce::Component::SafePointer<juce::Component> fWindow;
};

}  // namespace

JCExtensionFileFilter::JCExtensionFileFilter(const juce::StringArray& extensions)
    : juce::FileFilter(extensions.isEmpty() ? juce::String("*")
                                            : "*." + extensions.joinIntoString(";*.")),
      fExtensions(extensions) {}

bool JCExtensionFileFilter::isFileSuitable(const juce::File& file) const {
    return JCFileHasExtension(file, fExtensions);
}

bool JCExtensionFileFilter::isDirectorySuitable(const juce::File&) const {
    return true;
}

juce::StringArray JCExtensionsFromTypes(const juce::String& types) {
    juce::StringArray parts;
    parts.addTokens(types.trim(), ",;", "");
    parts.trim();
    parts.removeEmptyStrings();
    return parts;
}

juce::String JCWildcardFromTypes(const juce::String& types) {
    const juce::StringArray extensions = JCExtensionsFromTypes(types);
    if (extensions.isEmpty()) return "*.*";
    return "*." + extensions.joinIntoString(";*.");
}

bool JCFileHasExtension(const juce::File& file, const juce::StringArray& extensions) {
    if (extensions.isEmpty()) return true;
    const juce::String extension = file.getFileExtension().fromFirstOccurrenceOf(".", false, false);
    if (extension.isEmpty()) return false;
    for (const juce::String& allowed : extensions) {
        if (extension.equalsIgnoreCase(allowed)) return true;
    }
    return false;
}

JCResponder& JCGetResponder() {
    static JCJuceResponder sJuce;
    return sInstalled != nullptr ? *sInstalled : sJuce;
}

JCResponder* JCSetResponder(JCResponder* responder) {
    JCResponder* const replaced = sInstalled;
    sInstalled = responder;
    return replaced;
}

JCJuceResponder::JCJuceResponder(bool useDesktopChoosers)
    : fUseDesktopChoosers(useDesktopChoosers) {}

int JCJuceResponder::RunDialog(juce::DialogWindow::LaunchOptions& options) {
    const FocusKeeper focus;
    return JCDialogKeys::RunModal(options);
}

std::unique_ptr<juce::AlertWindow> JCJuceResponder::MakeAlertWindow(
    const JCAlertQuestion& question) {
    juce::Component* around = nullptr;
    if (question.near != nullptr) {
        around = const_cast<juce::Component*>(question.near)->getTopLevelComponent();
    }
    auto alert = std::make_unique<juce::AlertWindow>(question.title, juce::String(),
                                                     question.critical
                                                         ? juce::MessageBoxIconType::WarningIcon
                                                         : juce::MessageBoxIconType::InfoIcon,
                                                     around);
    const float textWidth =
        std::floor(kAlertShareOfDisplay * static_cast<float>(alert->getParentWidth())) -
        static_cast<float>(kAlertIconAndMargins);
    alert->setMessage(FittedAlertMessage(question.message,
                                         alert->getLookAndFeel().getAlertWindowMessageFont(),
                                         std::max(1.0f, textWidth)));
    const int count = juce::jmin(question.buttons.size(), 3);
    for (int i = 0; i < count; ++i) {
        alert->addButton(question.buttons[i], kAlertButtonCodes[i],
                         i == 0 ? juce::KeyPress(juce::KeyPress::returnKey) : juce::KeyPress());
    }
    alert->setEscapeKeyCancels(true);
    return alert;
}

int JCJuceResponder::Alert(const JCAlertQuestion& question) {
    const FocusKeeper focus;
    const std::unique_ptr<juce::AlertWindow> alert = MakeAlertWindow(question);
    const int code = alert->runModalLoop();
    const int count = juce::jmin(question.buttons.size(), 3);
    for (int i = 0; i < count; ++i) {
        if (code == kAlertButtonCodes[i]) return kAlertAnswers[i];
    }
    return kJCAlertNoButton;
}

bool JCJuceResponder::Choose(int browserFlags, const JCFileQuestion& question,
                             juce::Array<juce::File>* chosen) {
    const bool folders = (browserFlags & juce::FileBrowserComponent::canSelectDirectories) != 0;
    const bool saving = (browserFlags & juce::FileBrowserComponent::saveMode) != 0;
    juce::Array<juce::File> results;
    const FocusKeeper focus;
    if (fUseDesktopChoosers && juce::FileChooser::isPlatformDialogAvailable()) {
        juce::FileChooser chooser(
            question.title, question.start,
            folders ? juce::String("*") : CaseBlindPatterns(question.extensions), true, false);
        bool ok = false;
        if (folders) {
            ok = chooser.browseForDirectory();
        } else if (saving) {
            ok = chooser.browseForFileToSave(false);
        } else if (question.multiple) {
            ok = chooser.browseForMultipleFilesToOpen();
        } else {
            ok = chooser.browseForFileToOpen();
        }
        if (ok) results = chooser.getResults();
    } else {
        // JUCE's own chooser, built as juce::FileChooser builds it but with a filter that
        // ignores the case of extensions; it leaves the question of replacing to the caller.
        JCExtensionFileFilter filter(folders ? juce::StringArray() : question.extensions);
        juce::FileBrowserComponent browser(browserFlags, question.start, &filter, nullptr);
        juce::FileChooserDialogBox box(question.title, {}, browser, false,
                                       browser.findColour(juce::AlertWindow::backgroundColourId),
                                       nullptr);
        const JCDialogKeys keys(box, JCDialogKeys::Kind::kChooser);
        if (box.show()) {
            for (int i = 0; i < browser.getNumSelectedFiles(); ++i) {
                results.add(browser.getSelectedFile(i));
            }
        }
    }
    results.removeIf([](const juce::File& file) { return file == juce::File(); });
    if (results.isEmpty()) return false;
    *chosen = results;
    return true;
}

bool JCJuceResponder::SaveFile(const JCFileQuestion& question, juce::File* chosen) {
    juce::Array<juce::File> results;
    if (!Choose(juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles,
                question, &results)) {
        return false;
    }
    *chosen = results.getFirst();
    return true;
}

bool JCJuceResponder::OpenFiles(const JCFileQuestion& question, juce::Array<juce::File>* chosen) {
    int flags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;
    if (question.multiple) flags |= juce::FileBrowserComponent::canSelectMultipleItems;
    return Choose(flags, question, chosen);
}

bool JCJuceResponder::SaveFolder(const JCFileQuestion& question, juce::File* chosen) {
    juce::Array<juce::File> results;
    if (!Choose(
            juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectDirectories,
            question, &results)) {
        return false;
    }
    *chosen = results.getFirst();
    return true;
}

bool JCJuceResponder::ChooseFolder(const JCFileQuestion& question, juce::File* chosen) {
    juce::Array<juce::File> results;
    if (!Choose(
            juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories,
            question, &results)) {
        return false;
    }
    *chosen = results.getFirst();
    return true;
}

int JCJuceResponder::ShowPopupMenu(juce::PopupMenu& menu, const juce::PopupMenu::Options& options) {
    return menu.showMenu(options);
}

void JCJuceResponder::Beep() {
    juce::LookAndFeel::getDefaultLookAndFeel().playAlertSound();
}
