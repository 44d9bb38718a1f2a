/*
 * Builds the surroundings that tests of library views run in, and turns view coordinates into
 * screen pixels for them. SetUp starts the graphics library, loads the pictures and makes the
 * library; a test then calls BuildEmpty or BuildDefaultShapes before adding folders, since those
 * are hung under the root node. New objects enter the tree through the document's tree handler,
 * and actions the document announces are passed to the test's listener. TearDown undoes the set-up
 * in reverse order.
 */
#include "tests/views/LibraryTestSupport.h"

#include <cmath>
#include <filesystem>

#include "app/CAppResources.h"
#include "engine/commands/WKCommands.h"
#include "engine/documents/WKDocumentMgr.h"
#include "engine/documents/WKTreeHandler.h"
#include "engine/start/WKLibStart.h"
#include "graphics/manager/ZGGraphicsMgr.h"
#include "objects/folders/ZKObjectFolderShape.h"
#include "objects/plugin/ZKObject.h"
#include "tests/kernel/FileTestSupport.h"
#include "tree/core/ZKTree.h"
#include "tree/nodes/ZKNode.h"
#include "tree/selections/ZKTreePasteboard.h"

namespace fs = std::filesystem;

namespace {

void CopyPictures() {
    const std::string folder = TestRoot() + "app/Resources/";
    fs::create_directories(folder);
    for (const auto& entry : fs::directory_iterator(ZONOSCRIBE_PICTURES_DIR))
        if (entry.path().extension() == ".png")
            fs::copy_file(entry.path(), folder + entry.path().filename().string(),
                          fs::copy_options::overwrite_existing);
}

// Ownership of the object passes to the tree only on success: after an error it is deleted here,
// so the caller must not use it again. A null object gives -1 without touching the document.
int AddObject(WKDocument* document, ZKObject* object, ZKNode* target, ZKLinkMode mode) {
    if (object == nullptr) return -1;
    ZKTreeActionParam param(document->Tree());
    param.WithNewObject(object).WithTargetNode(target, mode);
    const int err = document->TreeHandler().DoAddNewObjects(param);
    if (err != 0) ZKClass::DeleteObject(object);
    return err;
}

}  // namespace

ListenedLibrary::ListenedLibrary(uint32_t flags) : WKDocument(kWKDocumentTypeLibrary, flags) {}

// With no listener set the action is dropped, as the base class is not called.
void ListenedLibrary::NotifyGandlerListeners(const ZKTreeActionParam& param) {
    if (listener) listener(param);
}

void LibraryTest::SetUp() {
    ZGGraphicsMgr::Initialize(ZGGraphicsMgr::kApplicationOptions);
    // The static initialiser runs once per process, so later tests reuse the pictures already
    // copied.
    static const bool copied = (CopyPictures(), true);
    (void)copied;
    CAppResources::LoadResourceBitmaps();
    WKCommands::BuildCommandInfoList();
    ZKTreePasteboard::sShared.Clear();
    library = new ListenedLibrary();
}

void LibraryTest::TearDown() {
    // The listener goes first, so that actions raised while the library is deleted don't reach a
    // test that is over.
    library->listener = nullptr;
    WKDocumentMgr::sShared.SetActiveDocument(nullptr);
    library->Delete();
    ZKTreePasteboard::sShared.Clear();
    CAppResources::ReleaseResourceBitmaps();
    ZGGraphicsMgr::Terminate();
}

void LibraryTest::BuildDefaultShapes() {
    ASSERT_EQ(WKLibStart::BuildTreeOfDefaultShapes(library), 0);
}

void LibraryTest::BuildEmpty() {
    ASSERT_EQ(library->OnDocumentNew(ZKString("L"), 0, false), 0);
}

ZKNode* LibraryTest::AddFolder(const char* name, int count, bool first) {
    ZKObject* folder = ZKNew<ZKObjectFolderShape>("-name:\"%s\"", name);
    EXPECT_EQ(
        AddObject(library, folder, Root(), first ? kZKLinkModeFirstChild : kZKLinkModeLastChild),
        0);
    ZKNode* node = folder->Node();
    for (int i = 0; i < count; ++i)
        AddSymbol(node, (std::string(name) + " " + std::to_string(i + 1)).c_str());
    return node;
}

ZKNode* LibraryTest::AddSymbol(ZKNode* folder, const char* name) {
    ZKObject* symbol = ZKNewWithArgsText<ZKObject>(ZKClassIDMake("tstVect"), "-bounds:(0;0;10;10)");
    EXPECT_NE(symbol, nullptr);
    if (symbol == nullptr) return nullptr;
    symbol->kallSetName(name, false);
    EXPECT_EQ(AddObject(library, symbol, folder, kZKLinkModeLastChild), 0);
    return symbol->Node();
}

ZKNode* LibraryTest::Root() const {
    return library->Tree()->GetNode(kZKRootNodeID);
}

// Index 0 is the root's first child; an index past the last one gives null.
ZKNode* LibraryTest::TopFolder(int index) const {
    ZKNode* node = Root()->Sub();
    for (int i = 0; i < index && node != nullptr; ++i) node = node->Next();
    return node;
}

// Several nodes may share a name; the first in the order of Nodes() wins, and null means none
// matched.
ZKNode* LibraryTest::NodeNamed(const char* name) const {
    for (ZKNode* node : library->Tree()->Nodes())
        if (node->Object() != nullptr && node->Object()->kallGetName() == ZKString(name))
            return node;
    return nullptr;
}

void LibraryTest::Layout(CLRenderer& view, double width, double height) {
    view.setSize(static_cast<int>(width), static_cast<int>(height));
    view.nativeViewResized({width, height});
    view.RefreshIfNeeded();
}

void LibraryTest::OpenAll(CLRenderer& view) const {
    for (ZKNode* folder = Root()->Sub(); folder != nullptr; folder = folder->Next())
        folder->NState().SetOpened(view.GetNSClient(), true);
    view.ImmediateRefresh(kCBRendStateItems, true);
}

ZGColor PixelAtTop(const ZGBitmap& bitmap, int x, int y) {
    // The bitmap's rows count up from the bottom, as its context's y does.
    return bitmap.GetPixelColor(
        static_cast<uint32_t>(x),
        static_cast<uint32_t>(static_cast<int>(bitmap.GetHeight()) - 1 - y));
}

// Context y grows upward, so the upper edge y1 becomes the top: in a context 300 high, y0 10 and
// y1 40 give top 260 and bottom 290.
PixelBox MapToScreenBox(const CLRenderer& view, const ZGRect& map) {
    const ZGRect ctx = view.GetScale().MapToCtxRect(map);
    const double height = view.GetScale().GetCurrentCtxSize().height;
    return {static_cast<int>(std::lround(ctx.x0)), static_cast<int>(std::lround(height - ctx.y1)),
            static_cast<int>(std::lround(ctx.x1)), static_cast<int>(std::lround(height - ctx.y0))};
}
