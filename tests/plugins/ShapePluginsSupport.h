#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "graphics/drawing/ZGBrush.h"
#include "graphics/geometry/ZGColor.h"
#include "kernel/containers/ZTObjectArray.h"
#include "objects/plugin/ZKGUIEvent.h"
#include "objects/plugin/ZKObject.h"
#include "tests/objects/WidgetRecorder.h"

class DrawingProbe;
class ZGPen;
struct ZGRect;
class ZKGUICtrlMirror;
class ZKGUIDescMirror;

// The shape classes' test program registers, beside the built-in classes, the rectangle, spiral
// and image classes through their entry procedures, from the classes compiled into the program.

// Bytes written by hand in a byte order (1 big-endian, 2 little-endian), to compare records with.
class RecordBytes {
public:
    explicit RecordBytes(unsigned int order) : fBig(order == 1) {}
    RecordBytes& U32(uint32_t value);
    RecordBytes& F32(float value);
    RecordBytes& F64(double value);
    RecordBytes& Zeros(size_t count);
    RecordBytes& Raw(const std::vector<uint8_t>& bytes);
    const std::vector<uint8_t>& Bytes() const { return fBytes; }

private:
    void Put(uint64_t value, size_t size);
    bool fBig;
    std::vector<uint8_t> fBytes;
};

// The record with its last level.size() bytes replaced by level.
std::vector<uint8_t> WithLevel(const std::vector<uint8_t>& record,
                               const std::vector<uint8_t>& level);

// Draws the object's content through its class's draw slot into the probe, for an event of the
// rectangle and angle that recommends the brush and the pen; the slot's status.
int DrawContent(const ZKObject* object, DrawingProbe* probe, const ZGRect& rect, double angle,
                const ZGBrush& brush, const ZGPen& pen);
// A solid brush of the colour.
ZGBrush Solid(ZGColor colour);

// Reads one object record from the bytes in the byte order, announcing the document version.
ZKObject* ObjectFromVersion(const std::vector<uint8_t>& record, unsigned int order,
                            unsigned int documentVersion);

// The one inspector panel the class binds itself, shown over the recording widget layer and
// editing the objects made from the arguments, as the inspector drives it.
class ClassPanel {
public:
    ClassPanel(const ZKClass* cls, std::initializer_list<const char*> arguments);
    // Edits objects made elsewhere; they stay the caller's.
    ClassPanel(const ZKClass* cls, const ZTObjectArray<ZKObject>& objects);
    ~ClassPanel();
    ClassPanel(const ClassPanel&) = delete;
    ClassPanel& operator=(const ClassPanel&) = delete;

    // Sends the event; returns it for its action name.
    ZKGUIEvent Send(ZKGUISignal signal, unsigned int controlID);
    // The user sets a control: the widget layer stores the value without echo, then reports it.
    ZKGUIEvent Change(unsigned int controlID, const char* value);
    ZKGUICtrlMirror* Control(unsigned int controlID) const;
    ZKGUIDescMirror* Panel() const { return fPanel; }
    template <class T>
    T* At(size_t i) const {
        return static_cast<T*>(fObjects[i]);
    }
    WidgetRecorder& Widgets() { return fWidgets; }

private:
    void Show(const ZKClass* cls);

    WidgetRecorder fWidgets;
    ZKGUIDescMirror* fPanel = nullptr;
    ZTObjectArray<ZKObject> fObjects;
    bool fOwnsObjects = true;
};

// The panel the class bound itself at set-up, or null.
ZKGUIDescMirror* OwnPanelOf(const ZKClass* cls);
