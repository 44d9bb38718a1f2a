// The XML property-list form of dictionaries. TinyXML parses and prints in memory: the file's bytes
// are read through ZKFile and parsed as text, and the printed document is written through ZKFile.
#include <tinyxml.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>

#include "kernel/files/ZKFile.h"
#include "kernel/memory/ZKMemoryBlock.h"
#include "kernel/system/ZKLog.h"
#include "kernel/system/ZKStatus.h"
#include "kernel/text/ZKStringEncoding.h"
#include "kernel/text/ZKStringForms.h"
#include "kernel/values/ZKBase64.h"
#include "kernel/values/ZKDictionary.h"
#include "kernel/values/ZKValueArray.h"
#include "kernel/values/ZKXmlCheckedParse.h"

namespace {

constexpr const char* kStr_plist = "plist";
constexpr const char* kStr_version = "version";
constexpr const char* kPListVersion = "1.0";
constexpr const char* kStr_dict = "dict";
constexpr const char* kStr_key = "key";
constexpr const char* kStr_array = "array";
constexpr const char* kStr_string = "string";
constexpr const char* kStr_integer = "integer";
constexpr const char* kStr_real = "real";
constexpr const char* kStr_true = "true";
constexpr const char* kStr_false = "false";
constexpr const char* kStr_data = "data";

// How deep the parser may nest elements: the root, the dictionary and kZKValueMaxDepth levels of
// containers around a value, and one level more, so that the first container too many is refused
// by the reader, which tells containers from other elements, at its own line.
constexpr unsigned int kMaxElementDepth = kZKValueMaxDepth + 3;

// ---- Reading ----

// The reading of one document: where it failed.
struct XmlReader {
    // Stays 0 unless a failure sets it, so the loaders can copy it to errorLine after a success as
    // well.
    int line = 0;

    // Records the line without logging; it serves the codes of SetValue, which come without a log
    // line.
    int Fail(int code, int atLine) {
        line = atLine;
        return code;
    }
    // Records the line and logs it, so the callers only pass the code on.
    int BadStructure(int atLine) {
        line = atLine;
        return ZKLogError(kZKErrXmlBadStructure, "Bad structure in Xml-file at line %d", atLine);
    }

