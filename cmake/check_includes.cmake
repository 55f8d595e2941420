# Run by the build (floors.cmake): fails when a file of FLOOR includes a
# header of src/ that lies outside the folders it may use.
#   cmake -DCONFIG=<floor.cmake> -DSTAMP=<file> -P check_includes.cmake
include(${CONFIG})

set(wrong "")
foreach(file ${FILES})
  file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line ${lines})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" header "${line}")
    # Headers outside src/ (the tests', the libraries') are no floor's.
    if(NOT EXISTS ${ROOT}/${header})
      continue()
    endif()
    set(inside FALSE)
    foreach(folder ${ALLOWED})
      string(FIND "${ROOT}/${header}" "${folder}/" at)
      if(at EQUAL 0)
        set(inside TRUE)
        break()
      endif()
    endforeach()
    if(NOT inside)
      file(RELATIVE_PATH where ${ROOT} ${file})
      string(APPEND wrong "\n  src/${where} includes ${header}")
    endif()
  endforeach()
endforeach()

if(wrong)
  set(may "")
  foreach(folder ${ALLOWED})
    file(RELATIVE_PATH rel ${ROOT} ${folder})
    string(APPEND may " src/${rel}/")
  endforeach()
  message(FATAL_ERROR "${FLOOR} uses a floor it may not:${wrong}\n"
                      "${FLOOR} may include only from:${may}")
endif()
file(TOUCH ${STAMP})
