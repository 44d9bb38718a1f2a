#pragma once

// Status codes of the class system and the objects. Errors are negative, warnings positive.

inline constexpr int kZKErrObjWrongKind = -787;         // an object made of another kind than asked
inline constexpr int kZKErrObjNoDocument = -788;        // an object outside any document
inline constexpr int kZKErrObjAbstract = -789;          // creating an object of an abstract class
inline constexpr int kZKErrObjUnknownClass = -790;      // creating an object of an unknown class
inline constexpr int kZKErrClassEntryFailed = -791;     // an entry procedure returned an error
inline constexpr int kZKErrClassBadInterface = -792;    // an interface version that is refused
inline constexpr int kZKErrClassBadID = -793;           // a class ID that fails the check
inline constexpr int kZKErrClassClosed = -794;          // naming a class after registration
inline constexpr int kZKErrClassNoSuper = -795;         // a super class that is missing
inline constexpr int kZKErrClassDuplicate = -796;       // two classes with one ID
inline constexpr int kZKErrClassTooMany = -797;         // a class beyond the 64th
inline constexpr int kZKErrClassRegistryClosed = -798;  // registering after completion
inline constexpr int kZKErrClassInternal = -799;        // a fault in a built-in class

inline constexpr int kZKWarnObjWrongContext = 602;       // an object given another context
inline constexpr int kZKWarnClassRootSlotMissing = 701;  // the root class lacks a slot
inline constexpr int kZKWarnObjCantInit = 702;           // an initialisation chain failed
inline constexpr int kZKWarnObjCantReinit = 703;         // re-reading an object failed
inline constexpr int kZKWarnObjDeleteHeld = 708;         // deleting an object that is held
inline constexpr int kZKWarnObjDeleteOwned = 709;        // deleting an object its node owns

// GUI descriptions of panels and controls. −396 also refuses a text inserted into a creation
// text or a command that would change its words (objects/plugin/ZKArgsText.h).
inline constexpr int kZKErrGUIUnknownType = -394;    // a control kind that does not exist
inline constexpr int kZKErrGUINoType = -395;         // a control description without kind
inline constexpr int kZKErrGUIBadParameter = -396;   // a value that its form rejects
inline constexpr int kZKErrGUIBadArgument = -397;    // a word that names no option
inline constexpr int kZKErrGUINoWidgetLayer = -399;  // a native panel asked for before the widgets
inline constexpr int kZKWarnGUIDuplicateID = 301;    // a second control with one ID in a panel

// Loading a plug-in bundle failed.
inline constexpr int kZKErrPluginCantLoad = -568;

// The sound access of analysis code (objects/plugin/SRSoundProvider.h). The host table's sound
// entries answer kSRErrNoProvider, unlogged, for an identifier that names no provider.
inline constexpr int kSRErrNoProvider = -1;
inline constexpr int kSRErrSoundTimeOut = -497;    // the sound did not load far enough in time
inline constexpr int kSRErrSoundCantRead = -498;   // copying frames failed
inline constexpr int kSRErrSoundNotOpened = -499;  // no provider, or its file is missing