    // The three readers call each other down the element tree. For the two container readers depth
    // includes the container being read; for ReadValue it counts only what lies around the value,
    // so ReadValue adds 1 when it enters an array or a dictionary.
    int ReadDictionary(const TiXmlElement* element, ZKDictionary* dictionary, unsigned int depth);
    int ReadArray(const TiXmlElement* element, ZKValueArray* array, unsigned int depth);
    int ReadValue(const TiXmlElement* element, ZKValue* value, unsigned int depth);
};

// The element's text: its first child's, or the empty text.
const char* LowElementText(const TiXmlElement* element) {
    // GetText gives null when there is no first child or it is not text; turning that into the
    // empty text lets the readers use the result without a null check.
    const char* text = element->GetText();
    return text != nullptr ? text : "";
}

// Whether the element's first child node is an element (otherwise the container is empty).
bool LowHasContent(const TiXmlElement* element) {
    const TiXmlNode* first = element->FirstChild();
    return first != nullptr && first->ToElement() != nullptr;
}

// The number of "." in a key, so many dictionaries more than the one that holds the key.
unsigned int LowKeyPathDots(std::string_view key) {
    // "Player.MinSelDuration" gives 1, a key without "." gives 0.
    return static_cast<unsigned int>(std::count(key.begin(), key.end(), '.'));
}

// Keys and values are siblings under the element, so the loop takes them in pairs. A failure part
// way leaves the pairs already stored in dictionary; the public loaders clear them.
int XmlReader::ReadDictionary(const TiXmlElement* element, ZKDictionary* dictionary,
                              unsigned int depth) {
    dictionary->Clear();
    // Besides ending the recursion, this keeps the unsigned subtraction from the limit further
    // down from wrapping below zero.
    if (depth > kZKValueMaxDepth) return BadStructure(element->Row());
    if (!LowHasContent(element)) return kZKNoErr;
    for (const TiXmlElement* key = element->FirstChildElement(); key != nullptr;) {
        const char* keyText = LowElementText(key);
        // An empty key is refused here, at its own line and with a log message, before it could
        // reach SetValue.
        if (key->ValueStr() != kStr_key || *keyText == '\0') return BadStructure(key->Row());
        // Each further part of a key path is one more dictionary around the value, made when
        // it is stored: it counts toward the nesting limit as an element would, so that nothing
        // copying, comparing, writing or freeing the result recurses deeper than the limit.
        const unsigned int inner = LowKeyPathDots(keyText);
        // In the root dictionary (depth 1) the key "a.b.c" has two dots, so its value lies in
        // three containers and the limit must be at least 3.
        if (inner > kZKValueMaxDepth - depth) return BadStructure(key->Row());
        const TiXmlElement* valueElement = key->NextSiblingElement();
        // A last key with no element after it has no value; the line given is that of the key.
        if (valueElement == nullptr) return BadStructure(key->Row());
        ZKValue value;
        // The line is already recorded where the failure arose, so the code goes up unchanged and
        // keeps the innermost line.
        if (const int err = ReadValue(valueElement, &value, depth + inner)) return err;
        // SetValue splits the path and creates the dictionaries along it. A key seen twice keeps
        // the later value. When "a" holds an integer, a following "a.b" fails with −874 at the
        // line of the second key.
        if (const int err = dictionary->SetValue(ZKString(keyText), std::move(value))) {
            return Fail(err, key->Row());
        }
        // The next key follows the value, not the current key; stepping from the key would take
        // the value for a key.
        key = valueElement->NextSiblingElement();
    }
    return kZKNoErr;
}

// Each child element is one item, in document order and without keys. The depth goes on to
// ReadValue unchanged because the caller has already counted this array.
int XmlReader::ReadArray(const TiXmlElement* element, ZKValueArray* array, unsigned int depth) {
    array->clear();
    if (depth > kZKValueMaxDepth) return BadStructure(element->Row());
    if (!LowHasContent(element)) return kZKNoErr;
    for (const TiXmlElement* child = element->FirstChildElement(); child != nullptr;
         child = child->NextSiblingElement()) {
        ZKValue value;
        if (const int err = ReadValue(child, &value, depth)) return err;
        array->push_back(std::move(value));
    }
    return kZKNoErr;
}

// depth: the number of containers around the value.
int XmlReader::ReadValue(const TiXmlElement* element, ZKValue* value, unsigned int depth) {
    const std::string& name = element->ValueStr();
    const char* text = LowElementText(element);
    // The element's name alone carries the boolean; text inside it is not looked at.
    if (name == kStr_false || name == kStr_true) {
        value->SetasBool(name == kStr_true);
    } else if (name == kStr_integer) {
        long long integer;
        // A number that does not read fails the whole load; the default 0 is never stored in its
        // place.
        if (!strGetasSInt64(text, &integer, 0)) return BadStructure(element->Row());
        value->SetasInteger(integer);
    } else if (name == kStr_real) {
        double real;
        if (!strGetasFloat64(text, &real, 0.0)) return BadStructure(element->Row());
        value->SetasFloat(real);
    } else if (name == kStr_string) {
        // Texts are UTF-8 in the document and MacRoman in memory; LowWriteValueElement converts
        // the other way, and the two must stay a matching pair.
        value->SetasZKString(
            ZKStringCopyWithEncoding(text, kZKStringEncodingUTF8, kZKStringEncodingMacRoman));
    } else if (name == kStr_array) {
        // The array is filled in a local and moved into value only when complete, so a failure
        // deep inside leaves value as it was. Dictionaries are handled alike.
        ZKValueArray array;
        if (const int err = ReadArray(element, &array, depth + 1)) return err;
        value->SetasZKValueArray(std::move(array));
    } else if (name == kStr_dict) {
        ZKDictionary dictionary;
        if (const int err = ReadDictionary(element, &dictionary, depth + 1)) return err;
        value->SetasZKDictionary(std::move(dictionary));
    } else if (name == kStr_data) {
        value->SetasBinary(ZKDecodeBinaryFromBase64(text));
    } else if (name == kStr_key) {
        // A key where a value belongs, as with two keys in a row, is a misplaced known element and
        // so gets the structure code instead of the unknown type one.
        return BadStructure(element->Row());
    } else {
        line = element->Row();
        return ZKLogError(kZKErrXmlUnknownElement, "Unknown type <%s> in Xml-file at line %d",
                          name.c_str(), line);
    }
    return kZKNoErr;
}

// Byte order of unsigned bytes, a prefix first.
bool LowVersionIsAccepted(const char* version) {
    // The comparison is of text, not numbers: "0.9", "1" and "1.0" pass, while "1.1", "10.0" and
    // even "1.00" are refused, the last because it is longer than its equal beginning.
    return std::string_view(version).compare(kPListVersion) <= 0;
}

// Reads the document in raw into dictionary; fileName names the file in messages.
int LowLoadXmlText(std::string_view raw, const char* fileName, bool plist, ZKDictionary* dictionary,
                   XmlReader* reader) {
    // Owns the whole element tree; the element pointers below are good only until this function
    // returns.
    TiXmlDocument document;
    int line = 0;
    const ZKXmlRefusal refusal = ZKXmlParseChecked(raw, kMaxElementDepth, &document, &line);
    // Nesting too deep is a fault of structure, although the parser finds it; the other refusals
    // mean that the text could not be parsed.
    if (refusal == ZKXmlRefusal::kTooDeep) return reader->BadStructure(line);
    if (refusal != ZKXmlRefusal::kNone) {
        reader->line = line;
        return ZKLogError(kZKErrXmlCantRead, "Can't read the Xml-file \"%s\" (error at line %d)",
                          fileName, reader->line);
    }
    // Steps over a declaration or comments in front of the root.
    const TiXmlElement* element = document.FirstChildElement();
    if (plist) {
        if (element == nullptr) return reader->BadStructure(0);
        if (element->ValueStr() != kStr_plist) return reader->BadStructure(element->Row());
        const char* version = element->Attribute(kStr_version);
        // A plist without a version attribute is accepted, as the empty text sorts before "1.0".
        if (version == nullptr) version = "";
        if (!LowVersionIsAccepted(version)) {
            reader->line = element->Row();
            return ZKLogError(kZKErrXmlBadVersion, "Bad version (%s) in Xml-file at line %d",
                              version, reader->line);
        }
        element = element->FirstChildElement();
    }
    // Reached for both forms: element is null here for a bare document without a root or for a
    // plist without a child element. There is no element to take a line from, hence 0.
    if (element == nullptr) return reader->BadStructure(0);
    if (element->ValueStr() != kStr_dict) return reader->BadStructure(element->Row());
    // Depth 1 counts the root dictionary itself; the plist element is not a container of values.
    return reader->ReadDictionary(element, dictionary, 1);
}

// ---- Writing ----

int LowWriteValueElement(const ZKValue& value, TiXmlElement* parent);

// A text child; the printer escapes the XML special characters.
void LowAppendText(TiXmlElement* element, const std::string& text) {
    // LinkEndChild takes ownership of the new node, so nothing here deletes it; the document frees
    // it with the rest of the tree.
    element->LinkEndChild(new TiXmlText(text));
}

// Returns the linked element, still owned by parent, for the caller to fill.
TiXmlElement* LowAppendElement(TiXmlElement* parent, const char* name) {
    return parent->LinkEndChild(new TiXmlElement(name))->ToElement();
}

// Writes the key and its value as neighbours under element, the pairing that ReadDictionary
// expects, in key order.
int LowWriteDictionaryElements(const ZKDictionary& dictionary, TiXmlElement* element) {
    for (const auto& [key, value] : dictionary) {
        LowAppendText(LowAppendElement(element, kStr_key), key.str());
        if (const int err = LowWriteValueElement(value, element)) return err;
    }
    return kZKNoErr;
}

// The counterpart of ReadValue: each type case appends one element under a name that ReadValue
// maps back to the same type. A failure inside a container ends the whole write.
int LowWriteValueElement(const ZKValue& value, TiXmlElement* parent) {
    switch (value.Type()) {
        case kZKValueTypeBool: {
            bool b = false;
            value.GetasBool(&b, false);
            LowAppendElement(parent, b ? kStr_true : kStr_false);
            return kZKNoErr;
        }
        case kZKValueTypeInteger: {
            long long integer = 0;
            value.GetasInteger(&integer, false);
            char text[32];
            LowAppendText(LowAppendElement(parent, kStr_integer), strSetasSInt64(text, integer));
            return kZKNoErr;
        }
        case kZKValueTypeFloat: {
            double real = 0.0;
            value.GetasFloat(&real, false);
            char text[400];  // "%lf" of the largest double takes 316 bytes
            LowAppendText(LowAppendElement(parent, kStr_real), strSetasFloat64(text, real, -1));
            return kZKNoErr;
        }
        case kZKValueTypeString:
            LowAppendText(LowAppendElement(parent, kStr_string),
                          ZKStringCopyWithEncoding(*value.GetasZKString(),
                                                   kZKStringEncodingMacRoman, kZKStringEncodingUTF8)
                              .str());
            return kZKNoErr;
        case kZKValueTypeArray: {
            TiXmlElement* element = LowAppendElement(parent, kStr_array);
            for (const ZKValue& item : *value.GetasZKValueArray()) {
                if (const int err = LowWriteValueElement(item, element)) return err;
            }
            return kZKNoErr;
        }
        case kZKValueTypeDictionary:
            return LowWriteDictionaryElements(*value.GetasZKDictionary(),
                                              LowAppendElement(parent, kStr_dict));
        case kZKValueTypeBinary:
            LowAppendText(LowAppendElement(parent, kStr_data),
                          ZKEncodeBinaryToBase64(*value.GetasBinary()));
            return kZKNoErr;
        // An empty value ends here, since no element stands for it. The line is -1 because the
        // document is being built and has no lines yet.
        default: {
            char type[32];
            std::snprintf(type, sizeof(type), "enum %d", static_cast<int>(value.Type()));
            return ZKLogError(kZKErrXmlUnknownElement, "Unknown type <%s> in Xml-file at line %d",
                              type, -1);
        }
    }
}

// The whole printed document; nothing when a value cannot be written.
int LowPrintXml(const ZKDictionary& dictionary, bool plist, std::string* text) {
    TiXmlDocument document;
    TiXmlElement* root;
    if (plist) {
        document.LinkEndChild(new TiXmlDeclaration(kPListVersion, "UTF-8", ""));
        root = document.LinkEndChild(new TiXmlElement(kStr_plist))->ToElement();
        root->SetAttribute(kStr_version, kPListVersion);
        // From here root is the inner dictionary element, so that both forms share the filling
        // below.
        root = LowAppendElement(root, kStr_dict);
    } else {
        root = document.LinkEndChild(new TiXmlElement(kStr_dict))->ToElement();
    }
    if (const int err = LowWriteDictionaryElements(dictionary, root)) return err;
    TiXmlPrinter printer;
    // Only the layout between elements is affected: the printer keeps an element with a single
    // text child on one line, so no indentation gets into keys or strings.
    printer.SetIndent("    ");
    printer.SetLineBreak("\n");
    document.Accept(&printer);
    *text = printer.Str();
    return kZKNoErr;
}

int LowCantWrite(const char* fileName) {
    return ZKLogError(kZKErrXmlCantWrite, "Can't write the Xml-file \"%s\"", fileName);
}

}  // namespace

