# JUCE 7 from Debian, compiled once into one static library, zono_juce, that every JUCE user of
# the product links: JUCE's modules are source libraries, and each target that linked them would
# compile them again. zono_juce links the modules PRIVATE (so their sources are compiled here
# only) and hands on their include folder, their "module available" flags and the definitions
# that every target including JUCE must share.
find_package(JUCE CONFIG REQUIRED)

# The GUI modules take longer to compile than the rest of JUCE and the whole product together,
# and only the device selector (and the application) needs them: a build of the threads tests
# alone turns them off.
option(ZONO_JUCE_GUI "Compile JUCE's GUI modules and what needs them" ON)
set(ZONO_JUCE_MODULES
    juce_core
    juce_events
    juce_data_structures
    juce_audio_basics
    juce_audio_devices
)
if(ZONO_JUCE_GUI)
    list(APPEND ZONO_JUCE_MODULES
        juce_graphics
        juce_gui_basics
        juce_gui_extra
        juce_audio_formats
        juce_audio_processors
        juce_audio_utils)
endif()

set(ZONO_JUCE_DEFINITIONS
    JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
    JUCE_STANDALONE_APPLICATION=1
    $<IF:$<CONFIG:Debug>,DEBUG=1 _DEBUG=1,NDEBUG=1 _NDEBUG=1>
    # Modal dialogs run nested loops; sound files go through the engine's own readers, and
    # nothing reaches the network.
    JUCE_MODAL_LOOPS_PERMITTED=1
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_USE_FLAC=0
    JUCE_USE_OGGVORBIS=0
    JUCE_USE_MP3AUDIOFORMAT=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
)

# JUCE's own sources need a translation unit to hang on. Written only when its text differs, so
# that configuring an unchanged tree again (as scripts/run does at every start) rebuilds nothing.
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/zono_juce/zono_juce.cpp
    CONTENT "// The JUCE modules' sources are compiled into this library through its links.\n")
add_library(zono_juce STATIC ${CMAKE_BINARY_DIR}/zono_juce/zono_juce.cpp)
set(_zono_juce_module_targets)
set(_zono_juce_available)
foreach(module IN LISTS ZONO_JUCE_MODULES)
    list(APPEND _zono_juce_module_targets juce::${module})
    list(APPEND _zono_juce_available JUCE_MODULE_AVAILABLE_${module}=1)
endforeach()
target_link_libraries(zono_juce PRIVATE ${_zono_juce_module_targets})
# Debian builds JUCE's image loaders over the system's libpng and libjpeg, but the graphics
# module's description does not name them, so nothing would put them after this library on the
# link line (the modules' own libraries, ALSA, FreeType, zlib, come through the links above; the
# X11 libraries are opened at run time). Linked PRIVATE, a static library still hands them on to
# every program that links it.
if(ZONO_JUCE_GUI)
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(ZONO_JUCE_IMAGE_LIBS REQUIRED IMPORTED_TARGET libpng libjpeg)
    target_link_libraries(zono_juce PRIVATE PkgConfig::ZONO_JUCE_IMAGE_LIBS)
endif()
target_compile_definitions(zono_juce PUBLIC ${ZONO_JUCE_DEFINITIONS} ${_zono_juce_available})
# JUCE's headers are third-party code: our warnings do not apply to them.
target_include_directories(zono_juce SYSTEM PUBLIC
    $<TARGET_PROPERTY:juce::juce_core,INTERFACE_INCLUDE_DIRECTORIES>)
# JUCE's sources are most of a cold build's compile time (its GUI modules alone take longer than
# the whole product): in the sanitizer builds, which only run the tests, they are compiled without
# optimisation and without debug information, in about half the time, still under the same
# sanitizers as everything else. Every other build compiles them with its own flags, since the
# program runs its audio thread and paints its windows through them.
# The undefined-behaviour checks look for faults in the code they are compiled into, and JUCE is
# not ours to mend; they cost a third of its compile time. The address checks stay, because they
# are what catches JUCE reaching one of our components or listeners after we freed it.
if(ZONO_SANITIZE)
    target_compile_options(zono_juce PRIVATE -O0 -g0)
    if(ZONO_SANITIZE MATCHES "undefined")
        target_compile_options(zono_juce PRIVATE -fno-sanitize=undefined,float-cast-overflow)
    endif()
endif()

# Parsing JUCE's GUI headers is most of the compile time of a file that includes them, and the
# widgets, the shell and their GUI tests have well over a hundred such files: each of those
# targets parses the headers once, into a precompiled header. The compiler would silently parse
# the headers again for every file where the header could not be used; -Winvalid-pch says so.
set(ZONO_JUCE_GUI_PRECOMPILED_HEADERS <juce_gui_basics/juce_gui_basics.h>)
function(zono_juce_gui_precompiled target)
    if(ZONO_JUCE_GUI)
        target_precompile_headers(${target} PRIVATE ${ZONO_JUCE_GUI_PRECOMPILED_HEADERS})
        target_compile_options(${target} PRIVATE -Winvalid-pch)
    endif()
endfunction()
