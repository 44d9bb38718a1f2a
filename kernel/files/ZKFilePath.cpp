/*
 * Holds a path as one string and edits it by cutting and joining at "/" and ".". Text from outside
 * enters through SetText, which turns backslashes into "/", so the other methods search for "/"
 * alone; those that only cut the current text store the result directly. SimplifyPath,
 * MakeAbsolute and MakeRelative split folder parts into components, resolve them in separate
 * arrays through LowResolve and rebuild the text with SetPathComponents, which keeps the current
 * file name.
 */
#include "kernel/files/ZKFilePath.h"

#include <algorithm>
#include <utility>

#include "kernel/files/ZKFileUtils.h"
#include "kernel/values/ZKValue.h"

// The extern declaration in the header gives this constant external linkage; a const at namespace
// scope would otherwise be private to this file.
const ZKFilePath kZKNullFilePath;

namespace {

constexpr size_t kNone = std::string_view::npos;

void LowUseSlashes(std::string* text) {
    std::replace(text->begin(), text->end(), '\\', '/');
}

// Position after the last "/", or 0.
size_t LowFileNameStart(std::string_view text) {
    const size_t slash = text.rfind('/');
    return slash == kNone ? 0 : slash + 1;
}

// The positions of the last two "/"; false when the text has fewer than two.
bool LowLastTwoSlashes(std::string_view text, size_t* before, size_t* last) {
    *last = text.rfind('/');
    // A last "/" at position 0 has nothing before it, and last - 1 would wrap round to npos and
    // make the next search find the same "/" again.
    if (*last == kNone || *last == 0) return false;
    *before = text.rfind('/', *last - 1);
    return *before != kNone;
}

// Resolves components from the first: empty ones and "." go, ".." removes itself and the one
// before. A ".." with nothing before it fails; with keepFailure the result then ends with that
// ".." and the unresolved rest.
bool LowResolve(const ZKStringArray& components, ZKStringArray* out, bool keepFailure) {
    // The output is emptied before the input is read, so the two must be different arrays.
    out->clear();
    for (size_t i = 0; i < components.size(); ++i) {
        const ZKString& c = components[i];
        if (c.IsEmpty() || c == ZKFilePath::kStrDot) continue;
        if (c == ZKFilePath::kStrDotDot) {
            if (out->empty()) {
                // With a, "..", "..", b the first ".." removes a and the second finds nothing, so
                // the result is "..", b.
                if (keepFailure) out->insert(out->end(), components.begin() + i, components.end());
                return false;
            }
            out->pop_back();
            continue;
        }
        out->push_back(c);
    }
    return true;
}

}  // namespace

ZKFilePath& ZKFilePath::Assign(ZKStringPiece text) {
    SetText(std::string(text.view()));
    return *this;
}

void ZKFilePath::SetText(std::string text) {
    LowUseSlashes(&text);
    fText = ZKString(std::move(text));
}

// In files a path's "/" is stored as the byte 0x01.
int ZKFilePath::WriteToFile(ZKFile& file) const {
    // The replacement works on a copy, which leaves the path itself untouched.
    ZKString stored(String());
    stored.ReplaceAll("/", "\x01");
    return stored.WriteToFile(file);
}

int ZKFilePath::ReadFromFile(const ZKFile& file) {
    ZKString stored;
    const int err = stored.ReadFromFile(file);
    stored.ReplaceAll("\x01", "/");
    // Runs after a failed read too: the path then takes whatever the string holds, and only the
    // returned status tells the caller.
    Assign(stored);
    return err;
}

int ZKFilePath::SkipFromFile(const ZKFile& file) {
    // Swapping "/" for 0x01 changes no length, so a stored path is skipped like any other string.
    return ZKString::SkipFromFile(file);
}

void ZKFilePath::WriteToValue(ZKValue* value) const {
    value->SetasZKString(fText);
}

bool ZKFilePath::ReadFromValue(const ZKValue& value, bool) {
    const ZKString* text = value.GetasZKString();
    if (text == nullptr) {
        Clear();
        return false;
    }
    Assign(*text);
    return true;
}

