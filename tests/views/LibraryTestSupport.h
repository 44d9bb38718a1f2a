#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/documents/WKDocument.h"
#include "graphics/images/ZGBitmap.h"
#include "tests/kernel/LogCapture.h"
#include "tree/actions/ZKTreeActionParam.h"
#include "views/library/CLRenderer.h"

class ZKNode;
class ZKObject;

// A Library whose tree actions reach the listener, as a document's window hears them.
class ListenedLibrary : public WKDocument {
public:
    explicit ListenedLibrary(uint32_t flags = kWKDocumentFlagNotRegistered);
    void NotifyGandlerListeners(const ZKTreeActionParam& param) override;
    std::function<void(const ZKTreeActionParam&)> listener;
};

// The graphics library, the application's pictures and the command table for views over a
// Library; the Library is made empty (its root alone) or with the default shapes, and grown with
// folders of "tstVect" symbols.
class LibraryTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The default shapes: "Markers" (two markers, the second with a frequency) and "Symbols".
    void BuildDefaultShapes();
    // The root alone.
    void BuildEmpty();
    // A folder of count "tstVect" symbols named "<name> <i>", the root's last child (first when
    // first is true); its node.
    ZKNode* AddFolder(const char* name, int count, bool first = false);
    ZKNode* AddSymbol(ZKNode* folder, const char* name);
    ZKNode* Root() const;
    ZKNode* TopFolder(int index) const;
    ZKNode* NodeNamed(const char* name) const;
    // The view laid out at that pixel size and refreshed.
    static void Layout(CLRenderer& view, double width, double height);
    // Every top-level folder opened for the view; relaid out.
    void OpenAll(CLRenderer& view) const;

    ListenedLibrary* library = nullptr;
    LogCapture log;
};

// The pixel at (x, y) of a picture painted by a view, x from the left and y from the top, as on
// the screen.
ZGColor PixelAtTop(const ZGBitmap& bitmap, int x, int y);
// The pixel rectangle of a map rectangle in a view, x from the left and y from the top.
struct PixelBox {
    int left;
    int top;
    int right;
    int bottom;
};
PixelBox MapToScreenBox(const CLRenderer& view, const ZGRect& map);
