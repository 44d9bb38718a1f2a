# The object model's sources. The host's library holds all of them; the interface side that
# every plug-in also compiles lives in objects/plugin/.
set(ZK_OBJECTS_SOURCES
    gui/ZKGUIDescLanguage.cpp
)
list(TRANSFORM ZK_OBJECTS_SOURCES PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
