/*
 * Checks that documents are numbered one after another and keep the type and flags they were made
 * with.
 */
#include <gtest/gtest.h>

#include "engine/documents/WKDocument.h"

namespace {

TEST(WKDocumentTest, NumbersDocumentsInCreationOrderAndKeepsTypeAndFlags) {
    const WKDocument first(kWKDocumentTypeScore, 0x1C);
    const WKDocument second(kWKDocumentTypeLibrary, 0x10);
    EXPECT_NE(first.DocumentID(), kWKNullDocumentID);
    EXPECT_EQ(second.DocumentID(), first.DocumentID() + 1);
    EXPECT_EQ(first.DocumentType(), kWKDocumentTypeScore);
    EXPECT_EQ(first.DocumentFlags(), 0x1Cu);
    EXPECT_EQ(second.DocumentType(), kWKDocumentTypeLibrary);
    { const WKDocument gone(kWKDocumentTypeScore, 0); }
    const WKDocument third(kWKDocumentTypeScore, 0);
    // The destroyed document's number is not given again: second has first + 1, gone had first +
    // 2, third gets first + 3.
    EXPECT_EQ(third.DocumentID(), first.DocumentID() + 3);
}

}  // namespace
