# The document tree's sources. They are compiled into the object model's library (zk_objects):
# nodes own objects and delete them through their class, and objects read their node, its view
# states and node arrays, so neither side builds without the other.
set(ZK_TREE_SOURCES
    actions/ZKTreeActionParam.cpp
    core/ZKTree.cpp
    core/ZKTreeEdits.cpp
    history/ZKHistoryFile.cpp
    history/ZKTreeHistory.cpp
    history/ZKTreeHistoryAction.cpp
    history/ZKTreeHistoryActions.cpp
    handler/ZKTreeHandler.cpp
    models/ZKTreeSelModel.cpp
    nodes/ZKNode.cpp
    nodes/ZKNodeAllocator.cpp
    nodes/ZKNodeArray.cpp
    nodes/ZKNodeID.cpp
    nodes/ZKNodeIDArray.cpp
    nodes/ZKNodeLinkLog.cpp
    nodes/ZKTreeRenum.cpp
    notifier/ZKTreeNotifier.cpp
    selections/ZKTreeSel.cpp
    selections/ZKTreeSelCache.cpp
    selections/ZKTreePasteboard.cpp
    states/ZKNodeNState.cpp
    states/ZKNStateProperties.cpp
    states/ZKSearchObjectsParam.cpp
    states/ZKTreeNState.cpp
)
list(TRANSFORM ZK_TREE_SOURCES PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
