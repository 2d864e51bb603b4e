# Makes a new Wine prefix for a test run and waits until Wine has finished setting it up.
#   cmake -DWINE=<wine64> -DWINESERVER=<wineserver> -DPREFIX=<folder> -P this file
# WINEPREFIX, WINEDEBUG and WINEDLLOVERRIDES come from the environment, as for the tests.
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${WINE}" wineboot --init RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "wineboot could not set up the Wine prefix ${PREFIX} (status ${status})")
endif()
# Set-up goes on in Wine's own processes after wineboot returns.
execute_process(COMMAND "${WINESERVER}" --wait RESULT_VARIABLE status)
if(NOT EXISTS "${PREFIX}/system.reg")
  message(FATAL_ERROR "the Wine prefix ${PREFIX} has no registry after set-up")
endif()
message(STATUS "Wine prefix ready: ${PREFIX}")
