/*
 * Asks and drives the X server over an Xlib connection separate from JUCE's, so tests see what is
 * really on the display and can send real input. Functions that take a window turn its JUCE peer
 * into an X window id and query or message that id; the typing and clicking ones go through the
 * XTest extension instead. Requests that change something end with XSync, so the server has
 * handled them on return, but the program still has to run its message loop to react. A missing
 * display or window shows in the return value.
 */
#include "tests/app/DisplayWindows.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
// Xlib's name of an event type hides JUCE's class.
#undef KeyPress

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

// Opened at the first call from the DISPLAY of that moment, then kept for the life of the process.
// A failed open is kept too, so DISPLAY must be right before anything here is used.
Display* TestDisplay() {
    static Display* const display = XOpenDisplay(nullptr);
    return display;
}

::Window WindowOf(juce::Component& window) {
    // A component inside a window has the peer of that window, so the id is the enclosing
    // window's. On X11 the native handle is the window id itself, and 0 is no window.
    juce::ComponentPeer* peer = window.getPeer();
    return peer != nullptr ? reinterpret_cast<::Window>(peer->getNativeHandle()) : 0;
}

// The keysym of a key code as JUCE names keys: letters, digits and signs as themselves, End, the
// function keys and the keypad's "+" and "-" as JUCE numbers them.
KeySym KeySymOf(int keyCode) {
    if (keyCode == juce::KeyPress::returnKey) return XK_Return;
    if (keyCode == juce::KeyPress::escapeKey) return XK_Escape;
    if (keyCode == juce::KeyPress::tabKey) return XK_Tab;
    if (keyCode == juce::KeyPress::endKey) return XK_End;
    if (keyCode == juce::KeyPress::numberPadAdd) return XK_KP_Add;
    if (keyCode == juce::KeyPress::numberPadSubtract) return XK_KP_Subtract;
    // Both JUCE and X number F1 to F12 consecutively, so the offset carries over: F5 is 4 past
    // F1Key and becomes XK_F1 + 4, which is XK_F5.
    if (keyCode >= juce::KeyPress::F1Key && keyCode <= juce::KeyPress::F12Key)
        return static_cast<KeySym>(XK_F1 + (keyCode - juce::KeyPress::F1Key));
    // The keysym of the unshifted letter: 'S' (83) becomes 's' (115). Shift comes only from the
    // modifiers held around the key.
    if (keyCode >= 'A' && keyCode <= 'Z') return static_cast<KeySym>(keyCode - 'A' + 'a');
    return static_cast<KeySym>(keyCode);
}

// The display's key codes of the modifier keys: Ctrl, Shift, Alt, in the order they are pressed.
std::vector<KeyCode> ModifierKeyCodes(Display* display, const juce::ModifierKeys& mods) {
    std::vector<KeyCode> codes;
    // JUCE's command modifier is Ctrl on Linux.
    if (mods.isCommandDown()) codes.push_back(XKeysymToKeycode(display, XK_Control_L));
    if (mods.isShiftDown()) codes.push_back(XKeysymToKeycode(display, XK_Shift_L));
    if (mods.isAltDown()) codes.push_back(XKeysymToKeycode(display, XK_Alt_L));
    return codes;
}

}  // namespace

bool IsViewableOnDisplay(juce::Component& window) {
    Display* display = TestDisplay();
    const ::Window id = WindowOf(window);
    if (display == nullptr || id == 0) return false;
    XWindowAttributes attributes{};
    // IsViewable needs every ancestor mapped as well as the window itself; a mapped window under
    // an unmapped parent does not count.
    return XGetWindowAttributes(display, id, &attributes) != 0 &&
           attributes.map_state == IsViewable;
}

juce::Image PixelsOnDisplay(juce::Component& window) {
    Display* display = TestDisplay();
    const ::Window id = WindowOf(window);
    if (display == nullptr || id == 0) return {};
    XWindowAttributes attributes{};
    // XGetImage answers with a BadMatch error for a window that is not viewable, so the state is
    // checked before the pixels are asked for.
    if (XGetWindowAttributes(display, id, &attributes) == 0 || attributes.map_state != IsViewable)
        return {};
    XImage* shown = XGetImage(display, id, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (shown == nullptr) return {};
    // Left uncleared, since the loops write every pixel.
    juce::Image image(juce::Image::RGB, attributes.width, attributes.height, false);
    for (int y = 0; y < attributes.height; ++y) {
        for (int x = 0; x < attributes.width; ++x) {
            // Read as 0xRRGGBB, the layout of a 24-bit true-colour screen: 0x336699 gives red
            // 0x33, green 0x66 and blue 0x99.
            const unsigned long pixel = XGetPixel(shown, x, y);
            image.setPixelAt(x, y,
                             juce::Colour(static_cast<juce::uint8>((pixel >> 16) & 0xff),
                                          static_cast<juce::uint8>((pixel >> 8) & 0xff),
                                          static_cast<juce::uint8>(pixel & 0xff)));
        }
    }
    XDestroyImage(shown);
    return image;
}

double ShareUnlikeItsDrawing(juce::Component& window) {
    const juce::Image shown = PixelsOnDisplay(window);
    if (!shown.isValid()) return 1.0;
    const juce::Image drawn = window.createComponentSnapshot(window.getLocalBounds(), true);
    // Only the area common to both pictures is compared; pixels outside it count neither as like
    // nor as unlike.
    const int width = std::min(shown.getWidth(), drawn.getWidth());
    const int height = std::min(shown.getHeight(), drawn.getHeight());
    if (width <= 0 || height <= 0) return 1.0;
    long unlike = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const juce::Colour a = shown.getPixelAt(x, y);
            const juce::Colour b = drawn.getPixelAt(x, y);
            // The differences of the three channels are summed: 4 in each makes 12 and still
            // counts as alike, 5, 4 and 4 make 13 and count as unlike.
            if (std::abs(a.getRed() - b.getRed()) + std::abs(a.getGreen() - b.getGreen()) +
                    std::abs(a.getBlue() - b.getBlue()) >
                12)
                ++unlike;
        }
    }
    return static_cast<double>(unlike) / (static_cast<double>(width) * height);
}

