# The kernel's sources, in one list that the host's library and the plug-ins' own copy share.
# ZK_KERNEL_HOST_ONLY_SOURCES holds what no plug-in uses. The graphics library's geometry values
# are built here too: the kernel's text and file forms carry them.
set(ZK_KERNEL_SOURCES
    ../graphics/geometry/ZGAffineTransform.cpp
    ../graphics/geometry/ZGGeometry.cpp
    containers/ZKArgs.cpp
    files/ZKDirectoryParser.cpp
    files/ZKFile.cpp
    files/ZKFileChunk.cpp
    files/ZKFileMmap.cpp
    files/ZKFilePath.cpp
    files/ZKFilePathArray.cpp
    files/ZKFileTyped.cpp
    files/ZKFileUtils.cpp
    files/ZKSystemPath.cpp
    files/ZKFileWindow.cpp
    files/ZKMemoryBlockFileForm.cpp
    files/ZKStringFileForm.cpp
    linux/ZKDirectoryReaderLinux.cpp
    linux/ZKFileLinux.cpp
    linux/ZKFileUtilsLinux.cpp
    linux/ZKLinux.cpp
    linux/ZKMapGuardLinux.cpp
    memory/ZKMemoryBlock.cpp
    system/ZKLog.cpp
    system/ZKSys.cpp
    text/ZKScopedPrintfFloatSepAsDot.cpp
    text/ZKString.cpp
    text/ZKStringArray.cpp
    text/ZKStringEncoding.cpp
    text/ZKStringForms.cpp
    text/ZKStringUtils.cpp
    values/ZKDigest.cpp
    values/ZKDictionary.cpp
    values/ZKValue.cpp
    values/ZKValueArray.cpp
    values/ZKValueHelpers.cpp
)
set(ZK_KERNEL_HOST_ONLY_SOURCES
    containers/ZKCStringCollection.cpp
    files/ZKFileBytesDigest.cpp
    linux/ZKProcessLinux.cpp
    linux/ZKThreadLinux.cpp
    threads/ZKIdlingCenter.cpp
    threads/ZKIdlingClient.cpp
    threads/ZKIdlingLoop.cpp
    threads/ZKThread.cpp
    threads/ZKThreadClient.cpp
    values/ZKBase64.cpp
    values/ZKDictionaryXml.cpp
    values/ZKTimeIntv.cpp
    values/ZKXmlCheckedParse.cpp
    values/ZKXmlDepthScan.cpp
    values/ZKXmlProperties.cpp
)
list(TRANSFORM ZK_KERNEL_SOURCES PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
list(TRANSFORM ZK_KERNEL_HOST_ONLY_SOURCES PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
