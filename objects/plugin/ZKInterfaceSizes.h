#pragma once

#include <array>

// The sizes of the built-in object classes as the plug-in interface publishes them, by the
// classes' fixed order: 0 ZKObject, 1 ZKObjectMasterLayer, 2 ZKObjectFolderRoot,
// 3 ZKObjectFolderShape, 4 ZKObjectLayer, 5 ZKObjectLayerBack, 6 ZKObjectLayerFore,
// 7 ZKObjectLayerGroup, 8 ZKObjectLayerMarker, 9 ZKObjectLayerSymbol, 10 ZKObjectLayerSignal,
// 11 ZKObjectLayerSpectro, 12 ZKObjectShape, 13 ZKObjectMarker, 14 ZKObjectSymbol,
// 15 ZKObjectSymbolAlias, 16 ZKObjectSymbolGroup, 17 ZKObjectSymbolVect, 18 ZKObjectAlgo.
// A plug-in's classes derive from these layouts, so the application checks at its start that
// its own classes have them.

inline constexpr unsigned int kZKInterfaceObjectCount = 19;
inline constexpr unsigned int kZKInterfaceIndexObject = 0;
inline constexpr unsigned int kZKInterfaceIndexObjectMasterLayer = 1;
inline constexpr unsigned int kZKInterfaceIndexFolderRoot = 2;
inline constexpr unsigned int kZKInterfaceIndexFolderShape = 3;
inline constexpr unsigned int kZKInterfaceIndexObjectLayer = 4;
inline constexpr unsigned int kZKInterfaceIndexObjectLayerBack = 5;
inline constexpr unsigned int kZKInterfaceIndexObjectLayerFore = 6;
inline constexpr unsigned int kZKInterfaceIndexObjectLayerGroup = 7;
inline constexpr unsigned int kZKInterfaceIndexObjectLayerMarker = 8;
inline constexpr unsigned int kZKInterfaceIndexObjectLayerSymbol = 9;
inline constexpr unsigned int kZKInterfaceIndexObjectLayerSignal = 10;
inline constexpr unsigned int kZKInterfaceIndexObjectLayerSpectro = 11;
inline constexpr unsigned int kZKInterfaceIndexObjectShape = 12;
inline constexpr unsigned int kZKInterfaceIndexObjectMarker = 13;
inline constexpr unsigned int kZKInterfaceIndexObjectSymbol = 14;
inline constexpr unsigned int kZKInterfaceIndexObjectSymbolAlias = 15;
inline constexpr unsigned int kZKInterfaceIndexObjectSymbolGroup = 16;
inline constexpr unsigned int kZKInterfaceIndexObjectSymbolVect = 17;
inline constexpr unsigned int kZKInterfaceIndexAlgo = 18;

// The published layouts by index; 0 for the classes the interface does not hold yet. The
// application checks each against its own class as it is built (objects/host/), so that a change
// of a class's fields cannot go unnoticed into the interface.
inline constexpr auto kZKInterfaceSizes = [] {
    std::array<unsigned int, kZKInterfaceObjectCount> sizes{};
    sizes[kZKInterfaceIndexObject] = 104;
    sizes[kZKInterfaceIndexObjectMasterLayer] = 128;  // adds its stamps and two layer arrays
    sizes[kZKInterfaceIndexFolderRoot] = 128;         // adds its array of authorised classes
    sizes[kZKInterfaceIndexFolderShape] = 104;
    sizes[kZKInterfaceIndexObjectLayer] = 112;
    sizes[kZKInterfaceIndexObjectLayerBack] = 128;
    sizes[kZKInterfaceIndexObjectLayerFore] = 136;
    sizes[kZKInterfaceIndexObjectLayerGroup] = 112;
    sizes[kZKInterfaceIndexObjectLayerMarker] = 152;
    sizes[kZKInterfaceIndexObjectLayerSymbol] = 136;
    sizes[kZKInterfaceIndexObjectLayerSignal] = 176;
    sizes[kZKInterfaceIndexObjectLayerSpectro] = 176;
    sizes[kZKInterfaceIndexObjectShape] = 120;
    sizes[kZKInterfaceIndexObjectMarker] = 160;
    sizes[kZKInterfaceIndexObjectSymbol] = 200;
    sizes[kZKInterfaceIndexObjectSymbolAlias] = 208;
    sizes[kZKInterfaceIndexObjectSymbolGroup] = 216;
    sizes[kZKInterfaceIndexObjectSymbolVect] = 312;
    sizes[kZKInterfaceIndexAlgo] = 104;
    return sizes;
}();

// The published size of the class at the index; 0 beyond the last class and for the classes
// that the interface does not hold yet.
constexpr unsigned int ZKSizeofInterfaceObject(unsigned int index) {
    return index < kZKInterfaceSizes.size() ? kZKInterfaceSizes[index] : 0;
}
