# Records (MODE=record) or checks (MODE=check) in RECORD what is the user's
# and must come out of the tests byte for byte: the build's own program
# database DATABASE (the user's once the program ran there; the tests use
# copies of the delivered one), and what the user's own folders hold of this
# system's: the settings of Qt's dialogs, the per-user key/value store
# (QUORVANE_REGISTRY_FILE where set), the Velmora folders of settings and
# data (the earth viewer, the program folder) and the programs' lock files,
# in the environment that ctest runs in. The tests keep to folders of their
# own.
#
# When recording, it also makes every test's own folders afresh under HOMES:
# one set for each test named in the file TESTS.

function(user_folder variable xdg fallback)
  if(DEFINED ENV{${xdg}} AND IS_ABSOLUTE "$ENV{${xdg}}")
    set(${variable} "$ENV{${xdg}}" PARENT_SCOPE)
  elseif(DEFINED ENV{HOME} AND NOT "$ENV{HOME}" STREQUAL "")
    set(${variable} "$ENV{HOME}/${fallback}" PARENT_SCOPE)
  else()
    set(${variable} "" PARENT_SCOPE)
  endif()
endfunction()

user_folder(config XDG_CONFIG_HOME .config)
user_folder(data XDG_DATA_HOME .local/share)
set(watched)
if(config)
  list(APPEND watched "${config}/QtProject.conf")
  file(GLOB_RECURSE found LIST_DIRECTORIES false "${config}/Velmora/*")
  list(APPEND watched ${found})
endif()
if(data)
  file(GLOB_RECURSE found LIST_DIRECTORIES false "${data}/Velmora/*")
  list(APPEND watched ${found})
endif()
if(DEFINED ENV{QUORVANE_REGISTRY_FILE} AND NOT "$ENV{QUORVANE_REGISTRY_FILE}" STREQUAL "")
  list(APPEND watched "$ENV{QUORVANE_REGISTRY_FILE}")
endif()
if(DEFINED ENV{XDG_RUNTIME_DIR} AND NOT "$ENV{XDG_RUNTIME_DIR}" STREQUAL "")
  foreach(lock Quorvane6 Lintera Orbisk)
    list(APPEND watched "$ENV{XDG_RUNTIME_DIR}/${lock}.lock")
  endforeach()
endif()
list(REMOVE_DUPLICATES watched)
list(SORT watched)

set(state "")
if(EXISTS "${DATABASE}")
  file(SHA256 "${DATABASE}" hash)
  string(APPEND state "${DATABASE} ${hash}\n")
endif()
foreach(file IN LISTS watched)
  if(EXISTS "${file}" AND NOT IS_DIRECTORY "${file}")
    file(SHA256 "${file}" hash)
    string(APPEND state "${file} ${hash}\n")
  endif()
endforeach()

if(MODE STREQUAL "record")
  file(WRITE "${RECORD}" "${state}")
  file(REMOVE_RECURSE "${HOMES}")
  file(STRINGS "${TESTS}" tests)
  foreach(test IN LISTS tests)
    foreach(folder home config data cache state runtime)
      file(MAKE_DIRECTORY "${HOMES}/${test}/${folder}")
    endforeach()
    # As a session's own: the user's alone.
    file(CHMOD "${HOMES}/${test}/runtime" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
  endforeach()
  list(LENGTH watched count)
  message(STATUS "Recorded ${DATABASE} and the user's folders (${count} places); "
                 "made the tests' own in ${HOMES}")
else()
  file(READ "${RECORD}" recorded)
  if(NOT recorded STREQUAL state)
    message(FATAL_ERROR "The tests changed the program's database or the user's own folders.\n"
                        "Before:\n${recorded}\nAfter:\n${state}")
  endif()
  message(STATUS "${DATABASE} and the user's folders are unchanged")
endif()