bool TypeOnDisplay(const juce::KeyPress& key) {
    Display* display = TestDisplay();
    int event = 0, error = 0, major = 0, minor = 0;
    if (display == nullptr || !XTestQueryExtension(display, &event, &error, &major, &minor))
        return false;
    const std::vector<KeyCode> held = ModifierKeyCodes(display, key.getModifiers());
    const KeyCode code = XKeysymToKeycode(display, KeySymOf(key.getKeyCode()));
    // No key of the layout carries the keysym. Leaving here, before a modifier is pressed, keeps
    // none held down on the display.
    if (code == 0) return false;
    for (const KeyCode modifier : held) XTestFakeKeyEvent(display, modifier, True, CurrentTime);
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    // Released in reverse: Ctrl, Shift, Alt go up as Alt, Shift, Ctrl, after the key itself.
    for (auto it = held.rbegin(); it != held.rend(); ++it)
        XTestFakeKeyEvent(display, *it, False, CurrentTime);
    XSync(display, False);
    return true;
}

bool ClickOnDisplay(juce::Component& component, juce::Point<int> at) {
    Display* display = TestDisplay();
    int event = 0, error = 0, major = 0, minor = 0;
    if (display == nullptr || !XTestQueryExtension(display, &event, &error, &major, &minor))
        return false;
    const juce::Point<int> onScreen = component.localPointToGlobal(at);
    // The button events carry no position, so the pointer has to move first. The -1 stands for the
    // screen the pointer is already on.
    XTestFakeMotionEvent(display, -1, onScreen.x, onScreen.y, CurrentTime);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XSync(display, False);
    return true;
}

bool InternWindowManagerAtoms() {
    Display* display = TestDisplay();
    if (display == nullptr) return false;
    // False makes an atom that does not exist yet. Atoms last until the server resets, which can
    // follow its last client leaving; the connection kept by TestDisplay stays a client.
    const bool made = XInternAtom(display, "WM_PROTOCOLS", False) != None &&
                      XInternAtom(display, "WM_DELETE_WINDOW", False) != None;
    XSync(display, False);
    return made;
}

bool CloseOnDisplay(juce::Component& window) {
    Display* display = TestDisplay();
    const ::Window id = WindowOf(window);
    if (display == nullptr || id == 0) return false;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = id;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With NoEventMask the event goes to the client that created the window, whatever events it
    // selected. A true result says the message was sent, not that the window closed.
    const bool sent = XSendEvent(display, id, False, NoEventMask, &event) != 0;
    XSync(display, False);
    return sent;
}

bool HoldModifiersOnDisplay(const juce::ModifierKeys& mods, bool down) {
    Display* display = TestDisplay();
    int event = 0, error = 0, major = 0, minor = 0;
    if (display == nullptr || !XTestQueryExtension(display, &event, &error, &major, &minor))
        return false;
    for (const KeyCode code : ModifierKeyCodes(display, mods))
        XTestFakeKeyEvent(display, code, down ? True : False, CurrentTime);
    XSync(display, False);
    return true;
}

bool ReleaseModifiersUnheard(const juce::ModifierKeys& mods, juce::Component& window) {
    Display* display = TestDisplay();
    const ::Window id = WindowOf(window);
    if (display == nullptr || id == 0) return false;
    // With the focus at None the server discards keyboard events, so the releases below reach no
    // window.
    XSetInputFocus(display, None, RevertToNone, CurrentTime);
    XSync(display, False);
    if (!HoldModifiersOnDisplay(mods, false)) return false;
    // The window must be viewable to take the focus; otherwise the server answers with an error.
    XSetInputFocus(display, id, RevertToParent, CurrentTime);
    XSync(display, False);
    return true;
}
