/*
 * Checks the registry that maps a document type number to its name, extension, signature and root
 * classes, and maps those texts and signatures back to the number. Tests of the engine's own types
 * read the shared registry, which is filled once on first use. Tests that register types or set
 * versions work on a local registry, so the shared one stays as the engine left it.
 */
#include <gtest/gtest.h>

#include "engine/documents/WKDocumentTypeMgr.h"
#include "kernel/files/ZKFileChunk.h"
#include "objects/plugin/ZKClassArray.h"

namespace {

// The engine's registration, done once for the program; each test reads it.
const WKDocumentTypeMgr& Registered() {
    // The static runs its initialiser once whichever test comes first; registering again could add
    // types beyond 1 and 2, as numbers are handed out by registration.
    static const bool sRegistered = [] {
        WKDocumentTypeMgr::RegisterEngineDocumentTypes();
        return true;
    }();
    (void)sRegistered;
    return WKDocumentTypeMgr::sShared;
}

TEST(WKDocumentTypeMgr, RegistersTheFormatAndTheTwoTypes) {
    const WKDocumentTypeMgr& mgr = Registered();
    EXPECT_EQ(mgr.FileSignature(), 0x5A4B4F53u);
    EXPECT_EQ(mgr.CurrentVersion(), 0x00020100u);
    EXPECT_EQ(mgr.OldestVersion(), 0x00020000u);
    struct Case {
        unsigned int type;
        const char* name;
        const char* extension;
        uint32_t signature;
        const char* rootClass;
    };
    const Case cases[] = {
        {1, "Library", "zkl", ZKFourCC("ZKLB"), "_flShap"},
        {2, "Score", "zks", ZKFourCC("ZKSC"), "_mastly"},
    };
    for (const Case& c : cases) {
        const WKDocumentTypeInfo& info = mgr.GetDocumentTypeInfo(c.type);
        EXPECT_EQ(info.type, c.type);
        EXPECT_TRUE(info.binary) << c.name;
        EXPECT_STREQ(info.name.c_str(), c.name);
        EXPECT_STREQ(info.extension.c_str(), c.extension);
        EXPECT_EQ(info.signature, c.signature) << c.name;
        // Only the first slot is in use for both types; the remaining ones hold the null class.
        EXPECT_EQ(ZKClassIDToString(info.rootChildClasses[0]), c.rootClass);
        for (unsigned int slot = 1; slot < kWKDocumentTypeRootClassCount; ++slot) {
            EXPECT_EQ(info.rootChildClasses[slot], kZKNullClassID) << c.name << slot;
        }
        EXPECT_EQ(mgr.GetTypeFromFileExtension(c.extension), c.type);
        EXPECT_EQ(mgr.GetTypeFromXmlFileSignature(c.name), c.type);
        EXPECT_EQ(mgr.GetTypeFromBinFileSignature(c.signature), c.type);
        EXPECT_TRUE(mgr.IsValidDocumentType(c.type));
    }
}

TEST(WKDocumentTypeMgr, UnknownTypesAndTextsGiveNothing) {
    const WKDocumentTypeMgr& mgr = Registered();
    // 0 and 3 lie just outside the registered numbers 1 and 2.
    for (unsigned int type : {0u, 3u}) {
        const WKDocumentTypeInfo& info = mgr.GetDocumentTypeInfo(type);
        // The address is compared, not the contents: an unknown type yields the one shared null
        // entry, so callers always get a valid reference.
        EXPECT_EQ(&info, &kWKNullDocumentTypeInfo) << type;
        EXPECT_TRUE(info.name.IsEmpty());
        EXPECT_TRUE(info.extension.IsEmpty());
        EXPECT_FALSE(mgr.IsValidDocumentType(type));
    }
    // Extensions match exactly: other letter case, a missing letter case rule or a trailing space
    // all give type 0.
    for (const char* text : {"ZKS", "Zks", "", "zks "}) {
        EXPECT_EQ(mgr.GetTypeFromFileExtension(text), 0u) << text;
    }
    EXPECT_EQ(mgr.GetTypeFromXmlFileSignature("score"), 0u);
    EXPECT_EQ(mgr.GetTypeFromXmlFileSignature(""), 0u);
    EXPECT_EQ(mgr.GetTypeFromBinFileSignature(0), 0u);
    EXPECT_EQ(mgr.GetTypeFromBinFileSignature(ZKFourCC("ZKOS")), 0u);
}

TEST(WKDocumentTypeMgr, ChecksVersionsOnlyOnceACurrentOneIsSet) {
    WKDocumentTypeMgr fresh;
    // Until versions are set up there is nothing to compare with, so both ends of the range pass.
    EXPECT_TRUE(fresh.CheckDocumentFileVersionSupported(0));
    EXPECT_TRUE(fresh.CheckDocumentFileVersionSupported(0xFFFFFFFF));
    struct Case {
        uint32_t version;
        bool supported;
    };
    // Both limits are included: 0x00020000 and 0x00020100 pass, while 0x00020101 is one too new
    // and 0x0001FFFF one too old.
    const Case cases[] = {{0x00020000, true},
                          {0x00020100, true},
                          {0x00020050, true},
                          {0x00020101, false},
                          {0x0001FFFF, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(Registered().CheckDocumentFileVersionSupported(c.version), c.supported)
            << std::hex << c.version;
    }
    // An oldest version of 0 means the current one alone.
    fresh.SetupDocumentsFileSignatureAndVersions(1, 0x00030000, 0);
    EXPECT_TRUE(fresh.CheckDocumentFileVersionSupported(0x00030000));
    EXPECT_FALSE(fresh.CheckDocumentFileVersionSupported(0x0002FFFF));
}

TEST(WKDocumentTypeMgr, TypeNumbersFollowRegistration) {
    WKDocumentTypeMgr mgr;
    WKDocumentTypeInfo info;
    // The number filled in by the caller is ignored: the first registration becomes 1 and the
    // second 2.
    info.type = 7;
    info.extension = "one";
    mgr.RegisterDocumentTypeInfo(info);
    info.extension = "two";
    mgr.RegisterDocumentTypeInfo(info);
    EXPECT_EQ(mgr.GetDocumentTypeInfo(1).type, 1u);
    EXPECT_EQ(mgr.GetDocumentTypeInfo(2).type, 2u);
    EXPECT_EQ(mgr.GetTypeFromFileExtension("two"), 2u);
}

TEST(WKDocumentTypeMgr, UnregisteredRootClassesGiveAnEmptyArray) {
    // No class system runs in this program: no class ID names a class.
    ZKClassArray classes{nullptr, nullptr};
    // Class identifiers that name no class are skipped instead of adding null entries.
    Registered().GetDocumentTypeInfo(2).GetAuthoChildClasses(&classes);
    EXPECT_TRUE(classes.empty());
}

}  // namespace
