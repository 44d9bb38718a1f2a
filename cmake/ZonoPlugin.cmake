# Plug-in bundles. Each bundle carries its own copy of the libraries it uses, bound inside it: the
# dynamic linker must never bind a plug-in's kernel to the host's and merge their static state.
# So a bundle is compiled hidden, hides everything of the static libraries it links, exports
# only "pluginMain" and leaves nothing undefined that its own libraries should have given. The
# host is never linked with -rdynamic (CMake adds it only for ENABLE_EXPORTS).

set(ZONO_PLUGIN_VERSION_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/ZonoPlugin.map)
set(ZONO_CHECK_EXPORTS_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/ZonoCheckExports.cmake)

# Compiles target as code for a bundle: position-independent and hidden.
function(zono_plugin_code target)
    set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
    target_compile_options(${target} PRIVATE -fvisibility=hidden -fvisibility-inlines-hidden)
endfunction()

# zono_add_exports_test(TARGET [EXPORTS symbol ...] [ONLY]): a test that reads the dynamic symbol
# table of TARGET's file with nm -D and fails when it names anything of our libraries other than
# EXPORTS, or lacks one of them; with ONLY, also when it defines anything else at all.
function(zono_add_exports_test target)
    cmake_parse_arguments(E "ONLY" "" "EXPORTS" ${ARGN})
    add_test(NAME exports.${target}
        COMMAND ${CMAKE_COMMAND} -DNM=${CMAKE_NM} -DFILE=$<TARGET_FILE:${target}>
            "-DEXPORTS=${E_EXPORTS}" -DONLY=${E_ONLY} -P ${ZONO_CHECK_EXPORTS_SCRIPT})
    set_tests_properties(exports.${target} PROPERTIES LABELS unit)
endfunction()

# zono_add_plugin(NAME SOURCES ... [LIBS ...]): the bundle NAME.bundle/Contents/x86_64-linux/NAME.so
# in the current binary folder, linked with its own kernel copy (zk_kernel_plugin) and LIBS,
# which must be plug-in copies too; a test checks what it exports.
function(zono_add_plugin name)
    cmake_parse_arguments(P "" "" "SOURCES;LIBS" ${ARGN})
    add_library(${name} MODULE ${P_SOURCES})
    set_target_properties(${name} PROPERTIES
        PREFIX ""
        SUFFIX ".so"
        LIBRARY_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/${name}.bundle/Contents/x86_64-linux
        LINK_DEPENDS ${ZONO_PLUGIN_VERSION_SCRIPT})
    zono_plugin_code(${name})
    zono_target_warnings(${name})
    target_link_libraries(${name} PRIVATE ${P_LIBS} zk_kernel_plugin)
    target_link_options(${name} PRIVATE
        -Wl,--exclude-libs,ALL -Wl,--version-script=${ZONO_PLUGIN_VERSION_SCRIPT})
    # GCC's sanitizer runtimes are shared libraries that the bundle itself links, so nothing
    # stays undefined. Clang links its runtimes into the executable only: a sanitized bundle's
    # calls into them are left for the loader, and --no-undefined would refuse every one.
    if(NOT (ZONO_SANITIZE AND CMAKE_CXX_COMPILER_ID MATCHES "Clang"))
        target_link_options(${name} PRIVATE -Wl,--no-undefined)
    endif()
    zono_add_exports_test(${name} EXPORTS pluginMain ONLY)
endfunction()
