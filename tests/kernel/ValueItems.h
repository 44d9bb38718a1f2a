/*
 * Wraps a plain C++ value in a ZKValue within one expression, so that a test can hand it straight
 * to SetValue, push_back or IsEqual. The one-value helpers fill a local value through its typed
 * setter and return it by value. DictionaryOfEveryType combines them into one sample dictionary
 * for tests that save and load.
 */
#pragma once

#include <string>

#include "kernel/memory/ZKMemoryBlock.h"
#include "kernel/text/ZKString.h"
#include "kernel/values/ZKDictionary.h"
#include "kernel/values/ZKValueArray.h"

// Values made in one call, for the tests.
inline ZKValue IntegerValue(long long i) {
    ZKValue v;
    v.SetasInteger(i);
    return v;
}
inline ZKValue RealValue(double r) {
    ZKValue v;
    v.SetasFloat(r);
    return v;
}
inline ZKValue TextValue(const ZKString& s) {
    ZKValue v;
    v.SetasZKString(s);
    return v;
}
inline ZKValue BoolValue(bool b) {
    ZKValue v;
    v.SetasBool(b);
    return v;
}
inline ZKValue BinaryValue(const std::string& bytes) {
    ZKValue v;
    // The length is passed along, so bytes after a NUL are kept.
    v.SetasBinary(ZKMemoryBlock(bytes.data(), static_cast<unsigned int>(bytes.size())));
    return v;
}
inline ZKValue ArrayValue(const ZKValueArray& array) {
    ZKValue v;
    v.SetasZKValueArray(array);
    return v;
}
inline ZKValue DictionaryValue(const ZKDictionary& dictionary) {
    ZKValue v;
    v.SetasZKDictionary(dictionary);
    return v;
}

// A dictionary holding every value type, nested through key paths, with empty texts, blocks,
// arrays and dictionaries among them.
inline ZKDictionary DictionaryOfEveryType() {
    ZKDictionary d;
    d.SetValue("Bool", BoolValue(true));
    d.SetValue("False", BoolValue(false));
    d.SetValue("Integer", IntegerValue(-1234567890123LL));
    d.SetValue("Real", RealValue(-0.5));
    // The byte 8E is an e with acute accent in Mac Roman; the markup characters and quotes need
    // escaping in XML.
    d.SetValue("Text", TextValue("caf\x8E <&> \"quoted\" 'single'"));
    d.SetValue("Empty_text", TextValue(""));
    // The explicit length 5 keeps the leading NUL, at which a plain C string would end.
    d.SetValue("Bytes", BinaryValue(std::string("\x00\x01\xFF\x80z", 5)));
    d.SetValue("No_bytes", BinaryValue(""));
    ZKValueArray inner;
    inner.push_back(RealValue(3.25));
    ZKValueArray array;
    array.push_back(IntegerValue(1));
    array.push_back(TextValue("two"));
    array.push_back(ArrayValue(inner));
    d.SetValue("Player.Array", ArrayValue(array));
    // Player exists by now, so the path adds Deep and Deeper inside it beside Array.
    d.SetValue("Player.Deep.Deeper.Value", IntegerValue(7));
    d.SetValue("Player.Empty", DictionaryValue(ZKDictionary()));
    d.SetValue("Empty_array", ArrayValue(ZKValueArray()));
    return d;
}