bool ZKFilePath::HasDirectorySyntax() const {
    // The test for empty comes first because back() on an empty view is undefined.
    return !IsEmpty() && view().back() == '/';
}

bool ZKFilePath::ForceFileSyntax() {
    const std::string_view text = view();
    size_t end = text.size();
    while (end > 0 && text[end - 1] == '/') --end;
    if (end == text.size()) return false;
    // The view points into fText, so the kept part is copied out before fText is replaced. The
    // path "/" becomes empty here.
    fText = ZKString(std::string(text.substr(0, end)));
    return true;
}

bool ZKFilePath::ForceDirectorySyntax() {
    if (IsEmpty() || HasDirectorySyntax()) return false;
    fText.Append(kStrSeparator);
    return true;
}

bool ZKFilePath::IsAbsolute() const {
    return !IsEmpty() && view().front() == '/';
}

std::string_view ZKFilePath::FileNameView() const {
    const std::string_view text = view();
    return text.substr(LowFileNameStart(text));
}

ZKString ZKFilePath::Path() const {
    const std::string_view text = view();
    return ZKString(std::string(text.substr(0, LowFileNameStart(text))));
}

void ZKFilePath::SetPath(ZKStringPiece folder) {
    std::string text(folder.view());
    // A trailing backslash counts as a separator as well, since SetText will turn it into "/";
    // otherwise the folder would end in "//".
    if (!text.empty() && text.back() != '/' && text.back() != '\\') text += '/';
    text += FileNameView();
    SetText(std::move(text));
}

ZKString ZKFilePath::FileName() const {
    return ZKString(std::string(FileNameView()));
}

void ZKFilePath::SetFileName(ZKStringPiece name) {
    // A name that itself contains "/" lengthens the folder part.
    SetText(std::string(Path().view()) + std::string(name.view()));
}

void ZKFilePath::RemoveFileName() {
    fText = Path();
}

ZKString ZKFilePath::ShortFileName() const {
    const std::string_view name = FileNameView();
    // Without a dot rfind gives npos and substr returns the whole name. "a.tar.gz" gives "a.tar",
    // and ".profile" gives an empty short name.
    return ZKString(std::string(name.substr(0, name.rfind('.'))));
}

void ZKFilePath::SetShortFileName(ZKStringPiece name) {
    const ZKString extension = Extension();
    std::string text = std::string(Path().view()) + std::string(name.view());
    // A name ending in a bare dot has an empty extension, so that dot is dropped.
    if (!extension.IsEmpty()) {
        text += '.';
        text += extension.view();
    }
    SetText(std::move(text));
}

ZKString ZKFilePath::Extension() const {
    const std::string_view name = FileNameView();
    const size_t dot = name.rfind('.');
    return dot == kNone ? ZKString() : ZKString(std::string(name.substr(dot + 1)));
}

bool ZKFilePath::HasExtension(ZKStringPiece extension) const {
    // The extension is compared without its dot: "TXT" matches "a.txt", ".txt" does not.
    return Extension().IsEqual(ZKString(std::string(extension.view())), false);
}

bool ZKFilePath::HasExtension(const ZKStringArray& extensions) const {
    const ZKString own = Extension();
    return std::any_of(extensions.begin(), extensions.end(),
                       [&own](const ZKString& e) { return own.IsEqual(e, false); });
}

void ZKFilePath::SetExtension(ZKStringPiece extension) {
    std::string text = Path().str() + ShortFileName().str();
    if (!extension.empty()) {
        text += '.';
        text += extension.view();
    }
    SetText(std::move(text));
}

void ZKFilePath::AddExtension(ZKStringPiece extension) {
    if (extension.empty()) return;
    // Nothing is replaced: "b.txt" with "bak" becomes "b.txt.bak".
    SetText(fText.str() + "." + std::string(extension.view()));
}

void ZKFilePath::RemoveExtension() {
    SetText(Path().str() + ShortFileName().str());
}

