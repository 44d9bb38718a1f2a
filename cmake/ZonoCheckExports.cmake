# cmake -DNM=nm -DFILE=binary -DEXPORTS="a;b" -DONLY=ON|OFF -P ZonoCheckExports.cmake
# Reads FILE's dynamic symbol table. Fails when a symbol names one of our libraries (a kernel,
# graphics or template type, a kZ constant, the arh helpers) or is "pluginMain" without being
# listed in EXPORTS, when a listed symbol is not defined, and with ONLY when anything other than
# EXPORTS is defined.

execute_process(COMMAND ${NM} -D -C ${FILE}
    OUTPUT_VARIABLE table ERROR_VARIABLE errors RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "${NM} -D ${FILE} failed: ${errors}")
endif()

set(ours_regex "(^|[^A-Za-z0-9_])(k?Z[GKT][A-Z][A-Za-z0-9_]*|arh::|pluginMain)")
string(REPLACE "\n" ";" lines "${table}")
set(defined "")
set(faults "")
foreach(line IN LISTS lines)
    if(NOT line MATCHES "^([0-9a-fA-F]*) +([A-Za-z]) (.+)$")
        continue()
    endif()
    set(address "${CMAKE_MATCH_1}")
    set(symbol "${CMAKE_MATCH_3}")
    if(NOT address STREQUAL "")
        list(APPEND defined "${symbol}")
    endif()
    list(FIND EXPORTS "${symbol}" listed)
    if(listed EQUAL -1)
        if(symbol MATCHES "${ours_regex}")
            list(APPEND faults "names our code: ${line}")
        elseif(ONLY AND NOT address STREQUAL "")
            list(APPEND faults "defined beside the exports: ${line}")
        endif()
    elseif(address STREQUAL "")
        list(APPEND faults "not defined: ${line}")
    endif()
endforeach()
foreach(symbol IN LISTS EXPORTS)
    list(FIND defined "${symbol}" found)
    if(found EQUAL -1)
        list(APPEND faults "missing export: ${symbol}")
    endif()
endforeach()

if(faults)
    list(JOIN faults "\n  " text)
    message(FATAL_ERROR "${FILE}:\n  ${text}")
endif()
message(STATUS "${FILE}: exports ${EXPORTS}")
