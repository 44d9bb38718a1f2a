#pragma once

#include "objects/plugin/ZKInterfaceRecord.h"

// The application's own host tables: the kernel host table with the services that exist (the
// entries of the layers still to come stay null, an absent service), the class table with the
// class services, and the tables of the action handler's and the GUI descriptions' mirrors.
class ZKHostTables {
public:
    // Points this image's interface-side globals (gZKWrap, ZKClass::sWrapper and the handler
    // and GUI table pointers) at the application's tables, as the engine start must before any
    // class is built.
    static void Install();

    // The kernel host table, whose log and user-interface entries the application fills.
    static ZKKernelHostTable& KernelTable();
    static const ZKClassTable& ClassTable();
    static const ZKHandlerTable& HandlerTable();
    static const ZKGUICtrlTable& GUICtrlTable();
    static const ZKGUIDescTable& GUIDescTable();
};
