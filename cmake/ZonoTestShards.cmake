# Read by CTest, not by the build (through each test program's TEST_INCLUDE_FILES entry): registers
# the shards of one GoogleTest program.
#
# zono_test_shards(NAME name PROGRAM file WORKING_DIRECTORY dir TMPDIR dir LABEL label
#                  FILTER filter CASES_PER_SHARD n COUNT_FILE file REGISTRATION file [SERIAL bool])
# registers ceil(cases / n) entries named NAME (one shard) or NAME.1, NAME.2, ... that run PROGRAM
# on the cases FILTER selects, each entry one GoogleTest shard of them with TMPDIR set to the
# folder, so that its temporary files stay in the build tree, and the fixture zono_test_tmpdir
# required, whose cleanup checks that they left the folder empty; nothing when FILTER selects
# no case. The number of cases is kept in COUNT_FILE and counted again when PROGRAM or REGISTRATION
# (the file that calls this) is newer. A program that cannot list its cases is registered as one
# entry that runs them all, so that the failure shows in the results; one that is not built, as an
# entry that fails.
function(zono_test_shards)
    cmake_parse_arguments(S ""
        "NAME;PROGRAM;WORKING_DIRECTORY;TMPDIR;LABEL;FILTER;CASES_PER_SHARD;COUNT_FILE;REGISTRATION;SERIAL"
        ""
        ${ARGN})
    if(NOT EXISTS "${S_PROGRAM}")
        add_test("${S_NAME}_NOT_BUILT" "${S_NAME}_NOT_BUILT")
        set_tests_properties("${S_NAME}_NOT_BUILT" PROPERTIES LABELS "${S_LABEL}")
        return()
    endif()
    if(NOT EXISTS "${S_COUNT_FILE}" OR NOT "${S_COUNT_FILE}" IS_NEWER_THAN "${S_PROGRAM}"
       OR NOT "${S_COUNT_FILE}" IS_NEWER_THAN "${S_REGISTRATION}")
        execute_process(COMMAND "${S_PROGRAM}" --gtest_list_tests "--gtest_filter=${S_FILTER}"
            WORKING_DIRECTORY "${S_WORKING_DIRECTORY}"
            OUTPUT_VARIABLE listing ERROR_QUIET RESULT_VARIABLE status TIMEOUT 300)
        if(NOT status EQUAL 0)
            add_test("${S_NAME}" "${S_PROGRAM}" "--gtest_filter=${S_FILTER}")
            set_tests_properties("${S_NAME}" PROPERTIES
                LABELS "${S_LABEL}" WORKING_DIRECTORY "${S_WORKING_DIRECTORY}"
                ENVIRONMENT "TMPDIR=${S_TMPDIR}" FIXTURES_REQUIRED zono_test_tmpdir)
            return()
        endif()
        # The listing names each suite at the start of a line and its cases below it, indented.
        string(REPLACE ";" "" listing "\n${listing}")
        string(REGEX MATCHALL "\n  [^\n]+" cases "${listing}")
        list(LENGTH cases count)
        file(WRITE "${S_COUNT_FILE}" "${count}")
    endif()
    file(READ "${S_COUNT_FILE}" count)
    if(count EQUAL 0)
        return()
    endif()
    math(EXPR shards "(${count} + ${S_CASES_PER_SHARD} - 1) / ${S_CASES_PER_SHARD}")
    foreach(index RANGE 1 ${shards})
        set(name "${S_NAME}")
        set(environment "TMPDIR=${S_TMPDIR}")
        if(shards GREATER 1)
            set(name "${S_NAME}.${index}")
            math(EXPR shard "${index} - 1")
            list(APPEND environment "GTEST_TOTAL_SHARDS=${shards}" "GTEST_SHARD_INDEX=${shard}")
        endif()
        add_test("${name}" "${S_PROGRAM}" "--gtest_filter=${S_FILTER}")
        set_tests_properties("${name}" PROPERTIES
            LABELS "${S_LABEL}" WORKING_DIRECTORY "${S_WORKING_DIRECTORY}"
            ENVIRONMENT "${environment}" FIXTURES_REQUIRED zono_test_tmpdir)
        if(S_SERIAL)
            set_tests_properties("${name}" PROPERTIES RUN_SERIAL TRUE)
        endif()
    endforeach()
endfunction()
