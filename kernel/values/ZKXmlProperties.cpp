/*
 * Reads named texts from an XML document, keeps them in memory in their order and prints them
 * back. LoadFromFile checks the file's size and hands its content to LoadFromText, which parses
 * it, checks the structure and stores the values through Set; SaveToFile writes what PrintToText
 * returns. The values stand in a vector, and an index maps each name to its position there, so
 * whatever adds, removes or moves a value must keep the two in step.
 */
#include "kernel/values/ZKXmlProperties.h"

#include <tinyxml.h>

#include "kernel/files/ZKFile.h"
#include "kernel/system/ZKLog.h"
#include "kernel/system/ZKStatus.h"
#include "kernel/text/ZKStringEncoding.h"
#include "kernel/values/ZKXmlCheckedParse.h"

namespace {

// Reading and printing share these names, so a printed document has the form that loading expects.
constexpr const char* kStr_VALUE = "VALUE";
constexpr const char* kStr_name = "name";
constexpr const char* kStr_val = "val";
// The root and its values: nothing nests deeper.
constexpr unsigned int kMaxPropertiesDepth = 2;

// Whether a text read from the document is whole UTF-8 without a 0 byte: character references
// can give any byte, and a text cut at a 0 byte would name something else.
bool LowIsWholeUTF8(std::string_view text) {
    return text.find('\0') == std::string_view::npos && ZKIsUTF8(text);
}

int LowBadStructure(int line, const char* what, std::string* reason) {
    *reason = std::string(what) + " at line " + std::to_string(line);
    return kZKErrXmlBadStructure;
}

// The attribute's whole value (a 0 byte included), or null.
const std::string* LowAttribute(const TiXmlElement* element, const char* name) {
    for (const TiXmlAttribute* attribute = element->FirstAttribute(); attribute != nullptr;
         attribute = attribute->Next()) {
        // The pointer leads into the parsed document and is good only while that lives, so the
        // loader copies the string.
        if (attribute->NameTStr() == name) return &attribute->ValueStr();
    }
    return nullptr;
}

}  // namespace

int ZKXmlProperties::LoadFromText(std::string_view text, const char* rootName,
                                  std::string* reason) {
    Clear();
    reason->clear();
    TiXmlDocument document;
    int line = 0;
    const ZKXmlRefusal refusal = ZKXmlParseChecked(text, kMaxPropertiesDepth, &document, &line);
    if (refusal != ZKXmlRefusal::kNone) {
        *reason = std::string(ZKXmlRefusalText(refusal)) + " at line " + std::to_string(line);
        // Only a failed parse has a description from the parser; the other refusals come from the
        // checks made before it runs.
        if (refusal == ZKXmlRefusal::kNotXml) *reason += std::string(": ") + document.ErrorDesc();
        return kZKErrXmlCantRead;
    }
    const TiXmlElement* root = document.RootElement();
    if (root == nullptr) return LowBadStructure(0, "no root element", reason);
    if (root->ValueStr() != rootName) {
        return LowBadStructure(root->Row(), "another root element", reason);
    }
    // Collected apart first: a refusal at a later element then leaves the object empty, not half
    // filled.
    std::vector<std::pair<std::string, std::string>> values;
    for (const TiXmlNode* node = root->FirstChild(); node != nullptr; node = node->NextSibling()) {
        // Comments between the values are allowed, but they are not kept and so are gone after the
        // next save.
        if (node->ToComment() != nullptr) continue;
        const TiXmlElement* element = node->ToElement();
        if (element == nullptr || element->ValueStr() != kStr_VALUE) {
            return LowBadStructure(node->Row(), "not a value", reason);
        }
        const std::string* name = LowAttribute(element, kStr_name);
        const std::string* value = LowAttribute(element, kStr_val);
        if (name == nullptr || value == nullptr) {
            return LowBadStructure(element->Row(), "a value without name or text", reason);
        }
        if (!LowIsWholeUTF8(*name) || !LowIsWholeUTF8(*value)) {
            return LowBadStructure(element->Row(), "a value not UTF-8", reason);
        }
        values.emplace_back(*name, *value);
    }
    // Set settles duplicates: the last text wins in the first one's place, so a=1, b=2, a=3 loads
    // as a=3, b=2.
    for (auto& [name, value] : values) Set(name, value);
    return kZKNoErr;
}

