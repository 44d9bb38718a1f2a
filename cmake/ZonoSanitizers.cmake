# Sanitizers apply to every target of the build, third-party sources built here included,
# so that instrumented and uninstrumented code never share containers.
if(ZONO_SANITIZE)
    set(_zono_san_flags -fsanitize=${ZONO_SANITIZE} -fno-omit-frame-pointer -O1 -g)
    if(ZONO_SANITIZE MATCHES "undefined")
        # GCC leaves a double converted to an integer it cannot hold out of "undefined"; the
        # numbers read from files and typed by users reach such conversions.
        list(APPEND _zono_san_flags -fsanitize=float-cast-overflow -fno-sanitize-recover=all)
    endif()
    add_compile_options(${_zono_san_flags})
    add_link_options(-fsanitize=${ZONO_SANITIZE})
    # The tree's edits check the whole tree after each change in these builds only.
    add_compile_definitions(ZONO_TREE_DEBUG_CHECKS)
endif()

# The libraries the fuzz targets call are instrumented for coverage too, so this comes before
# any library is defined.
if(ZONO_FUZZ)
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined)
endif()
