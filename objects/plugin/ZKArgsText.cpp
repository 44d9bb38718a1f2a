#include "objects/plugin/ZKArgsText.h"

#include <cstring>
#include <string>

#include "kernel/system/ZKLog.h"
#include "kernel/text/ZKScopedPrintfFloatSepAsDot.h"
#include "objects/plugin/ZKObjectsStatus.h"

namespace {

// A character that would change the words of a text it is inserted into.
bool LowChangesWords(unsigned char c) {
    return c == '"' || c < 0x20 || c == 0x7F;
}

// Outside double quotes, a blank ends the word and a word that begins with "-" is an option of
// its own: an insertion there holding either would add words.
bool LowAddsWordsUnquoted(const char* text) {
    return text[0] == '-' || std::strchr(text, ' ') != nullptr;
}

// Walks the arguments as the format's conversions take them, checking what "%s" and "%c"
// insert. False, with the inserted text in *refused, when an insertion would change the words;
// false too for a conversion that no text read as words uses.
bool LowCheckArguments(const char* fmt, va_list args, std::string* refused) {
    for (const char* p = fmt; *p != '\0'; ++p) {
        if (*p != '%') continue;
        const char* const start = p;
        ++p;
        if (*p == '%') continue;
        while (*p != '\0' && std::strchr("-+ #0'", *p) != nullptr) ++p;
        if (*p == '*') {
            va_arg(args, int);
            ++p;
        }
        while (*p >= '0' && *p <= '9') ++p;
        if (*p == '.') {
            ++p;
            if (*p == '*') {
                va_arg(args, int);
                ++p;
            }
            while (*p >= '0' && *p <= '9') ++p;
        }
        int longs = 0;
        bool longDouble = false, sizeT = false;
        for (;; ++p) {
            if (*p == 'l') {
                ++longs;
            } else if (*p == 'h') {
            } else if (*p == 'L' || *p == 'q') {
                longDouble = *p == 'L';
                longs = 2;
            } else if (*p == 'z' || *p == 'j' || *p == 't') {
                sizeT = true;
            } else {
                break;
            }
        }
        // Quoted: the conversion stands alone between two double quotes of the format.
        const bool quoted = start > fmt && start[-1] == '"' && *p != '\0' && p[1] == '"';
        switch (*p) {
            case 'd':
            case 'i':
                if (sizeT || longs > 0) {
                    va_arg(args, long long);
                } else {
                    va_arg(args, int);
                }
                break;
            case 'u':
            case 'o':
            case 'x':
            case 'X':
                if (sizeT || longs > 0) {
                    va_arg(args, unsigned long long);
                } else {
                    va_arg(args, unsigned int);
                }
                break;
            case 'f':
            case 'F':
            case 'e':
            case 'E':
            case 'g':
            case 'G':
            case 'a':
            case 'A':
                if (longDouble) {
                    va_arg(args, long double);
                } else {
                    va_arg(args, double);
                }
                break;
            case 'p':
                va_arg(args, void*);
                break;
            case 'c': {
                if (longs > 0) return false;  // wide characters never belong in such a text
                const auto c = static_cast<unsigned char>(va_arg(args, int));
                if (LowChangesWords(c) || (!quoted && (c == ' ' || c == '-'))) {
                    refused->assign(1, static_cast<char>(c));
                    return false;
                }
                break;
            }
            case 's': {
                if (longs > 0) return false;  // nor do wide texts
                const char* text = va_arg(args, const char*);
                if (text == nullptr) break;
                if (!quoted && LowAddsWordsUnquoted(text)) {
                    refused->assign(text);
                    return false;
                }
                for (const char* c = text; *c != '\0'; ++c) {
                    if (LowChangesWords(static_cast<unsigned char>(*c))) {
                        refused->assign(text);
                        return false;
                    }
                }
                break;
            }
            default:  // %n and anything unknown
                return false;
        }
        if (*p == '\0') break;
    }
    return true;
}

}  // namespace

int ZKArgsTextFormatv(ZKString* text, const char* where, const char* fmt, va_list args) {
    text->Clear();
    if (fmt == nullptr) return 0;
    std::string refused;
    va_list check;
    va_copy(check, args);
    const bool safe = LowCheckArguments(fmt, check, &refused);
    va_end(check);
    if (!safe) {
        // The message shows the text with what made it unsafe replaced, so that it stays one
        // line whose quotes are the message's own.
        for (char& c : refused) {
            if (LowChangesWords(static_cast<unsigned char>(c))) c = c == '"' ? '\'' : '?';
        }
        return ZKLogError(kZKErrGUIBadParameter, "In %s, bad parameter: \"%s\"", where,
                          refused.c_str());
    }
    ZKScopedPrintfFloatSepAsDot dot;
    text->Assignv(fmt, args);
    return 0;
}