int ZKDictionary::LoadFromXmlFile(const ZKFilePath& path, bool plist, int* errorLine) {
    ZKFile file(path, 0);
    // The path may name a FIFO or a device, which an ordinary open or read would wait on for ever.
    if (const int err = file.OpenRegularForRead()) {
        // The call below, which clears otherwise, is not reached when opening fails.
        Clear();
        return err;
    }
    const int status = LoadFromOpenedXmlFile(file, plist, errorLine);
    file.Close();
    return status;
}

int ZKDictionary::LoadFromOpenedXmlFile(const ZKFile& file, bool plist, int* errorLine) {
    // Clearing first makes the early returns below leave an empty dictionary too.
    Clear();
    if (const int err = file.CheckIsOpenedForRead()) return err;
    if (const int err = file.SetPos(0)) return err;
    XmlReader reader;
    ZKString text;
    int status = ZKFileLoadContentToString(file, &text);
    if (status != kZKNoErr) {
        status = ZKLogError(kZKErrXmlCantRead, "Can't read the Xml-file \"%s\" (error at line %d)",
                            file.GetFilePath().c_str(), 0);
    } else {
        status = LowLoadXmlText(text.view(), file.GetFilePath().c_str(), plist, this, &reader);
    }
    // Drops the entries stored before the failure.
    if (status != kZKNoErr) Clear();
    if (errorLine != nullptr) *errorLine = reader.line;
    return status;
}

