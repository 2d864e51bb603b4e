# The guard of the portable core: before any of it compiles, every source of the core, the
# relay and the tray, and every header of ours that they include, is checked for includes
# beyond the C++ standard library and nlohmann/json (check_portable_includes.cmake).
set(orvane_portable_sources "")
foreach(target orvane_core orvane_relay orvane_tray)
  get_target_property(sources ${target} SOURCES)
  get_target_property(folder ${target} SOURCE_DIR)
  foreach(source IN LISTS sources)
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY "${folder}" NORMALIZE)
    list(APPEND orvane_portable_sources "${source}")
  endforeach()
endforeach()
list(JOIN orvane_portable_sources "\n" listed)
file(CONFIGURE OUTPUT portable_core_sources.txt CONTENT "${listed}\n")

add_custom_target(orvane_portable_core_check ALL
  COMMAND ${CMAKE_COMMAND} -DROOT=${CMAKE_CURRENT_SOURCE_DIR}
    -DSOURCES_FILE=${CMAKE_CURRENT_BINARY_DIR}/portable_core_sources.txt
    -P ${CMAKE_CURRENT_LIST_DIR}/check_portable_includes.cmake
  COMMENT "Checking that the portable core includes nothing of a platform"
  VERBATIM)
foreach(target orvane_core orvane_relay orvane_tray)
  add_dependencies(${target} orvane_portable_core_check)
endforeach()

if(NOT CMAKE_CROSSCOMPILING AND ORVANE_TESTS)
  add_test(NAME host_portable_core_check_names_platform_includes
    COMMAND ${CMAKE_COMMAND}
      -DCHECKER=${CMAKE_CURRENT_LIST_DIR}/check_portable_includes.cmake
      -DWORK=${CMAKE_CURRENT_BINARY_DIR}/portable-check-test
      -P ${CMAKE_CURRENT_LIST_DIR}/test_portable_include_check.cmake)
  set_tests_properties(host_portable_core_check_names_platform_includes PROPERTIES TIMEOUT 60)
endif()
