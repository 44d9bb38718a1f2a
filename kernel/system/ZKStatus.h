#pragma once

// Status codes of the kernel library. 0 is success, negative an error, positive a warning.
// Each failure is logged once, where it happens, with the code and its message.

inline constexpr int kZKNoErr = 0;
inline constexpr int kZKErrGeneric = -1;

inline constexpr int kZKErrXmlUnknownElement = -866;
inline constexpr int kZKErrXmlBadStructure = -867;
inline constexpr int kZKErrXmlBadVersion = -868;
inline constexpr int kZKErrXmlCantWrite = -869;
inline constexpr int kZKErrXmlCantRead = -870;
inline constexpr int kZKErrKeyExists = -872;
inline constexpr int kZKErrKeyNotFound = -873;
inline constexpr int kZKErrKeyInvalid = -874;
inline constexpr int kZKErrBadItemCount = -875;
inline constexpr int kZKErrChunkVersion = -878;
inline constexpr int kZKErrByteOrder = -879;
inline constexpr int kZKErrChunkSignature = -880;
inline constexpr int kZKErrDataTooBig = -881;
inline constexpr int kZKErrMapOutOfBounds = -882;
inline constexpr int kZKErrMapBadOffset = -883;
inline constexpr int kZKErrMapFailed = -884;
inline constexpr int kZKErrFileGetSize = -885;
inline constexpr int kZKErrFileSetSize = -886;
inline constexpr int kZKErrFileGetPos = -887;
inline constexpr int kZKErrFileSetPos = -888;
inline constexpr int kZKErrFileWrite = -889;
inline constexpr int kZKErrFileRead = -890;
inline constexpr int kZKErrFileCantOpen = -891;
inline constexpr int kZKErrFileAlreadyOpen = -892;
inline constexpr int kZKErrFileNotOpen = -893;
inline constexpr int kZKErrThreadStart = -894;
inline constexpr int kZKErrResourceNotFound = -895;
inline constexpr int kZKErrFileInfo = -896;
inline constexpr int kZKErrDirNotFound = -897;
inline constexpr int kZKErrPathEncoding = -898;

inline constexpr int kZKWarnDirSkipped = 897;
inline constexpr int kZKWarnPathEncoding = 898;
// A replacement saved without the owner, group or permission bits of the file it replaced.
inline constexpr int kZKWarnAccessNotKept = 899;
