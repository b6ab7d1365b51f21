# cmake [-DROOT=<source folder>] -P cmake/check_layers.cmake
#
# Checks that the libraries link downward only, as far as their includes
# show it: no source of a library folder includes a header of a folder that
# the layout table of README.md lists below it (a later row), nor of another
# folder of its own row. The table's order is the one truth; the check reads
# it from the README. Rows from the programs' row on hold no libraries for
# the others to use, so the check ends there. Within app/ the shared page
# interfaces (app/*.h) lie below the pages (app/results/, app/locations/,
# app/settings/, app/printing/, none of which includes another), and the
# pages below the frame (app/frame/). A form's generated header
# ("ui_<form>.h") is its own folder's: no other folder's source includes it,
# so that the window reaches no page's controls.
#
# Prints every include that reaches up or across and fails when there is any.

if(NOT ROOT)
  get_filename_component(ROOT "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
endif()

# ---- the ranks of the folders, from the README's layout table
file(STRINGS "${ROOT}/README.md" readme)
set(in_layout FALSE)
set(rank 0)
set(folders "")
set(rows "")
foreach(line IN LISTS readme)
  if(line MATCHES "^## ")
    set(in_layout FALSE)
    if(line STREQUAL "## Layout")
      set(in_layout TRUE)
    endif()
  elseif(in_layout AND line MATCHES "^\\| `")
    string(REGEX MATCH "^\\|[^|]*\\|" cell "${line}")
    string(REGEX MATCHALL "`[a-z]+/`" names "${cell}")
    math(EXPR rank "${rank} + 10")
    set(programs FALSE)
    set(row "")
    foreach(name IN LISTS names)
      string(REGEX REPLACE "[`/]" "" name "${name}")
      list(APPEND folders ${name})
      list(APPEND row ${name})
      set(rank_${name} ${rank})
      if(name STREQUAL "app")
        set(programs TRUE)
      endif()
    endforeach()
    list(JOIN row ", " row)
    list(APPEND rows "${row}")
    if(programs)
      break()
    endif()
  endif()
endforeach()
if(NOT folders)
  message(FATAL_ERROR "No layout table found in ${ROOT}/README.md")
endif()

# The rank and the name of the place a path of the tree belongs to: a top
# folder, or within app/ its interfaces, a page folder or the frame.
function(place_of path out_rank out_name)
  string(REGEX MATCH "^[a-z]+" top "${path}")
  set(r "${rank_${top}}")
  set(n "${top}")
  if(top STREQUAL "app")
    if(path MATCHES "^app/([a-z]+)/")
      set(n "app/${CMAKE_MATCH_1}")
      if(CMAKE_MATCH_1 STREQUAL "frame")
        math(EXPR r "${r} + 2")
      else()
        math(EXPR r "${r} + 1")
      endif()
    endif()
  endif()
  set(${out_rank} "${r}" PARENT_SCOPE)
  set(${out_name} "${n}" PARENT_SCOPE)
endfunction()

# The folder of each form, for its generated header.
foreach(folder IN LISTS folders)
  file(GLOB_RECURSE forms RELATIVE "${ROOT}" "${ROOT}/${folder}/*.ui")
  foreach(form IN LISTS forms)
    get_filename_component(form_name "${form}" NAME_WE)
    get_filename_component(form_dir "${form}" DIRECTORY)
    set(form_dir_${form_name} "${form_dir}/")
  endforeach()
endforeach()

# ---- every include of every library source
set(violations 0)
foreach(folder IN LISTS folders)
  file(GLOB_RECURSE sources RELATIVE "${ROOT}" "${ROOT}/${folder}/*.h" "${ROOT}/${folder}/*.cpp")
  foreach(source IN LISTS sources)
    place_of("${source}" from_rank from_name)
    file(STRINGS "${ROOT}/${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(include IN LISTS includes)
      string(REGEX REPLACE "^[^\"]*\"([^\"]*)\".*$" "\\1" header "${include}")
      # ${CMAKE_MATCH_1} is expanded before if() matches: each match gets
      # an if() of its own.
      set(target "")
      if(header MATCHES "^([a-z]+)/")
        if(DEFINED rank_${CMAKE_MATCH_1})
          set(target "${header}")
        endif()
      elseif(header MATCHES "^ui_([a-z_]+)\\.h$")
        if(DEFINED form_dir_${CMAKE_MATCH_1})
          set(target "${form_dir_${CMAKE_MATCH_1}}${header}")
          place_of("${target}" to_rank to_name)
          if(NOT to_name STREQUAL from_name)
            message("${source}: includes the form \"${header}\" of ${to_name}/")
            math(EXPR violations "${violations} + 1")
          endif()
          continue()
        endif()
      endif()
      if(target STREQUAL "")
        continue()
      endif()
      place_of("${target}" to_rank to_name)
      if(to_rank GREATER from_rank OR (to_rank EQUAL from_rank AND NOT to_name STREQUAL from_name))
        message("${source}: includes \"${header}\" of ${to_name}/, not below ${from_name}/")
        math(EXPR violations "${violations} + 1")
      endif()
    endforeach()
  endforeach()
endforeach()

if(violations GREATER 0)
  message(FATAL_ERROR "${violations} include(s) reach up or across the layout of README.md")
endif()
list(JOIN rows " < " order)
message(STATUS "Every library includes only headers below it: ${order}")
