# The product's libraries compile in batches of sources (unity build): most of an object's time goes
# to parsing the same headers, which a batch parses once. Every tree builds this way, developers'
# too, so that file-local names two sources of one batch both define fail for everyone.
# ZONO_UNITY_BUILD=OFF compiles one object per source again, e.g. to check that each source
# includes what it uses.
option(ZONO_UNITY_BUILD "Compile the product's libraries in batches of sources" ON)
set(ZONO_UNITY_BATCH_SIZE 12)

# Sources whose file-local names (in an anonymous namespace or static) repeat those of another
# source of their library compile alone: the class files that each register their class through
# their own sClass, DeclareSlots and kReservedBytes, the panels and dialogs that each name their
# layout constants and locale domain alike, the file readers that each answer their extensions.
# Renaming these per file would only make the idiom harder to read.
function(zono_unity_build_alone dir)
    list(TRANSFORM ARGN PREPEND ${PROJECT_SOURCE_DIR}/)
    set_source_files_properties(${ARGN} DIRECTORY ${PROJECT_SOURCE_DIR}/${dir}
        PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()
