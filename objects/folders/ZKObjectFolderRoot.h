#pragma once

#include "objects/plugin/ZKClassArray.h"
#include "objects/plugin/ZKObject.h"

class ZKArgs;
class ZKFile;

// The object of every tree's root node ("_folder"). It keeps the classes that may be linked
// directly below it, fixed from the document type when the tree is created, and stores them in
// its record so that a stored tree tells the type it was written for. Its level of the object
// record: 16 reserved zero bytes, the number n of class IDs (unsigned 32-bit in the file's
// order), then the n IDs in the class-ID file form.
class ZKObjectFolderRoot : public ZKObject {
    ZK_DECLARE_CONCRETE_CLASS(ZKObjectFolderRoot, "_folder")

public:
    // What the document engine installs: empties the array and fills it with the classes that
    // the root of a tree of the document type accepts (none for an unknown type).
    using DocumentTypeClassesProc = void (*)(unsigned int documentType, ZKClassArray* classes);
    // Installs the lookup (null removes it).
    static void SetDocumentTypeClassesProc(DocumentTypeClassesProc procedure);
    // The installed lookup, or null.
    static DocumentTypeClassesProc GetDocumentTypeClassesProc();

    // The authorised classes, ending with a null entry once the object is initialised.
    const ZKClassArray& AuthoChildClasses() const { return fAuthoChildClasses; }
    // The list becomes a copy of the classes followed by a null entry.
    void SetupRootAuthoChildClasses(const ZKClassArray& classes);
    // The list becomes the document type's classes as the installed lookup gives them; without a
    // lookup, or for a type it does not know, the list is {null}: nothing may be linked below.
    void SetupRootAuthoChildClassesFromDocumentType(unsigned int documentType);

    // Any class may be linked below: the list becomes {the root class, null}. 0.
    int zkmInitWithArgs(const ZKArgs& args);
    // A mode other than 0 starts from an empty list. Reads the list of IDs; IDs without a
    // registered class are left out and a null entry is appended. A count above the registry's
    // limit of classes or above what the file still holds is a read error (−890), as is a short
    // read; the list is then {null} and the error returned.
    int zkmInitFromFile(const ZKFile& file, unsigned int mode);
    // The IDs of the non-null entries after 16 zero bytes and their count; the first failure.
    int zkmWriteToFile(ZKFile& file) const;
    // Frees the list.
    void zkmDelete();
    // The null-terminated list; null while it is empty.
    const ZKClass* const* zkmGetAuthoChildClasses() const;

    // The entry procedure of the built-in class.
    static int pluginMain(void* record);

private:
    ZKClassArray fAuthoChildClasses;
};
