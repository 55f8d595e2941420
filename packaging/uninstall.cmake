# Takes away what the last install of a build tree put there: the files its
# install_manifest.txt lists, below DESTDIR when that is set (the manifest
# names them without it, as the install did). The folders stay: they may
# hold other programs' files.
#   DESTDIR=... cmake -DMANIFEST=<build>/install_manifest.txt -P packaging/uninstall.cmake
if(NOT EXISTS "${MANIFEST}")
  message(FATAL_ERROR "Nothing to uninstall: ${MANIFEST} is missing (make install writes it)")
endif()
file(STRINGS "${MANIFEST}" installed)
foreach(path IN LISTS installed)
  set(file "$ENV{DESTDIR}${path}")
  if(EXISTS "${file}" OR IS_SYMLINK "${file}")
    message(STATUS "Removing ${file}")
    file(REMOVE "${file}")
  endif()
endforeach()
