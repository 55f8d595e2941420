# The program for a web page, compiled to WebAssembly with Emscripten from
# the same tree: configured with emcmake (tools/web-build does it), one
# build folder per form of the program:
#   TARNOVIK_WEB_THREADS=ON   threads (needs a cross-origin isolated page);
#                             the program runs on a thread of its own
#   TARNOVIK_WEB_THREADS=OFF  no threads, no SharedArrayBuffer; the program is
#                             suspended at each key wait (Asyncify)
# Only what is the web's own is set here; every other rule is the tree's.

option(TARNOVIK_WEB_THREADS "Build the form with threads" ON)
set(TARNOVIK_WEB_DEPS ${PROJECT_SOURCE_DIR}/build/web-deps CACHE PATH "Where tools/web-gmp installed GMP")

# Exceptions are off in Emscripten unless asked for, and every object of a
# build with threads must be compiled for shared memory.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
if(TARNOVIK_WEB_THREADS)
  add_compile_options(-pthread)
  add_link_options(-pthread)
  set(TARNOVIK_WEB_FORM threads)
  set(TARNOVIK_PARALLEL std CACHE STRING "The engines' parallel library")
else()
  set(TARNOVIK_WEB_FORM serial)
  set(TARNOVIK_PARALLEL serial CACHE STRING "The engines' parallel library")
endif()

# GMP and gmpxx built for this form by tools/web-gmp, found by pkg-config as
# the native build finds Debian's.
set(gmp_prefix ${TARNOVIK_WEB_DEPS}/gmp-${TARNOVIK_WEB_FORM})
if(NOT EXISTS ${gmp_prefix}/lib/pkgconfig/gmpxx.pc)
  message(FATAL_ERROR "GMP for WebAssembly is missing in ${gmp_prefix}: run tools/install-deps --web")
endif()
set(ENV{PKG_CONFIG_LIBDIR} ${gmp_prefix}/lib/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")
list(APPEND CMAKE_FIND_ROOT_PATH ${gmp_prefix})
set(THREADS_PREFER_PTHREAD_FLAG ON)
