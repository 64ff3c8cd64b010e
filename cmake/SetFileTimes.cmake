# Run by CPack once the files are staged, before it packs them: every file and
# folder gets the time of the last commit (SOURCE_DATE_EPOCH when set), so two
# builds of the same sources pack the same bytes.
set(epoch "$ENV{SOURCE_DATE_EPOCH}")
if(epoch STREQUAL "")
  execute_process(COMMAND git -C "${CPACK_QUORVELLE_SOURCE_DIR}" log -1 --format=%ct
                  OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE git_failed)
  if(git_failed OR epoch STREQUAL "")
    # Sources outside git: the release day.
    set(epoch "${CPACK_QUORVELLE_RELEASE_EPOCH}")
  endif()
endif()
# CPack reads it for the times in the archives' own headers.
set(ENV{SOURCE_DATE_EPOCH} "${epoch}")
message(STATUS "file times: ${epoch} (${CPACK_TEMPORARY_DIRECTORY})")
execute_process(COMMAND find "${CPACK_TEMPORARY_DIRECTORY}" -exec touch -h -d "@${epoch}" {} +
                COMMAND_ERROR_IS_FATAL ANY)
