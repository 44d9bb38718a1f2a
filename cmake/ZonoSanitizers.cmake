# Sanitizers apply to every target of the build, third-party sources built here included,
# so that instrumented and uninstrumented code never share containers.
# Line tables only (-g1): a report still names every frame's file and line, while full debug
# information (types, variables) costs a quarter of each file's compile time and most of the link's;
# a build for the debugger is a plain Debug one.
if(ZONO_SANITIZE)
    set(_zono_san_flags -fsanitize=${ZONO_SANITIZE} -fno-omit-frame-pointer -O1 -g1)
    if(ZONO_SANITIZE MATCHES "undefined")
        # GCC leaves a double converted to an integer it cannot hold out of "undefined"; the
        # numbers read from files and typed by users reach such conversions.
        list(APPEND _zono_san_flags -fsanitize=float-cast-overflow -fno-sanitize-recover=all)
    endif()
    add_compile_options(${_zono_san_flags})
    add_link_options(-fsanitize=${ZONO_SANITIZE})
    # Sanitized test programs are large, and the default linker spends minutes of a cold build on
    # them; LLVM's links them in about a third of the time. Release builds keep the default.
    include(CheckLinkerFlag)
    check_linker_flag(CXX -fuse-ld=lld ZONO_HAVE_LLD)
    if(ZONO_HAVE_LLD)
        add_link_options(-fuse-ld=lld)
    endif()
    # The tree's edits check the whole tree after each change in these builds only.
    add_compile_definitions(ZONO_TREE_DEBUG_CHECKS)
endif()

# The libraries the fuzz targets call are instrumented for coverage too, so this comes before
# any library is defined.
if(ZONO_FUZZ)
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined)
endif()
