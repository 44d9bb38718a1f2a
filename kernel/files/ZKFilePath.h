#pragma once

#include <string>
#include <string_view>

#include "kernel/text/ZKString.h"
#include "kernel/text/ZKStringArray.h"

// The path type of the whole system: POSIX-style text in Mac Roman with "/" as separator. Whether
// a path names a folder or a file is told by its syntax alone: a folder path ends with "/".
// Every way of giving a path text (constructors, assignments, the setters that rebuild it) turns
// backslashes into "/". Comparison is byte-wise and case-sensitive.
//
// Parts of a path: the folder part (Path) is the text up to and including the last "/"; the file
// name is the text after it (empty for a folder path); the extension is the text after the last
// "." of the file name and the short file name the text before it; the components are the folder
// part split at "/" without the leading empty piece of an absolute path (‘/a/b/c.txt’ has ‘a’ and
// ‘b’). Operations that can refuse report false and leave the path unchanged.
class ZKFile;
class ZKValue;

class ZKFilePath {
public:
    static constexpr const char* kStrSeparator = "/";
    static constexpr const char* kStrDot = ".";
    static constexpr const char* kStrDotDot = "..";

    ZKFilePath() = default;
    ZKFilePath(const ZKFilePath&) = default;
    ZKFilePath(ZKFilePath&&) noexcept = default;
    ZKFilePath(const ZKString& text) { Assign(text); }
    // Null gives the empty path.
    ZKFilePath(const char* text) { Assign(text); }
    ZKFilePath(const std::string& text) { Assign(text); }
    ~ZKFilePath() = default;

    ZKFilePath& operator=(const ZKFilePath&) = default;
    ZKFilePath& operator=(ZKFilePath&&) noexcept = default;
    ZKFilePath& operator=(const ZKString& text) { return Assign(text); }
    ZKFilePath& operator=(const char* text) { return Assign(text); }
    ZKFilePath& operator=(const std::string& text) { return Assign(text); }
    ZKFilePath& Assign(ZKStringPiece text);

    friend bool operator==(const ZKFilePath& a, const ZKFilePath& b) { return a.fText == b.fText; }
    // Byte equality of the texts.
    bool IsEqual(const ZKFilePath& other) const { return fText == other.fText; }
    static bool IsCaseSensitive() { return true; }

    bool IsEmpty() const { return fText.IsEmpty(); }
    unsigned int Length() const { return fText.Length(); }
    const ZKString& String() const { return fText; }
    const char* c_str() const { return fText.c_str(); }
    std::string_view view() const { return fText.view(); }
    void Clear() { fText.Clear(); }
    // Empties the path and releases its storage.
    void Free() { fText.Free(); }

    // File form: the string file form of the text with every "/" stored as the byte 0x01.
    int ReadFromFile(const ZKFile& file);
    int WriteToFile(ZKFile& file) const;
    static int SkipFromFile(const ZKFile& file);

    // Value form: the path's text as a 'strg' value. Reading takes a 'strg' value's text as the
    // new path (backslashes turned into "/"); any other value clears the path and gives false.
    // The flag has no effect.
    void WriteToValue(ZKValue* value) const;
    bool ReadFromValue(const ZKValue& value, bool convert);

    // There are no volumes: always empty and false.
    ZKString Volume() const { return ZKString(); }
    bool HasVolume() const { return false; }

    // Directory syntax: the text ends with "/". File syntax: it does not (the empty path too).
    bool HasFileSyntax() const { return !HasDirectorySyntax(); }
    bool HasDirectorySyntax() const;
    // Removes every trailing "/"; true when one was removed.
    bool ForceFileSyntax();
    // Appends "/" to a non-empty path that lacks it; true when it did.
    bool ForceDirectorySyntax();
    // Absolute: starts with "/". Relative: not empty and not absolute.
    bool IsAbsolute() const;
    bool IsRelative() const { return !IsEmpty() && !IsAbsolute(); }

    // The folder part, empty when the text has no "/".
    ZKString Path() const;
    // The folder text, a "/" when it lacks one, then the current file name. An empty folder
    // leaves the bare file name.
    void SetPath(ZKStringPiece folder);

    ZKString FileName() const;
    // Folder part + name.
    void SetFileName(ZKStringPiece name);
    // Keeps the folder part.
    void RemoveFileName();

    ZKString ShortFileName() const;
    // Folder part + name, then "." and the current extension when there is one.
    void SetShortFileName(ZKStringPiece name);

    ZKString Extension() const;
    bool HasExtension() const { return !Extension().IsEmpty(); }
    // Equality with the extension, ignoring the case of ASCII letters; the array form is true when
    // any item matches.
    bool HasExtension(ZKStringPiece extension) const;
    bool HasExtension(const ZKStringArray& extensions) const;
    // Folder part + short name, then "." and the extension unless it is empty (an empty
    // extension removes the current one).
    void SetExtension(ZKStringPiece extension);
    // Appends "." and the extension when it is not empty.
    void AddExtension(ZKStringPiece extension);
    // Folder part + short name.
    void RemoveExtension();

    // The components, without resolving "." or "..".
    ZKStringArray GetPathComponents() const;
    // The name between the last two "/"; empty when the text has fewer than two.
    ZKString LastComponent() const;
    // Folder part + name + "/" + file name; nothing for an empty name.
    void AppendComponent(ZKStringPiece name);
    // Removes the last component and its "/", keeping the file name; nothing when the text has
    // fewer than two "/".
    void RemoveLastComponent();
    // Rebuilds the text: "/" unless relative, each component followed by "/", then the current
    // file name; a relative rebuild that comes out empty is "./".
    void SetPathComponents(const ZKStringArray& components, bool relative);

    // Resolves ".", ".." and empty components in place. The empty path stays empty (true); a ".."
    // that would climb above the first component fails (false, unchanged).
    bool SimplifyPath();
    // A relative path becomes the absolute base's components followed by its own, resolved;
    // false (unchanged) when this path is empty or absolute, the base is not absolute, or the
    // resolution fails. The base's file name is not a component: a folder base must end in "/".
    bool MakeAbsolute(const ZKFilePath& base);
    // Both absolute: the path relative to the base, with one ".." per base component left after
    // the common leading ones (a folder equal to the base gives "./"). False otherwise.
    bool MakeRelative(const ZKFilePath& base);

    // SetPath with the application's folder; returns the path itself.
    ZKFilePath& WithApplicationPath();
    // MakeAbsolute against the application's folder.
    bool MakeAbsoluteWithApplicationPath();

    // The file name without copying; valid while the path is unchanged.
    std::string_view FileNameView() const;

private:
    void SetText(std::string text);

    ZKString fText;
};

// The shared empty path, returned by reference where a lookup finds nothing.
extern const ZKFilePath kZKNullFilePath;
