/*
 * Exercises the one document manager that the whole process shares: listing, lookup by identifier,
 * path and name, closing everything, and the change of lookup method for large identifiers.
 * Documents enter the manager's list when they are created and leave it when they are destroyed,
 * so a test controls the list through the lifetime of its documents. Because the manager outlives
 * each test, settings such as the base path are put back, and tests that compare whole lists need
 * an empty list to begin with. The identifier test uses up identifiers for the entire process and
 * therefore has to run last.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/commands/WKGandlerDocumentSource.h"
#include "engine/documents/WKDocument.h"
#include "engine/documents/WKDocumentMgr.h"
#include "engine/documents/WKDocumentStatus.h"
#include "tests/engine/DocumentsTestSupport.h"

namespace {

WKDocumentMgr& Manager() {
    return WKDocumentMgr::sShared;
}

// A document whose close the user may cancel, as the application's asks about unsaved changes.
class CancelingDocument : public WKDocument {
public:
    // The vector is borrowed and written to during a close, so it has to outlive the document.
    CancelingDocument(bool cancels, std::vector<WKDocumentID>* closed)
        : WKDocument(kWKDocumentTypeScore, 0x10), fCancels(cancels), fClosed(closed) {}
    int DoDocumentClose(unsigned int flags, bool* canceled) override {
        // A cancel is not an error: the status stays 0 and only the flag tells. Returning before
        // the base close keeps the document alive and listed.
        if (fCancels) {
            *canceled = true;
            return 0;
        }
        // The identifier is noted before the base close, after which this object may no longer
        // exist.
        fClosed->push_back(DocumentID());
        return WKDocument::DoDocumentClose(flags, canceled);
    }

private:
    bool fCancels;
    std::vector<WKDocumentID>* fClosed;
};

TEST(DocumentMgrTest, ListsRegisteredDocumentsInOrderAndAnswersTheSeams) {
    ASSERT_TRUE(Manager().Documents().empty());
    DocumentPtr first = NewDocument(kWKDocumentTypeScore);
    // It takes an identifier like the others but stays out of the list, so neither the listing nor
    // the lookup by identifier may show it.
    DocumentPtr hidden = NewDocument(kWKDocumentTypeLibrary, kWKDocumentFlagNotRegistered);
    DocumentPtr second = NewDocument(kWKDocumentTypeLibrary);
    EXPECT_EQ(Manager().Documents(), (std::vector<WKDocument*>{first.get(), second.get()}));
    EXPECT_EQ(Manager().GetDocumentByID(second->DocumentID()), second.get());
    EXPECT_EQ(Manager().GetDocumentByID(hidden->DocumentID()), nullptr);
    EXPECT_EQ(Manager().GetDocumentByID(kWKNullDocumentID), nullptr);

    ZTArray<const WKDocument*> open;
    Manager().GrabOpenDocuments(&open);
    EXPECT_EQ(open.size(), 2u);

    const WKGandlerDocumentSource& source = WKGandlerDocumentSource::Installed();
    EXPECT_EQ(source.ActiveDocument(), nullptr);
    // Only the manager is told; the installed source has to follow it by itself.
    Manager().SetActiveDocument(second.get());
    EXPECT_EQ(source.ActiveDocument(), second.get());
    EXPECT_EQ(source.DocumentTree(first.get()), first->Tree());

    // Removing the active document leaves none active; the others keep their order.
    second.reset();
    EXPECT_EQ(Manager().GetActiveDocumentID(), kWKNullDocumentID);
    EXPECT_EQ(source.ActiveDocument(), nullptr);
    EXPECT_EQ(Manager().Documents(), (std::vector<WKDocument*>{first.get()}));
}

TEST(DocumentMgrTest, FindsDocumentsByResolvedPathWithLetterCase) {
    const std::string folder = FreshFolder("ByPath");
    DocumentPtr score = NewDocument(kWKDocumentTypeScore);
    ASSERT_EQ(score->OnDocumentNew(ZKString(), 0, false), 0);
    // The name is given without extension; the lookups below find the file as Doc.zks, so the save
    // adds the extension of the type.
    ASSERT_EQ(score->DoDocumentSaveAs(ZKFilePath(folder + "Doc"), 0, nullptr), 0);
    EXPECT_EQ(Manager().GetDocumentByFilePath(ZKFilePath(folder + "Doc.zks")), score.get());
    // The folder sub is never made here, so the step down and back up must resolve without it
    // existing on disk.
    EXPECT_EQ(Manager().GetDocumentByFilePath(ZKFilePath(folder + "sub/../Doc.zks")), score.get());
    EXPECT_EQ(Manager().GetDocumentByFilePath(ZKFilePath(folder + "./Doc.zks")), score.get());
    EXPECT_EQ(Manager().GetDocumentByFilePath(ZKFilePath(folder + "doc.zks")), nullptr);
    EXPECT_EQ(Manager().GetDocumentByFilePath(ZKFilePath("")), nullptr);

    // A relative path is resolved against this base. It is cleared again below because the shared
    // manager would carry it into later tests.
    Manager().SetDocumentsBasePath(ZKFilePath(folder));
    EXPECT_EQ(Manager().GetDocumentByFilePath(ZKFilePath("Doc.zks")), score.get());
    Manager().SetDocumentsBasePath(ZKFilePath());
    // The document was created without a name, so this one comes from the saved file, less its
    // extension.
    EXPECT_EQ(Manager().GetDocumentByName(ZKString("Doc")), score.get());
    EXPECT_EQ(Manager().GetDocumentByName(ZKString()), nullptr);
}

// A document is found by any name of its file, and by the name of its folder through a link once
// the file is gone; a document without a file never answers for a file named like it.
TEST(DocumentMgrTest, FindsADocumentByAnyNameOfItsFileButNeverTheOneLeftOut) {
    namespace fs = std::filesystem;
    const std::string folder = FreshFolder("ByIdentity");
    fs::create_directories(folder + "real");
    fs::create_directory_symlink(folder + "real", folder + "through");
    DocumentPtr score = NewDocument(kWKDocumentTypeScore);
    ASSERT_EQ(score->OnDocumentNew(ZKString(), 0, false), 0);
    ASSERT_EQ(score->DoDocumentSaveAs(ZKFilePath(folder + "real/Doc"), 0, nullptr), 0);
    fs::create_symlink(folder + "real/Doc.zks", folder + "link.zks");
    DocumentPtr untitled = NewDocument(kWKDocumentTypeScore);
    ASSERT_EQ(untitled->OnDocumentNew(ZKString("Loose"), 0, false), 0);
    // With the base path set to this folder, a match made on the document's name alone would
    // wrongly return the untitled document.
    std::ofstream(folder + "Loose.zks") << "a file named as the untitled document";

    EXPECT_EQ(Manager().GetDocumentByFilePath(ZKFilePath(folder + "link.zks")), score.get());
    EXPECT_EQ(Manager().GetDocumentByFilePath(ZKFilePath(folder + "through/Doc.zks")), score.get());
    // The second argument is left out of the search, which lets a caller ask whether some other
    // document has the file.
    EXPECT_EQ(Manager().GetDocumentByFilePath(ZKFilePath(folder + "link.zks"), score.get()),
              nullptr);
    EXPECT_EQ(Manager().GetDocumentByFilePath(ZKFilePath(folder + "real/Doc.zks"), score.get()),
              nullptr);
    Manager().SetDocumentsBasePath(ZKFilePath(folder));
    EXPECT_EQ(Manager().GetDocumentByFilePath(ZKFilePath("Loose.zks")), nullptr);
    Manager().SetDocumentsBasePath(ZKFilePath());

    fs::remove(folder + "real/Doc.zks");
    EXPECT_EQ(Manager().GetDocumentByFilePath(ZKFilePath(folder + "through/Doc.zks")), score.get());
    EXPECT_EQ(Manager().GetDocumentByFilePath(ZKFilePath(folder + "through/Other.zks")), nullptr);
}

TEST(DocumentMgrTest, CloseAllStopsAtTheFirstCancel) {
    ASSERT_TRUE(Manager().Documents().empty());
    std::vector<WKDocumentID> closed;
    auto* kept = new CancelingDocument(false, &closed);
    auto* canceling = new CancelingDocument(true, &closed);
    auto* last = new CancelingDocument(false, &closed);
    // Copied now, as the document is closed by the next call and must not be read afterwards.
    const WKDocumentID lastID = last->DocumentID();
    bool canceled = false;
    // The newest document is asked first: last closes and records itself, canceling stops the
    // sweep, and kept is never asked. The true result reports the stop.
    EXPECT_TRUE(Manager().DoCloseAllDocuments(kWKDocOpInteractive, &canceled));
    EXPECT_TRUE(canceled);
    EXPECT_EQ(closed, (std::vector<WKDocumentID>{lastID}));
    EXPECT_EQ(Manager().Documents(), (std::vector<WKDocument*>{kept, canceling}));

    // This variant empties the list even though one document would cancel.
    Manager().CloseAllDocuments();
    EXPECT_TRUE(Manager().Documents().empty());
    // The flag is still true from the stopped sweep, so the call must write false itself when
    // there is nothing to close.
    EXPECT_FALSE(Manager().DoCloseAllDocuments(0, &canceled));
    EXPECT_FALSE(canceled);
}

// Last in this program: direct access, once off, stays off for the process.
TEST(DocumentMgrTest, LargeIdentifiersSwitchDirectAccessOffAndEveryDocumentIsStillFound) {
    // Created before the switch, to show that documents registered under direct access are still
    // found after it.
    DocumentPtr early = NewDocument(kWKDocumentTypeLibrary);
    ASSERT_TRUE(Manager().IsDirectAccessAllowed());
    // Identifiers are never reused: burn them with private documents up to the limit.
    while (true) {
        WKDocument burnt(kWKDocumentTypeLibrary, kWKDocumentFlagNotRegistered);
        // Identifiers rise by one, so the loop ends with the limit itself used up and the next
        // document gets the limit plus 1, the first value above it.
        if (burnt.DocumentID() >= kWKDocumentMaxDirectAccessID) break;
    }
    DocumentPtr large = NewDocument(kWKDocumentTypeLibrary);
    ASSERT_EQ(large->DocumentID(), kWKDocumentMaxDirectAccessID + 1);
    EXPECT_FALSE(Manager().IsDirectAccessAllowed());
    EXPECT_EQ(Manager().GetDocumentByID(early->DocumentID()), early.get());
    EXPECT_EQ(Manager().GetDocumentByID(large->DocumentID()), large.get());
    DocumentPtr after = NewDocument(kWKDocumentTypeScore);
    EXPECT_EQ(Manager().GetDocumentByID(after->DocumentID()), after.get());
    large.reset();
    EXPECT_EQ(Manager().GetDocumentByID(kWKDocumentMaxDirectAccessID + 1), nullptr);
    EXPECT_EQ(Manager().GetDocumentByID(early->DocumentID()), early.get());
}

}  // namespace
