#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "kernel/files/ZKFilePath.h"

// Named texts kept in the XML form of a properties file: one root element whose children are
// "VALUE" elements, each naming its text with a "name" attribute and holding it in a "val"
// attribute:
//
//     <?xml version="1.0" encoding="UTF-8" ?>
//     <PROPERTIES>
//         <VALUE name="RecentFiles" val="/home/ana/Score.zks&#x0A;/home/ana/Other.zks" />
//     </PROPERTIES>
//
// The texts are UTF-8. The file is read through the checked parse of ZKXmlCheckedParse.h, as every
// XML file from outside is. Nothing here logs: the caller names the file and tells the reason.
class ZKXmlProperties {
public:
    // Refusals of LoadFromText and LoadFromFile, beside the file's own open and read statuses:
    //   kZKErrXmlCantRead: the text is larger than maxBytes, not UTF-8, nested deeper than the root
    //                      and its values, or not XML;
    //   kZKErrXmlBadStructure: the root is missing or has another name, the root holds text or an
    //                      element other than "VALUE", a value has no name or no "val", or a
    //                      name or a text is not UTF-8 or holds a 0 byte (both may come from
    //                      character references).
    // Either leaves no value and describes the refusal in *reason ("not UTF-8 at line 3").

    // Replaces the values with those of the text; 0 or a refusal above.
    int LoadFromText(std::string_view text, const char* rootName, std::string* reason);
    // The same from a regular file (a FIFO or a device is refused by the opening, never waited
    // on), refused without being read when larger than maxBytes.
    int LoadFromFile(const ZKFilePath& path, const char* rootName, unsigned long long maxBytes,
                     std::string* reason);

    // The printed document, a declaration first, the values in their order.
    std::string PrintToText(const char* rootName) const;
    // Writes the printed document in place of the file in one step (a failed save leaves the old
    // file whole); the file's open status, or −869 logged when writing fails.
    int SaveToFile(const ZKFilePath& path, const char* rootName) const;

    // The text of the name, or null.
    const std::string* Find(std::string_view name) const;
    // Replaces the text of the name, or adds it last.
    void Set(std::string_view name, std::string_view text);
    // Removes the values whose name the test accepts, keeping the others' order; how many went.
    size_t EraseIf(const std::function<bool(const std::string& name)>& test);
    const std::vector<std::pair<std::string, std::string>>& Values() const { return fValues; }
    void Clear();

private:
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view name) const {
            return std::hash<std::string_view>()(name);
        }
    };

    std::vector<std::pair<std::string, std::string>> fValues;
    // Where each name stands in fValues: a file of tens of thousands of values, which someone
    // else may have left there, loads in linear time.
    std::unordered_map<std::string, size_t, NameHash, std::equal_to<>> fIndex;
};