// text is read after Clear, so it must not refer to a string held by this dictionary.
int ZKDictionary::LoadFromXmlString(const ZKString& text, bool plist, int* errorLine) {
    Clear();
    XmlReader reader;
    const int status = LowLoadXmlText(text.view(), "", plist, this, &reader);
    if (status != kZKNoErr) Clear();
    if (errorLine != nullptr) *errorLine = reader.line;
    return status;
}

int ZKDictionary::SaveToXmlFile(const ZKFilePath& path, bool plist) const {
    std::string text;
    // Printing comes before the file is created, so a value that cannot be written never touches
    // the disk.
    if (const int err = LowPrintXml(*this, plist, &text)) return err;
    ZKFile file(path, 0);
    if (const int err = file.CreateForReplace()) return err;
    const int written = file.Write(text.data(), text.size());
    // Close runs even after a failed write, and its status counts as much: the save is complete
    // only when both succeed.
    const int closed = file.Close();
    if (written != kZKNoErr || closed != kZKNoErr) return LowCantWrite(path.c_str());
    return kZKNoErr;
}

int ZKDictionary::SaveToOpenedXmlFile(ZKFile& file, bool plist) const {
    if (const int err = file.CheckIsOpenedForWrite()) return err;
    if (const int err = file.SetPos(0)) return err;
    std::string text;
    // The position has moved by now, but no byte is written unless the whole document could be
    // printed.
    if (const int err = LowPrintXml(*this, plist, &text)) return err;
    if (file.Write(text.data(), text.size()) != kZKNoErr) {
        return LowCantWrite(file.GetFilePath().c_str());
    }
    return kZKNoErr;
}

int ZKDictionary::SaveToXmlString(ZKString* text, bool plist) const {
    // Done before printing, so text is empty after a failure.
    text->Clear();
    std::string printed;
    if (const int err = LowPrintXml(*this, plist, &printed)) return err;
    *text = ZKString(std::move(printed));
    return kZKNoErr;
}
