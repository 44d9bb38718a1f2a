# Run by CTest (cmake -DFOLDER=... -P) after every test that sets TMPDIR to the tests' temporary
# folder, as the cleanup of their fixture: fails when a test left anything there, naming what,
# and removes it, so that the next run starts from an empty folder. A test leaves nothing behind.
file(GLOB left LIST_DIRECTORIES true "${FOLDER}/*" "${FOLDER}/.*")
if(left)
    list(JOIN left "\n  " names)
    file(REMOVE_RECURSE ${left})
    message(FATAL_ERROR "The tests left these in their temporary folder (now removed):\n  ${names}")
endif()
