# GoogleTest from Debian's sources, built with the same flags (and sanitizers) as our code.
if(EXISTS /usr/src/googletest/CMakeLists.txt)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
    set(ZONO_GTEST_MAIN gtest_main)
    set(ZONO_GMOCK gmock)
else()
    find_package(GTest REQUIRED)
    set(ZONO_GTEST_MAIN GTest::gtest_main)
    set(ZONO_GMOCK GTest::gmock)
endif()

# Suites whose name ends in "Threads" are labelled "threads" and also run under
# ThreadSanitizer; zono_threads_tests builds the programs that hold such suites.
add_custom_target(zono_threads_tests)
# The programs whose cases are labelled "gui": scripts/test builds only these in its Release tree,
# to run the window tests at the speed users run the program.
add_custom_target(zono_gui_tests)

# A sanitized test program takes about half a second to start and to scan for leaks at exit, more
# than most of its cases take to run; one process per case would spend most of the test run
# starting programs. So each program is registered as a few CTest entries, each running one
# GoogleTest shard of its cases (GTEST_TOTAL_SHARDS, GTEST_SHARD_INDEX), their number counted from
# the program's list of cases when CTest runs (ZonoTestShards.cmake): a few seconds of work each.
set(ZONO_CASES_PER_SHARD 50)
# Cases of "Threads" suites wait on workers for seconds each, and ThreadSanitizer slows them more.
set(ZONO_THREADS_CASES_PER_SHARD 4)
set(ZONO_TEST_SHARDS_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/ZonoTestShards.cmake)

# The shards of program name's cases that filter selects, labelled label; with SERIAL, CTest runs
# them while nothing else runs.
function(zono_add_test_shards name label filter cases_per_shard)
    set(entry ${name}.${label})
    set(serial FALSE)
    if("SERIAL" IN_LIST ARGN)
        set(entry ${name}.${label}.serial)
        set(serial TRUE)
    endif()
    set(base ${CMAKE_CURRENT_BINARY_DIR}/${entry})
    file(GENERATE OUTPUT ${base}.shards.cmake CONTENT
"include([==[${ZONO_TEST_SHARDS_SCRIPT}]==])
zono_test_shards(
    NAME [==[${entry}]==]
    SERIAL ${serial}
    PROGRAM [==[$<TARGET_FILE:${name}>]==]
    WORKING_DIRECTORY [==[${CMAKE_SOURCE_DIR}]==]
    TMPDIR [==[${ZONO_TEST_TMPDIR}]==]
    LABEL [==[${label}]==]
    FILTER [==[${filter}]==]
    CASES_PER_SHARD ${cases_per_shard}
    COUNT_FILE [==[${base}.cases]==]
    REGISTRATION [==[${base}.shards.cmake]==])
")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${base}.shards.cmake)
endfunction()

# Parsing GoogleTest's header and the standard library's is about half of a test file's compile
# time at -O0, and a cold build compiles some two hundred test files: they are parsed once for the
# whole build, into one precompiled header that every test program reuses. The programs differ in
# definitions, but none of them is a name these headers use, so the compiler accepts the one header
# for all (it would parse the headers again, silently, for a file where one did). Only these
# public headers are forced into every test file, never the product's own, whose includes the test
# files must keep stating.
set(ZONO_TEST_PRECOMPILED_HEADERS
    <gtest/gtest.h>
    <algorithm> <atomic> <chrono> <cmath> <cstdint> <cstring> <filesystem> <functional>
    <limits> <map> <memory> <string> <thread> <vector>)
file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/zono_test_pch.cpp CONTENT "// The test programs' shared precompiled header is made beside this empty file.\n")

# Made with the first test program, in its folder, so that it takes the test code's options: a
# header compiled at another optimisation level is not used, and the compiler parses the headers
# again for every file.
function(zono_test_pch_once)
    if(TARGET zono_test_pch)
        return()
    endif()
    add_library(zono_test_pch OBJECT ${CMAKE_BINARY_DIR}/zono_test_pch.cpp)
    target_link_libraries(zono_test_pch PRIVATE ${ZONO_GMOCK} ${ZONO_GTEST_MAIN})
    target_precompile_headers(zono_test_pch PRIVATE ${ZONO_TEST_PRECOMPILED_HEADERS})
    zono_target_warnings(zono_test_pch)
endfunction()

