# The object model's sources. ZK_OBJECTS_INTERFACE_SOURCES is the interface side that the
# application and every plug-in bundle compile into themselves; ZK_OBJECTS_PLUGIN_ONLY_SOURCES
# are the plug-ins' forwarders of the application's services, which the application defines
# itself (engine/); ZK_OBJECTS_HOST_SOURCES is the application's side of the class system.
set(ZK_OBJECTS_INTERFACE_SOURCES
    draw/ZKDrawEvent.cpp
    draw/ZKDrawStyles.cpp
    draw/ZKFindParam.cpp
    plugin/SRSoundProvider.cpp
    plugin/ZKArgsText.cpp
    plugin/ZKClass.cpp
    plugin/ZKClassArray.cpp
    plugin/ZKClassID.cpp
    plugin/ZKGUICtrl.cpp
    plugin/ZKGUIDesc.cpp
    plugin/ZKGUIDialogs.cpp
    plugin/ZKHandler.cpp
    plugin/ZKInterfaceRecord.cpp
    plugin/ZKObject.cpp
)
set(ZK_OBJECTS_PLUGIN_ONLY_SOURCES
    plugin/WKServicesForward.cpp
)
set(ZK_OBJECTS_HOST_SOURCES
    context/ZKContextObject.cpp
    draw/ZGBoundsFromFindZone.cpp
    folders/ZKObjectAlgo.cpp
    folders/ZKObjectFolderRoot.cpp
    folders/ZKObjectFolderShape.cpp
    gui/ZKGUICtrlMirror.cpp
    gui/ZKGUIDescLanguage.cpp
    gui/ZKGUIDescMirror.cpp
    gui/ZKGUITools.cpp
    host/ZKClassBuilder.cpp
    host/ZKClassKernel.cpp
    host/ZKClassMgr.cpp
    host/ZKHandlerMirror.cpp
    host/ZKHostTables.cpp
    host/ZKInterfaceSizesCheck.cpp
    host/ZKObjectRoot.cpp
    layers/ZKObjectLayer.cpp
    layers/ZKObjectLayerBack.cpp
    layers/ZKObjectLayerFore.cpp
    layers/ZKObjectLayerGroup.cpp
    layers/ZKObjectLayerMarker.cpp
    layers/ZKObjectLayerSignal.cpp
    layers/ZKObjectLayerSpectro.cpp
    layers/ZKObjectLayerSymbol.cpp
    layers/ZKObjectMasterLayer.cpp
    layers/ZKObjectMarkerColour.cpp
    layers/ZKSymbolHitIndex.cpp
    linux/ZKPluginLoaderLinux.cpp
    shapes/ZKMagneticGrid.cpp
    shapes/ZKObjectMarker.cpp
    shapes/ZKObjectShape.cpp
    shapes/ZKObjectSymbol.cpp
    shapes/ZKObjectSymbolAlias.cpp
    shapes/ZKObjectSymbolGroup.cpp
    shapes/ZKObjectSymbolVect.cpp
    shapes/ZTObjectShapeArray.cpp
)
list(TRANSFORM ZK_OBJECTS_INTERFACE_SOURCES PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
list(TRANSFORM ZK_OBJECTS_PLUGIN_ONLY_SOURCES PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
list(TRANSFORM ZK_OBJECTS_HOST_SOURCES PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
