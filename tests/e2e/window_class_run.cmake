# The window's X11 class is what the desktop entry's StartupWMClass names, or
# docks would not group the running window under the entry's icon. Run inside
# an X server (xvfb-run): starts the program and waits for a window whose
# class and instance names both equal StartupWMClass, then closes its
# connection.
#
#   xvfb-run -a cmake -DPROGRAM=tovira-qr -DDESKTOP_ENTRY=tovira-qr.desktop -P window_class_run.cmake
cmake_minimum_required(VERSION 3.25)
file(STRINGS "${DESKTOP_ENTRY}" lines REGEX "^StartupWMClass=")
list(LENGTH lines count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "${DESKTOP_ENTRY} has ${count} StartupWMClass lines, wanted one")
endif()
string(REGEX REPLACE "^StartupWMClass=" "" class "${lines}")

string(RANDOM LENGTH 8 tag)
set(home "${CMAKE_CURRENT_BINARY_DIR}/window-class-${tag}")
file(MAKE_DIRECTORY "${home}")
# The two run side by side (a pipeline): once xdotool finds the window it
# kills the program's connection, so both end; a window of another class
# leaves xdotool waiting until the timeout.
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env XDG_CONFIG_HOME=${home} NO_AT_BRIDGE=1 ${PROGRAM}
  COMMAND xdotool search --sync --all --class --classname "^${class}$" windowkill
  RESULTS_VARIABLE results OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
file(REMOVE_RECURSE "${home}")
# On a timeout the results are one message for the whole pipeline.
set(found "${results}")
list(LENGTH results count)
if(count EQUAL 2)
  list(GET results 1 found)
endif()
if(NOT found STREQUAL "0")
  message(FATAL_ERROR "no window of class and instance '${class}' (xdotool: ${found})\n${out}${err}")
endif()
message(STATUS "the window's class is '${class}', as StartupWMClass says")
