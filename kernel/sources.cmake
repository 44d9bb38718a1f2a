# The kernel's sources, in one list that the host's library and the plug-ins' own copy share.
# ZK_KERNEL_HOST_ONLY_SOURCES holds what no plug-in uses.
set(ZK_KERNEL_SOURCES
    containers/ZKArgs.cpp
    linux/ZKLinux.cpp
    system/ZKLog.cpp
    system/ZKSys.cpp
    text/ZKString.cpp
    text/ZKStringArray.cpp
    text/ZKStringEncoding.cpp
)
set(ZK_KERNEL_HOST_ONLY_SOURCES
    containers/ZKCStringCollection.cpp
)
list(TRANSFORM ZK_KERNEL_SOURCES PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
list(TRANSFORM ZK_KERNEL_HOST_ONLY_SOURCES PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
