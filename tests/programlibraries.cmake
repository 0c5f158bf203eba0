# Checks the libraries the built program and its window module name
# (DT_NEEDED): the program QtCore alone, so that the command-line modes do
# not load the window's libraries; the window module Widgets, Charts and
# Print Support. Run: cmake -DPROGRAM=... -DWINDOW=... -P programlibraries.cmake
find_program(READELF readelf REQUIRED)

function(needed_libraries file out)
  execute_process(COMMAND ${READELF} -d ${file} OUTPUT_VARIABLE dynamic COMMAND_ERROR_IS_FATAL ANY)
  string(REGEX MATCHALL "Shared library: \\[[^]]+\\]" needed "${dynamic}")
  set(${out} "${needed}" PARENT_SCOPE)
endfunction()

set(window_libraries Qt6Gui Qt6Widgets Qt6Charts Qt6PrintSupport)
needed_libraries(${PROGRAM} program)
if(NOT program MATCHES "libQt6Core\\.so")
  message(FATAL_ERROR "${PROGRAM} does not name QtCore: ${program}")
endif()
needed_libraries(${WINDOW} window)
foreach(library IN LISTS window_libraries)
  if(program MATCHES "lib${library}\\.so")
    message(FATAL_ERROR "${PROGRAM} links ${library}: ${program}")
  endif()
  if(NOT window MATCHES "lib${library}\\.so")
    message(FATAL_ERROR "${WINDOW} does not link ${library}: ${window}")
  endif()
endforeach()
