# One Qt Test executable per area, registered with CTest and run offscreen, in English
# whatever the machine's language (the English texts are the ones the tests name). The
# offscreen screen is a desktop's (1600x1000): the window fits the screen it opens on, and
# the toolkit's own offscreen screen is smaller than the window's first size.
function(viravedad_add_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE Qt6::Test ${ARG_LIBS})
  add_test(NAME ${name} COMMAND ${name})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen:configfile=${PROJECT_SOURCE_DIR}/tests/common/desktop_screen.json;ASAN_OPTIONS=detect_leaks=0;LANG=C.UTF-8;LC_ALL=C.UTF-8;LANGUAGE="
    TIMEOUT ${ARG_TIMEOUT})
endfunction()
