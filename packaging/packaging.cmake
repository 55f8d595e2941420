# Installing tarnovik and packaging it for Debian.
#
# Components:
#   program  bin/tarnovik
#   manual   share/man/man1/tarnovik.1
#   debian   what a Debian package has instead of or beside the manual:
#            the page gzipped, share/doc/tarnovik/copyright and changelog.gz.
#            Left out of a plain install; the package takes program and
#            debian.
# The gzipped files are made with gzip -9n: no name and no time stamp in
# them, so that the same sources give the same package bytes.

include(GNUInstallDirs)

set(TARNOVIK_MANUAL ${PROJECT_SOURCE_DIR}/doc/tarnovik.1)
set(TARNOVIK_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/tarnovik)
set(packaging_out ${PROJECT_BINARY_DIR}/packaging)

# The Debian copyright file carries LICENSE's permission text, indented as
# the copyright format wants it (an empty line is " .").
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE license_lines)
set(TARNOVIK_LICENSE_TEXT "")
set(in_permission OFF)
foreach(line IN LISTS license_lines)
  if(line MATCHES "^Permission ")
    set(in_permission ON)
  endif()
  if(in_permission)
    if(line STREQUAL "")
      string(APPEND TARNOVIK_LICENSE_TEXT " .\n")
    else()
      string(APPEND TARNOVIK_LICENSE_TEXT " ${line}\n")
    endif()
  endif()
endforeach()
string(STRIP "${TARNOVIK_LICENSE_TEXT}" TARNOVIK_LICENSE_TEXT)
string(PREPEND TARNOVIK_LICENSE_TEXT " ")
configure_file(${CMAKE_CURRENT_LIST_DIR}/copyright.in ${packaging_out}/copyright @ONLY)

# gzip -9n of a copy, in the packaging folder of the build.
function(tarnovik_gzip source name)
  add_custom_command(
    OUTPUT ${packaging_out}/${name}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${packaging_out}/${name}
    COMMAND gzip -9nf ${packaging_out}/${name}
    DEPENDS ${source}
    VERBATIM)
endfunction()
tarnovik_gzip(${TARNOVIK_MANUAL} tarnovik.1)
tarnovik_gzip(${CMAKE_CURRENT_LIST_DIR}/changelog changelog)
add_custom_target(tarnovik_debian_files ALL
  DEPENDS ${packaging_out}/tarnovik.1.gz ${packaging_out}/changelog.gz)

set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
install(TARGETS tarnovik RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT program)
# A stripping install (the package's, CPACK_STRIP_FILES) also drops the
# compilers' notes, as Debian's own strip does.
string(CONFIGURE [[
  if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND "@CMAKE_STRIP@" --remove-section=.comment --remove-section=.note
                            "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/@CMAKE_INSTALL_BINDIR@/tarnovik"
                    COMMAND_ERROR_IS_FATAL ANY)
  endif()
]] strip_notes @ONLY)
install(CODE "${strip_notes}" COMPONENT program)
install(FILES ${TARNOVIK_MANUAL} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT manual)
install(FILES ${packaging_out}/tarnovik.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
        COMPONENT debian EXCLUDE_FROM_ALL)
install(FILES ${packaging_out}/copyright ${packaging_out}/changelog.gz DESTINATION ${TARNOVIK_DOC_DIR}
        COMPONENT debian EXCLUDE_FROM_ALL)

# The Debian package: cpack -G DEB in the build directory.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tarnovik)
set(CPACK_PACKAGE_VENDOR "tarnovik developers")
set(CPACK_PACKAGE_CONTACT "tarnovik developers <tarnovik@example.org>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# One package of two components (each entry: build directory, project,
# component, subdirectory).
set(CPACK_INSTALL_CMAKE_PROJECTS
    ${PROJECT_BINARY_DIR} tarnovik program /
    ${PROJECT_BINARY_DIR} tarnovik debian /)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "interactive pi calculator in the style of a PC text screen")
set(CPACK_PACKAGE_DESCRIPTION
"tarnovik computes pi to as many decimal digits as asked for and lists
them in groups of four, fifteen to a line, between two time stamps. It
draws an 80 by 25 text screen, light green on red, on the terminal: a
title screen, a prompt for the number of digits with a line editor, and
the listing, which stays on the screen after the program has ended.

The digits are those of the Leibniz series with Euler's transformation of
its tail, computed on base-10000 fixed-point numbers, exactly as that
arithmetic gives them, from -11 up to 131055 digits. Redirected standard
input and output serve scripts and files.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION math)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
