# Records (MODE=record) or checks (MODE=check) the SHA-256 of the program
# folder's own database, DATABASE, in RECORD: the tests run on copies of the
# delivered database and must leave the user's byte for byte.
if(EXISTS "${DATABASE}")
  file(SHA256 "${DATABASE}" state)
else()
  set(state "no database")
endif()
if(MODE STREQUAL "record")
  file(WRITE "${RECORD}" "${state}")
else()
  file(READ "${RECORD}" recorded)
  if(NOT recorded STREQUAL state)
    message(FATAL_ERROR "The tests changed the program's database ${DATABASE} "
                        "(before: ${recorded}; after: ${state}).")
  endif()
  message(STATUS "${DATABASE} unchanged (${state})")
endif()
