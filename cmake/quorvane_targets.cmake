# quorvane_public_headers(<target> FOLDER <folder> HEADERS <files...>)
#
# Makes the listed headers of <target> includable as "<folder>/<name>" by the
# target itself and by every target that links it, and by nothing else. Each
# target gets an include folder of its own in the build tree holding links to
# exactly its public headers; the repository root is nobody's include folder,
# so an include of a header whose target is not linked fails to build.
function(quorvane_public_headers target)
  cmake_parse_arguments(P "" "FOLDER" "HEADERS" ${ARGN})
  set(root ${CMAKE_BINARY_DIR}/include/${target})
  file(MAKE_DIRECTORY ${root}/${P_FOLDER})
  foreach(header ${P_HEADERS})
    get_filename_component(source ${header} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    get_filename_component(name ${header} NAME)
    file(CREATE_LINK ${source} ${root}/${P_FOLDER}/${name} SYMBOLIC)
  endforeach()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
  endif()
endfunction()

# quorvane_add_subfolders()
#
# Adds every immediate subfolder of the current source folder that has a
# CMakeLists.txt, in name order: areas join the build by existing.
function(quorvane_add_subfolders)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
       ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child ${children})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()
