# The Windows form's own settings (MinGW-w64, cmake/toolchains/mingw-w64.cmake):
# the engines on standard threads, as oneTBB is not built for MinGW-w64,
# and the zip to hand out, tarnovik-<version>-win64.zip: the program
# (without its debugging information), its
# README for Windows, the licence and GMP's licence texts with the Debian
# version of GMP's source that is linked in.
set(TARNOVIK_PARALLEL std CACHE STRING "The engines' parallel library: tbb, std or serial")

set(tarnovik_zip_dir ${PROJECT_BINARY_DIR}/zip/tarnovik-${PROJECT_VERSION}-win64)
set(tarnovik_zip ${PROJECT_BINARY_DIR}/tarnovik-${PROJECT_VERSION}-win64.zip)
set(tarnovik_gmp_doc ${TARNOVIK_WINDOWS_DEPS}/gmp/share/doc/gmp)
add_custom_command(
  OUTPUT ${tarnovik_zip}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${tarnovik_zip_dir}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${tarnovik_zip_dir}/gmp
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:tarnovik> ${tarnovik_zip_dir}/
  COMMAND ${CMAKE_STRIP} ${tarnovik_zip_dir}/tarnovik.exe
  COMMAND ${CMAKE_COMMAND} -DSOURCE=${PROJECT_SOURCE_DIR}/packaging/windows/README.txt
          -DTARGET=${tarnovik_zip_dir}/README.txt -DGMP_VERSION_FILE=${tarnovik_gmp_doc}/debian-version
          -DVERSION=${PROJECT_VERSION} -P ${PROJECT_SOURCE_DIR}/cmake/windows_text.cmake
  COMMAND ${CMAKE_COMMAND} -DSOURCE=${PROJECT_SOURCE_DIR}/LICENSE -DTARGET=${tarnovik_zip_dir}/LICENSE.txt
          -P ${PROJECT_SOURCE_DIR}/cmake/windows_text.cmake
  COMMAND ${CMAKE_COMMAND} -E copy ${tarnovik_gmp_doc}/COPYING.LESSERv3 ${tarnovik_gmp_doc}/COPYINGv2
          ${tarnovik_gmp_doc}/COPYINGv3 ${tarnovik_gmp_doc}/debian-copyright ${tarnovik_zip_dir}/gmp/
  COMMAND ${CMAKE_COMMAND} -E chdir ${PROJECT_BINARY_DIR}/zip
          ${CMAKE_COMMAND} -E tar cf ${tarnovik_zip} --format=zip tarnovik-${PROJECT_VERSION}-win64
  DEPENDS tarnovik ${PROJECT_SOURCE_DIR}/packaging/windows/README.txt ${PROJECT_SOURCE_DIR}/LICENSE
          ${PROJECT_SOURCE_DIR}/cmake/windows_text.cmake ${tarnovik_gmp_doc}/debian-version
  COMMENT "Packing tarnovik-${PROJECT_VERSION}-win64.zip"
  VERBATIM)
add_custom_target(tarnovik_windows_zip ALL DEPENDS ${tarnovik_zip})
