# A second build tree under this one: the portable core, relay and tray with the Windows side of
# the platform layer, cross-built by mingw-w64, and their unit tests, which the entry below runs
# under Wine. It is rebuilt with every build, so a change that breaks Windows breaks the build.
include(ExternalProject)
include(${CMAKE_CURRENT_LIST_DIR}/windows_webview2_sdk.cmake)

set(ORVANE_WINDOWS_BUILD "${CMAKE_CURRENT_BINARY_DIR}/windows")
ExternalProject_Add(orvane_windows
  SOURCE_DIR "${CMAKE_CURRENT_SOURCE_DIR}"
  BINARY_DIR "${ORVANE_WINDOWS_BUILD}"
  PREFIX "${CMAKE_CURRENT_BINARY_DIR}/windows-project"
  CMAKE_ARGS
    -DCMAKE_TOOLCHAIN_FILE=${CMAKE_CURRENT_SOURCE_DIR}/cmake/mingw-w64-x86_64.cmake
    -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}
    -DORVANE_APP_ORIGIN=${ORVANE_APP_ORIGIN}
    -DORVANE_API_ORIGIN=${ORVANE_API_ORIGIN}
    -DORVANE_VOICE_DOMAIN=${ORVANE_VOICE_DOMAIN}
    -DORVANE_WEBVIEW2_SDK=${ORVANE_WEBVIEW2_SDK}
    # The packer runs on this machine: it stores the client's files for the Windows program,
    # which has no brotli decoder.
    -DORVANE_PACK_ASSETS=$<TARGET_FILE:orvane_pack_assets>
    -DORVANE_WEB_DIST=${ORVANE_WEB_DIST}
  DEPENDS orvane_pack_assets
  BUILD_ALWAYS ON
  INSTALL_COMMAND "")

# Runs the Windows tree's own CTest: a fresh Wine prefix, then each unit test program under it.
add_test(NAME host_windows_unit_tests_under_wine
  COMMAND ${CMAKE_CTEST_COMMAND} --test-dir "${ORVANE_WINDOWS_BUILD}" --output-on-failure)
set_tests_properties(host_windows_unit_tests_under_wine PROPERTIES TIMEOUT 900)