int ZKXmlProperties::LoadFromFile(const ZKFilePath& path, const char* rootName,
                                  unsigned long long maxBytes, std::string* reason) {
    Clear();
    reason->clear();
    ZKFile file(path, 0);
    if (const int err = file.OpenRegularForRead()) {
        *reason = "not a file that can be opened";
        return err;
    }
    unsigned long long size = 0;
    if (const int err = file.GetFileInfo(&size, nullptr, nullptr)) {
        file.Close();
        *reason = "not readable";
        return err;
    }
    // The limit is inclusive: a file of exactly maxBytes is read.
    if (size > maxBytes) {
        file.Close();
        *reason = "larger than " + std::to_string(maxBytes) + " bytes";
        return kZKErrXmlCantRead;
    }
    ZKString text;
    const int read = ZKFileLoadContentToString(file, &text);
    // Closed before the status is judged, so that a failed read leaves no open file either.
    file.Close();
    if (read != kZKNoErr) {
        *reason = "not readable";
        return read;
    }
    return LoadFromText(text.view(), rootName, reason);
}

std::string ZKXmlProperties::PrintToText(const char* rootName) const {
    TiXmlDocument document;
    // LinkEndChild takes ownership of the node, so the document deletes everything allocated with
    // new here.
    document.LinkEndChild(new TiXmlDeclaration("1.0", "UTF-8", ""));
    TiXmlNode* root = document.LinkEndChild(new TiXmlElement(rootName));
    for (const auto& [name, value] : fValues) {
        auto* element = new TiXmlElement(kStr_VALUE);
        element->SetAttribute(kStr_name, name);
        element->SetAttribute(kStr_val, value);
        root->LinkEndChild(element);
    }
    TiXmlPrinter printer;
    printer.SetIndent("    ");
    printer.SetLineBreak("\n");
    // The printer escapes markup and control characters in the attributes, so a line break in a
    // text comes out as "&#x0A;" and survives reloading.
    document.Accept(&printer);
    return printer.Str();
}

int ZKXmlProperties::SaveToFile(const ZKFilePath& path, const char* rootName) const {
    const std::string text = PrintToText(rootName);
    ZKFile file(path, 0);
    if (const int err = file.CreateForReplace()) return err;
    const int written = file.Write(text.data(), text.size());
    // Closed even after a failed write, and its own status counts too: a write error may only show
    // at closing.
    const int closed = file.Close();
    if (written != kZKNoErr || closed != kZKNoErr) {
        return ZKLogError(kZKErrXmlCantWrite, "Can't write the Xml-file \"%s\"", path.c_str());
    }
    return kZKNoErr;
}

const std::string* ZKXmlProperties::Find(std::string_view name) const {
    // The transparent hash and comparison let the view be looked up without building a
    // std::string.
    const auto found = fIndex.find(name);
    // The pointer leads into fValues, so adding or removing values may invalidate it.
    return found != fIndex.end() ? &fValues[found->second].second : nullptr;
}

void ZKXmlProperties::Set(std::string_view name, std::string_view text) {
    const auto found = fIndex.find(name);
    if (found != fIndex.end()) {
        fValues[found->second].second = text;
        return;
    }
    // The size before the append is the position the new value gets, so the index entry must come
    // first.
    fIndex.emplace(name, fValues.size());
    fValues.emplace_back(name, text);
}

size_t ZKXmlProperties::EraseIf(const std::function<bool(const std::string& name)>& test) {
    const size_t before = fValues.size();
    std::erase_if(fValues, [&test](const auto& value) { return test(value.first); });
    // Removal shifts the later values: without a in a, b, c, b moves from 1 to 0. The index is
    // therefore rebuilt, unless nothing went.
    if (fValues.size() != before) {
        fIndex.clear();
        for (size_t i = 0; i < fValues.size(); ++i) fIndex.emplace(fValues[i].first, i);
    }
    return before - fValues.size();
}

void ZKXmlProperties::Clear() {
    fValues.clear();
    fIndex.clear();
}
