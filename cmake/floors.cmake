# The program's floors: each a library that uses only the floors below it.
# A floor names the floors it uses; its own folder and theirs are the only
# folders of src/ its files may include from. Every build checks that
# (check_includes.cmake), so an include that reaches up or sideways fails
# the build with the file, the header and the floors it may use, before any
# compiler could let it through by way of the shared include root.
#
#   tarnovik_floor(<name> [USES <floor>...] [LINKS <library>...] SOURCES <file>...)
#   tarnovik_program(<name> [USES <floor>...] SOURCES <file>...)
#
# A floor's folder is the folder of the CMakeLists.txt that declares it; all
# of its headers and sources are checked. A program is checked for its own
# sources only, as the mains share one folder.

set(TARNOVIK_INCLUDE_CHECK ${CMAKE_CURRENT_LIST_DIR}/check_includes.cmake)

function(_tarnovik_check_includes target files allowed)
  set(config ${CMAKE_CURRENT_BINARY_DIR}/${target}.floor.cmake)
  file(CONFIGURE OUTPUT ${config} CONTENT [[
set(FLOOR "@target@")
set(ROOT "@TARNOVIK_SOURCE_ROOT@")
set(ALLOWED "@allowed@")
set(FILES "@files@")
]] @ONLY)
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}.includes-checked)
  add_custom_command(
    OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DCONFIG=${config} -DSTAMP=${stamp} -P ${TARNOVIK_INCLUDE_CHECK}
    DEPENDS ${files} ${config} ${TARNOVIK_INCLUDE_CHECK}
    COMMENT "Checking the includes of ${target}"
    VERBATIM)
  add_custom_target(${target}_includes DEPENDS ${stamp})
  add_dependencies(${target} ${target}_includes)
endfunction()

# The folders a floor may include from: its own and, through the floors it
# uses, every floor below it.
function(_tarnovik_allowed_folders out)
  set(allowed ${CMAKE_CURRENT_SOURCE_DIR})
  foreach(use ${ARGN})
    get_target_property(below ${use} TARNOVIK_FOLDERS)
    if(NOT below)
      message(FATAL_ERROR "${use} is no floor of the program (or is declared after its user)")
    endif()
    list(APPEND allowed ${below})
  endforeach()
  list(REMOVE_DUPLICATES allowed)
  set(${out} ${allowed} PARENT_SCOPE)
endfunction()

function(tarnovik_floor name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;USES;LINKS")
  add_library(${name} ${arg_SOURCES})
  target_include_directories(${name} PUBLIC ${TARNOVIK_SOURCE_ROOT})
  target_link_libraries(${name} PUBLIC ${arg_USES} ${arg_LINKS})
  _tarnovik_allowed_folders(allowed ${arg_USES})
  set_target_properties(${name} PROPERTIES TARNOVIK_FOLDERS "${allowed}")
  file(GLOB_RECURSE files CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  _tarnovik_check_includes(${name} "${files}" "${allowed}")
endfunction()

function(tarnovik_program name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;USES")
  add_executable(${name} ${arg_SOURCES})
  target_link_libraries(${name} PRIVATE ${arg_USES})
  _tarnovik_allowed_folders(allowed ${arg_USES})
  list(TRANSFORM arg_SOURCES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
  _tarnovik_check_includes(${name} "${arg_SOURCES}" "${allowed}")
endfunction()