# The programs that open windows include JUCE's GUI headers in most of their files: they share a
# second header that holds those too, made with JUCE's definitions, which every such program has.
function(zono_test_gui_pch_once)
    if(TARGET zono_test_gui_pch)
        return()
    endif()
    add_library(zono_test_gui_pch OBJECT ${CMAKE_BINARY_DIR}/zono_test_pch.cpp)
    target_link_libraries(zono_test_gui_pch PRIVATE ${ZONO_GMOCK} ${ZONO_GTEST_MAIN} zono_juce)
    target_precompile_headers(zono_test_gui_pch PRIVATE ${ZONO_TEST_PRECOMPILED_HEADERS}
                              ${ZONO_JUCE_GUI_PRECOMPILED_HEADERS})
    zono_target_warnings(zono_test_gui_pch)
endfunction()

# The test code's precompiled header, the one with JUCE's GUI headers when gui is true, and its
# warnings.
function(zono_test_compile_options name gui)
    if(gui AND ZONO_JUCE_GUI)
        zono_test_gui_pch_once()
        target_precompile_headers(${name} REUSE_FROM zono_test_gui_pch)
        target_compile_options(${name} PRIVATE -Winvalid-pch)
    else()
        zono_test_pch_once()
        target_precompile_headers(${name} REUSE_FROM zono_test_pch)
    endif()
    zono_target_warnings(${name})
endfunction()

# zono_add_test_objects(NAME SOURCES ... LIBS ... [GUI]): a support file that several test
# programs share (fixtures, test classes, environments), compiled once, with the test programs'
# options and precompiled header, for the programs to list as $<TARGET_OBJECTS:NAME> where they
# listed the file. Objects rather than a static library: several of these files register
# GoogleTest environments or classes through static initialisers, which a library member that
# nothing names would lose. CMake links such objects before the program's own, in the order
# listed: a file whose environment must register after one of the program's own files stays in
# the program's list. LIBS give the include folders and definitions; the programs still link what
# the objects need.
function(zono_add_test_objects name)
    cmake_parse_arguments(T "GUI" "" "SOURCES;LIBS" ${ARGN})
    add_library(${name} OBJECT ${T_SOURCES})
    target_link_libraries(${name} PRIVATE ${T_LIBS} ${ZONO_GMOCK} ${ZONO_GTEST_MAIN})
    zono_test_compile_options(${name} ${T_GUI})
endfunction()

# zono_add_test(NAME SOURCES ... LIBS ... [THREADS] [GUI] [CASES_PER_SHARD n]); THREADS: the
# program has "...Threads" suites; GUI: the program opens windows, so its cases are labelled "gui"
# (scripts/test runs them under xvfb-run) instead of "unit"; CASES_PER_SHARD: fewer cases a shard
# for a program whose cases run long, so that they spread over the cores.
function(zono_add_test name)
    cmake_parse_arguments(T "THREADS;GUI" "CASES_PER_SHARD" "SOURCES;LIBS" ${ARGN})
    if(NOT T_CASES_PER_SHARD)
        set(T_CASES_PER_SHARD ${ZONO_CASES_PER_SHARD})
    endif()
    set(sources ${T_SOURCES})
    if(T_THREADS AND ZONO_SANITIZE MATCHES "thread")
        # ThreadSanitizer runs only the "Threads" suites, so there a program is built from the test
        # files that hold them and the support files beside them (fixtures, environments), not
        # from every test file: the rest would be compiled only to be filtered out at run time.
        set(sources)
        foreach(source IN LISTS T_SOURCES)
            if(source MATCHES "Test\\.cpp$")
                # A suite added to a file later must reach the build.
                set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
                file(STRINGS ${CMAKE_CURRENT_SOURCE_DIR}/${source} suites REGEX "Threads *,")
                if(NOT suites)
                    continue()
                endif()
            endif()
            list(APPEND sources ${source})
        endforeach()
    endif()
    add_executable(${name} ${sources})
    target_link_libraries(${name} PRIVATE ${T_LIBS} ${ZONO_GMOCK} ${ZONO_GTEST_MAIN})
    zono_test_compile_options(${name} ${T_GUI})
    set(label unit)
    if(T_GUI)
        set(label gui)
        add_dependencies(zono_gui_tests ${name})
    endif()
    if(T_GUI)
        # Cases of suites whose name ends in "Serial" move the pointer across windows: another
        # program's window on the shared test display would take their events, so they run alone.
        zono_add_test_shards(${name} ${label} "-*Threads.*:*Serial.*" ${T_CASES_PER_SHARD})
        zono_add_test_shards(${name} ${label} "*Serial.*" ${T_CASES_PER_SHARD} SERIAL)
    else()
        zono_add_test_shards(${name} ${label} "-*Threads.*" ${T_CASES_PER_SHARD})
    endif()
    if(T_THREADS)
        add_dependencies(zono_threads_tests ${name})
        zono_add_test_shards(${name} threads "*Threads.*" ${ZONO_THREADS_CASES_PER_SHARD})
    endif()
endfunction()
