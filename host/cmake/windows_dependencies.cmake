# What the Windows cross build takes from Debian, and how its tests run under Wine.

# nlohmann/json is header-only. Only its own folder is put on the include path: adding the
# build machine's /usr/include would put glibc's headers in front of mingw-w64's.
find_path(ORVANE_NLOHMANN_INCLUDE nlohmann/json.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(ORVANE_THIRD_PARTY_INCLUDE "${CMAKE_BINARY_DIR}/third_party/include")
file(MAKE_DIRECTORY "${ORVANE_THIRD_PARTY_INCLUDE}")
file(CREATE_LINK "${ORVANE_NLOHMANN_INCLUDE}/nlohmann" "${ORVANE_THIRD_PARTY_INCLUDE}/nlohmann" SYMBOLIC)
add_library(nlohmann_json INTERFACE)
target_include_directories(nlohmann_json SYSTEM INTERFACE "${ORVANE_THIRD_PARTY_INCLUDE}")
add_library(nlohmann_json::nlohmann_json ALIAS nlohmann_json)

# GoogleTest and GoogleMock from Debian's source package (googletest), built with this
# toolchain; they bring the GTest::gtest, GTest::gtest_main and GTest::gmock targets.
set(ORVANE_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources for the cross build")
if(NOT EXISTS "${ORVANE_GOOGLETEST_SOURCE}/CMakeLists.txt")
  message(FATAL_ERROR "The Windows build compiles GoogleTest from source and found none at "
    "${ORVANE_GOOGLETEST_SOURCE}; install Debian's googletest package (make deps).")
endif()
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory("${ORVANE_GOOGLETEST_SOURCE}" "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL SYSTEM)

# Every test runs in a Wine prefix of its own build folder, made fresh for each test run by the
# wine_prefix entry (Wine's first start in a prefix takes several seconds). No display is
# needed: nothing here opens a window, and Wine's Mono and Gecko installers are turned off.
if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
  message(FATAL_ERROR "The Windows unit tests run under wine64, which was not found; "
    "install Debian's wine64 package (make deps).")
endif()
find_program(ORVANE_WINESERVER NAMES wineserver64 wineserver PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(ORVANE_WINE_PREFIX "${CMAKE_BINARY_DIR}/wine-prefix")
set(ORVANE_WINE_ENVIRONMENT
  "WINEPREFIX=${ORVANE_WINE_PREFIX}" "WINEDEBUG=-all" "WINEDLLOVERRIDES=mscoree,mshtml=")
set(ORVANE_WINE_NO_DISPLAY "DISPLAY=unset:" "WAYLAND_DISPLAY=unset:")

add_test(NAME wine_prefix
  COMMAND ${CMAKE_COMMAND}
    -DWINE=${CMAKE_CROSSCOMPILING_EMULATOR} -DWINESERVER=${ORVANE_WINESERVER}
    -DPREFIX=${ORVANE_WINE_PREFIX}
    -P ${CMAKE_CURRENT_LIST_DIR}/fresh_wine_prefix.cmake)
set_tests_properties(wine_prefix PROPERTIES
  FIXTURES_SETUP wine
  TIMEOUT 300
  ENVIRONMENT "${ORVANE_WINE_ENVIRONMENT}"
  ENVIRONMENT_MODIFICATION "${ORVANE_WINE_NO_DISPLAY}")

function(orvane_run_under_wine test)
  set_tests_properties(${test} PROPERTIES
    FIXTURES_REQUIRED wine
    TIMEOUT 300
    ENVIRONMENT "${ORVANE_WINE_ENVIRONMENT}"
    ENVIRONMENT_MODIFICATION "${ORVANE_WINE_NO_DISPLAY}")
endfunction()