ZKStringArray ZKFilePath::GetPathComponents() const {
    ZKStringArray components;
    std::string_view folder = view().substr(0, LowFileNameStart(view()));
    // An absolute path's folder part holds at least its leading "/", so there is a character to
    // remove.
    if (IsAbsolute()) folder.remove_prefix(1);
    // Every component is followed by its "/", so the folder text ends where the last one does.
    while (!folder.empty()) {
        // Always found, because the remaining folder text ends with "/". "/a//b/c.txt" yields a,
        // an empty component and b.
        const size_t slash = folder.find('/');
        components.push_back(ZKString(std::string(folder.substr(0, slash))));
        folder.remove_prefix(slash + 1);
    }
    return components;
}

ZKString ZKFilePath::LastComponent() const {
    size_t before, last;
    if (!LowLastTwoSlashes(view(), &before, &last)) return ZKString();
    // In "/a/b/c.txt" the slashes are at 2 and 4, so one character from position 3 is taken: b.
    return ZKString(std::string(view().substr(before + 1, last - before - 1)));
}

void ZKFilePath::AppendComponent(ZKStringPiece name) {
    if (name.empty()) return;
    SetText(Path().str() + std::string(name.view()) + "/" + std::string(FileNameView()));
}

void ZKFilePath::RemoveLastComponent() {
    size_t before, last;
    if (!LowLastTwoSlashes(view(), &before, &last)) return;
    fText =
        ZKString(std::string(view().substr(0, before + 1)) + std::string(view().substr(last + 1)));
}

void ZKFilePath::SetPathComponents(const ZKStringArray& components, bool relative) {
    std::string text = relative ? "" : "/";
    for (const ZKString& c : components) text += c.str() + "/";
    text += FileNameView();
    // Without this, a path such as "a/../" would simplify to the empty path and lose its directory
    // syntax.
    if (relative && text.empty()) text = "./";
    SetText(std::move(text));
}

bool ZKFilePath::SimplifyPath() {
    if (IsEmpty()) return true;
    ZKStringArray resolved;
    // Only the folder part is resolved: in "/a/.." the ".." is the file name and stays. Resolving
    // into a separate array leaves the path unchanged on failure.
    if (!LowResolve(GetPathComponents(), &resolved, false)) return false;
    SetPathComponents(resolved, !IsAbsolute());
    return true;
}

bool ZKFilePath::MakeAbsolute(const ZKFilePath& base) {
    if (IsEmpty() || IsAbsolute() || !base.IsAbsolute()) return false;
    ZKStringArray all = base.GetPathComponents();
    const ZKStringArray own = GetPathComponents();
    // Joining before resolving lets a leading ".." climb into the base: "../b.txt" against "/x/y/"
    // gives "/x/b.txt".
    all.insert(all.end(), own.begin(), own.end());
    ZKStringArray resolved;
    if (!LowResolve(all, &resolved, false)) return false;
    SetPathComponents(resolved, false);
    return true;
}

bool ZKFilePath::MakeRelative(const ZKFilePath& base) {
    if (!IsAbsolute() || !base.IsAbsolute()) return false;
    ZKStringArray own, baseOwn;
    // The results are ignored on purpose: with keepFailure set, a ".." that cannot be resolved
    // stays as an ordinary component to compare.
    LowResolve(GetPathComponents(), &own, true);
    LowResolve(base.GetPathComponents(), &baseOwn, true);
    size_t common = 0;
    while (common < own.size() && common < baseOwn.size() && own[common] == baseOwn[common]) {
        ++common;
    }
    // For "/a/b/c.txt" against "/a/d/e/" one component is common and two base components remain,
    // giving "../../b/c.txt".
    ZKStringArray relative(baseOwn.size() - common, ZKString(kStrDotDot));
    relative.insert(relative.end(), own.begin() + static_cast<std::ptrdiff_t>(common), own.end());
    SetPathComponents(relative, true);
    return true;
}

ZKFilePath& ZKFilePath::WithApplicationPath() {
    // Replaces the whole folder part, so "sub/x.txt" loses "sub"; MakeAbsoluteWithApplicationPath
    // keeps it below the application's folder.
    SetPath(ZKFileUtils::GetApplicationDirPath(nullptr).String());
    return *this;
}

bool ZKFilePath::MakeAbsoluteWithApplicationPath() {
    return MakeAbsolute(ZKFileUtils::GetApplicationDirPath(nullptr));
}
