/*
 * Prepares the document types on top of the class system, then lets targets draw the symbols of
 * trees built with them. Registration comes first; drawing only reads the tree.
 */
#include "fuzz/tree_documents.h"

#include "engine/documents/WKDocumentTypeMgr.h"
#include "fuzz/tree_classes.h"
#include "graphics/drawing/ZGContext.h"
#include "graphics/images/ZGBitmap.h"
#include "objects/draw/ZKDrawEvent.h"
#include "objects/shapes/ZKObjectSymbol.h"
#include "tests/tree/TreeTestClasses.h"
#include "tree/core/ZKTree.h"
#include "tree/nodes/ZKNode.h"

void RegisterTreeTestDocuments() {
    RegisterTreeTestClasses();
    WKDocumentTypeMgr::RegisterEngineDocumentTypes();
    // No number is set here, while the targets ask for this type as 3, so keep it after the
    // engine's types.
    WKDocumentTypeInfo test;
    test.name = "Test";
    test.rootChildClasses[0] = CTestFolder::_ClassID();
    test.rootChildClasses[1] = CTestItem::_ClassID();
    WKDocumentTypeMgr::sShared.RegisterDocumentTypeInfo(test);
}

void DrawSymbols(const ZKTree& tree) {
    ZGBitmap bitmap(8, 8, kZGBitmapOptionZeroFill);
    const ZGContext ctx = bitmap.GetContextOfBitmap();
    for (const ZKNode* node : tree.Nodes()) {
        const ZKObject* object = node->Object();
        // A node may hold no object; the kind test is what makes the cast below valid.
        if (object == nullptr || !object->IsKindOf(ZKObjectSymbol::_ClassQCastFlag())) continue;
        const auto* symbol = static_cast<const ZKObjectSymbol*>(object);
        // The name is discarded; the call is there to run the naming code.
        symbol->kallGetName();
        ZKDrawEvent event;
        event.rect = symbol->GetMapBounds();
        symbol->DrawShape(ctx, event);
    }
}
