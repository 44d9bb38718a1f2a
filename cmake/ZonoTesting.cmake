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
include(GoogleTest)

# Suites whose name ends in "Threads" are labelled "threads" and also run under
# ThreadSanitizer; zono_threads_tests builds the programs that hold such suites.
add_custom_target(zono_threads_tests)

# zono_add_test(NAME SOURCES ... LIBS ... [THREADS]); THREADS: the program has "...Threads" suites.
function(zono_add_test name)
    cmake_parse_arguments(T "THREADS" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE ${T_LIBS} ${ZONO_GMOCK} ${ZONO_GTEST_MAIN})
    zono_target_warnings(${name})
    gtest_discover_tests(${name}
        DISCOVERY_MODE PRE_TEST
        TEST_FILTER "-*Threads.*"
        PROPERTIES LABELS unit
        WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
    if(T_THREADS)
        add_dependencies(zono_threads_tests ${name})
        gtest_discover_tests(${name}
            DISCOVERY_MODE PRE_TEST
            TEST_FILTER "*Threads.*"
            PROPERTIES LABELS threads
            WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
    endif()
endfunction()
