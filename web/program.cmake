# The program for the page: tarnovik-threads.{js,wasm,worker.js} or
# tarnovik-serial.{js,wasm}, each a factory (createTarnovikThreads,
# createTarnovikSerial) that web/site/tarnovik.js calls with the page's callbacks.
add_executable(tarnovik_page ${TARNOVIK_ROOT}/src/dialogue/browser_main.cpp)
target_link_libraries(tarnovik_page PRIVATE tarnovik_dialogue tarnovik_page_console)

string(SUBSTRING ${web_form} 0 1 first)
string(TOUPPER ${first} first)
string(SUBSTRING ${web_form} 1 -1 rest)
set_target_properties(tarnovik_page PROPERTIES
  OUTPUT_NAME tarnovik-${web_form}
  SUFFIX .js
  RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/site)

target_link_options(tarnovik_page PRIVATE
  -sMODULARIZE=1
  -sEXPORT_NAME=createTarnovik${first}${rest}
  -sEXPORTED_FUNCTIONS=_main,_malloc,_free
  -sINITIAL_MEMORY=128MB
  -sALLOW_MEMORY_GROWTH=1
  -sMAXIMUM_MEMORY=2GB
  -sTOTAL_STACK=8MB
  -sEXIT_RUNTIME=0
  -Wno-pthreads-mem-growth)
if(TARNOVIK_WEB_THREADS)
  # main runs on a thread of its own, so that its key waits may block; the
  # pool, started with the page, has a worker for it and one for each other
  # thread the engine may use (at most 8 threads work at once, main's own
  # included).
  target_link_options(tarnovik_page PRIVATE
    -sENVIRONMENT=web,worker
    -sPROXY_TO_PTHREAD=1
    -sDEFAULT_PTHREAD_STACK_SIZE=8MB
    "SHELL:-sPTHREAD_POOL_SIZE=(navigator.hardwareConcurrency>8?8:navigator.hardwareConcurrency)+1")
else()
  target_link_options(tarnovik_page PRIVATE
    -sENVIRONMENT=web
    -sASYNCIFY=1
    -sASYNCIFY_STACK_SIZE=65536)
endif()
