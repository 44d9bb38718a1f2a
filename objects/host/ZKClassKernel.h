#pragma once

#include <cstdarg>

#include "objects/plugin/ZKClass.h"

// The application's side of the class services: what the class table's entries run. Every
// image, the application's own included, reaches them through ZKClass's static functions.
class ZKClassKernel {
public:
    static int ClassSetup(const ZKClassInfo& info, unsigned int external, ZKClass** cls);
    static int SetClassName(ZKClass* cls, const ZKString& name, const ZKString& plural);
    static int SetClassComments(ZKClass* cls, const ZKString& comments);
    // Binds the description to the class as its inspector panel (the class record and its ID are
    // kept in the description's record; the GUI registry keeps the description). −1 for a null
    // class, a null description or one without record, or a description bound already; −794
    // once the class is closed.
    static int AddInspectorGUIDesc(ZKClass* cls, ZKGUIDesc* description);
    static ZKClass* GetTopClass();
    static ZKClass* GetClassOfID(ZKClassID id);
    static void GetClassCollection(ZKClassArray* classes, const ZKClass* base, unsigned int flags);

    // Creating functions: the object or null, the status kept for GetErrorNew. The class is
    // looked up by ID (−790 "Can't create object, class <%s> is unknown"; −789 "... is
    // abstract"); the new object gets the context and runs its initialisation chain; when that
    // fails (warning 702 "Can't init object of class <%s>") the object is deleted at once.
    //
    // The argument text is the class ID, a blank, then the formatted arguments ("." as decimal
    // point whatever the locale); an object left without a name by its chain takes its class's
    // user name. A text that "%s" or "%c" inserts may hold no double quote or control character
    // (ZKArgsText.h): otherwise nothing is created and the status is −396, logged as "In the
    // creation text of <ID>, bad parameter: ...".
    static ZKObject* NewObjectWithArgs(const ZKContextObject* context, ZKClassID id,
                                       const char* format, va_list arguments)
        ZK_PRINTF_FORMAT(3, 0);
    // The same with an argument text as it stands (null: none): nothing in it is a conversion.
    static ZKObject* NewObjectWithArgsText(const ZKContextObject* context, ZKClassID id,
                                           const char* text);
    // The record's built-in ancestor ID and class ID, then the chain of slot 1 with the mode.
    // After a failure the file's position is wherever reading stopped.
    static ZKObject* NewObjectFromFile(const ZKContextObject* context, const ZKFile& file,
                                       unsigned int mode);
    // The class from the text under "Class" (the null ID when missing), then the chain of slot 0
    // with "-default" and the dictionary's properties; the name is what they make it.
    static ZKObject* NewObjectFromDictionary(const ZKContextObject* context,
                                             const ZKDictionary& dictionary);
    // Writes the source's record into a memory stream and reads it back with mode 3.
    static ZKObject* NewObjectFromOriginal(const ZKContextObject* context, const ZKObject* source);
    static int WriteObjectToFile(const ZKObject* object, ZKFile& file);
    // Sets "Class" to the class ID's text, then adds every level's properties; −1 for a null
    // object.
    static int WriteObjectToDictionary(const ZKObject* object, ZKDictionary& dictionary);
    // Reads both IDs and, when they are the object's, the chain of slot 1 with mode 0; on any
    // failure warning 703 "Can't reinit object of class <%s>" and the status (−1 for other IDs).
    static int ReinitObjectFromFile(ZKObject* object, const ZKFile& file);
    static void DeleteObject(ZKObject* object);
    static int GetErrorNew();
    static void SetErrorNew(int status);

private:
    // Constructs an object of the class of the ID with the context; null with the status kept
    // when the class is unknown or abstract.
    static ZKObject* LowConstruct(const ZKContextObject* context, ZKClassID id);
    // Keeps a chain's failure: warning 702, the object deleted, the status kept; null.
    static ZKObject* LowInitFailed(ZKObject* object, int err);
    // Constructs and initialises from the argument text that follows the class ID.
    static ZKObject* LowNewWithArgs(const ZKContextObject* context, ZKClassID id,
                                    const ZKString& arguments);

    static int sErrorNew;
};
