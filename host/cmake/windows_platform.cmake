# The Windows side of the platform layer and the unit tests of the Windows build.
add_library(orvane_windows_platform STATIC
  app/windows/stack_thread.cpp
  runtime/windows/system_error.cpp
  runtime/windows/ui_task_queue.cpp
  runtime/windows/user_folders.cpp
  runtime/windows/wide_text.cpp
)
# Windows 10 and later, the oldest system the WebView2 runtime still supports.
target_compile_definitions(orvane_windows_platform PUBLIC
  WIN32_LEAN_AND_MEAN NOMINMAX UNICODE _UNICODE _WIN32_WINNT=0x0A00)
target_link_libraries(orvane_windows_platform PUBLIC orvane_core shell32 ole32)

add_executable(orvane_unit_tests
  ${ORVANE_CORE_TESTS}
  tests/support/windows/thread_stack.cpp
  tests/windows/ui_task_queue_test.cpp
  tests/windows/user_folders_test.cpp
)
target_include_directories(orvane_unit_tests PRIVATE tests)
target_link_libraries(orvane_unit_tests PRIVATE orvane_windows_platform GTest::gtest_main GTest::gmock)
orvane_add_unit_tests(orvane_unit_tests)

# --- The WebView2 backend. --------------------------------------------------------------------
# The SDK is restored from NuGet by scripts/deps.sh into the build tree (never committed); its
# WebView2.h is used as it is, and its WebView2Loader.dll ships beside the program.
include(${CMAKE_CURRENT_LIST_DIR}/windows_webview2_sdk.cmake)
set(ORVANE_WEBVIEW2_HEADER "${ORVANE_WEBVIEW2_SDK}/build/native/include/WebView2.h")
set(ORVANE_WEBVIEW2_LOADER "${ORVANE_WEBVIEW2_SDK}/build/native/x64/WebView2Loader.dll")
if(NOT EXISTS "${ORVANE_WEBVIEW2_HEADER}" OR NOT EXISTS "${ORVANE_WEBVIEW2_LOADER}")
  message(FATAL_ERROR "The Windows build needs the WebView2 SDK ${ORVANE_WEBVIEW2_VERSION} at "
    "${ORVANE_WEBVIEW2_SDK} (WebView2.h and x64/WebView2Loader.dll); restore it with make deps "
    "(scripts/deps.sh), or point ORVANE_WEBVIEW2_SDK at a restored copy.")
endif()

file(READ runtime/windows/webview2_relay.js ORVANE_WEBVIEW2_RELAY_JS)
configure_file(runtime/windows/webview2_relay_source.cpp.in
  "${CMAKE_CURRENT_BINARY_DIR}/generated/webview2_relay_source.cpp" @ONLY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS runtime/windows/webview2_relay.js)
add_library(orvane_webview2 STATIC
  "${CMAKE_CURRENT_BINARY_DIR}/generated/webview2_relay_source.cpp"
  runtime/windows/icon.cpp
  runtime/windows/native_window.cpp
  runtime/windows/single_instance.cpp
  runtime/windows/tray_icon.cpp
  runtime/windows/webview2_loader.cpp
  runtime/windows/webview2_options.cpp
  runtime/windows/webview2_runtime.cpp
  runtime/windows/webview2_window.cpp
  runtime/windows/webview2_local_origin.cpp
)
# The shim folder first: it provides the EventToken.h that WebView2.h asks for.
target_include_directories(orvane_webview2 SYSTEM PUBLIC
  "${CMAKE_CURRENT_SOURCE_DIR}/runtime/windows/sdk_shim"
  "${ORVANE_WEBVIEW2_SDK}/build/native/include")
target_compile_definitions(orvane_webview2 PRIVATE
  ORVANE_WEBVIEW2_SDK_VERSION=L"${ORVANE_WEBVIEW2_VERSION}")
target_link_libraries(orvane_webview2 PUBLIC orvane_windows_platform user32 gdi32 shell32 ole32 shlwapi bcrypt)

# Win32 parts of the backend in real windows: Wine with an X server of its own (Xvfb).
find_program(ORVANE_XVFB_RUN xvfb-run NO_CMAKE_FIND_ROOT_PATH REQUIRED)
function(orvane_run_under_wine_with_display test)
  set_tests_properties(${test} PROPERTIES
    FIXTURES_REQUIRED wine
    TIMEOUT 300
    ENVIRONMENT "${ORVANE_WINE_ENVIRONMENT}")
endfunction()
set(ORVANE_WINE_WITH_DISPLAY
  ${ORVANE_XVFB_RUN} -a -s "-screen 0 1280x1024x24" ${CMAKE_CROSSCOMPILING_EMULATOR})

add_executable(orvane_win32_window_tests
  tests/windows/native_window_test.cpp
  tests/windows/tray_icon_test.cpp
  tests/windows/single_instance_test.cpp
)
target_include_directories(orvane_win32_window_tests PRIVATE tests)
target_link_libraries(orvane_win32_window_tests PRIVATE orvane_webview2 GTest::gtest_main GTest::gmock)
add_executable(orvane_instance_probe tests/windows/instance_probe.cpp)
target_link_libraries(orvane_instance_probe PRIVATE orvane_webview2)
target_link_options(orvane_instance_probe PRIVATE -municode -mwindows)
add_dependencies(orvane_win32_window_tests orvane_instance_probe)
add_test(NAME orvane_win32_window_tests
  COMMAND ${ORVANE_WINE_WITH_DISPLAY} $<TARGET_FILE:orvane_win32_window_tests>)
orvane_run_under_wine_with_display(orvane_win32_window_tests)

# The backend against the WebView2 double, in real windows: one program, a file per behaviour.
add_executable(orvane_webview2_tests
  tests/windows/webview2_double.cpp
  tests/windows/webview2_backend.cpp
  tests/windows/webview2_calls_test.cpp
  tests/windows/webview2_local_origin_test.cpp
  tests/windows/webview2_navigation_test.cpp
  tests/windows/webview2_permissions_test.cpp
  tests/windows/webview2_startup_test.cpp
  tests/windows/webview2_window_and_tray_test.cpp
)
target_include_directories(orvane_webview2_tests PRIVATE tests)
target_link_libraries(orvane_webview2_tests PRIVATE orvane_webview2 GTest::gtest_main GTest::gmock)
add_test(NAME orvane_webview2_tests
  COMMAND ${ORVANE_WINE_WITH_DISPLAY} $<TARGET_FILE:orvane_webview2_tests>)
orvane_run_under_wine_with_display(orvane_webview2_tests)

# --- The packaged client, its files stored as they are. ----------------------------------------
# Debian has no mingw-w64 build of brotli's decoder, so the Windows program carries the web
# client uncompressed (the installer compresses it instead). The packer runs on the build
# machine: the Linux build hands its own over; built by hand, this looks in build/host.
set(ORVANE_PACK_ASSETS "${CMAKE_CURRENT_SOURCE_DIR}/../build/host/orvane_pack_assets" CACHE FILEPATH
  "orvane_pack_assets built for the build machine (the Linux build's)")
if(NOT EXISTS "${ORVANE_WEB_DIST}/index.html")
  message(FATAL_ERROR "The Windows program packs the web client's production build, and there is "
    "none at ${ORVANE_WEB_DIST} (index.html is missing); build it first: make web.")
endif()
if(NOT EXISTS "${ORVANE_PACK_ASSETS}")
  message(FATAL_ERROR "The Windows program's asset table is made by the Linux build's "
    "orvane_pack_assets, which is not at ${ORVANE_PACK_ASSETS}; build the host first (make host) "
    "or point ORVANE_PACK_ASSETS at it.")
endif()
file(GLOB_RECURSE ORVANE_WEB_FILES CONFIGURE_DEPENDS "${ORVANE_WEB_DIST}/*")
set(ORVANE_STORED_ASSETS "${CMAKE_CURRENT_BINARY_DIR}/generated/packaged_assets_stored.cpp")
add_custom_command(
  OUTPUT "${ORVANE_STORED_ASSETS}"
  COMMAND "${ORVANE_PACK_ASSETS}" --stored "${ORVANE_WEB_DIST}" "${ORVANE_STORED_ASSETS}"
  DEPENDS "${ORVANE_PACK_ASSETS}" ${ORVANE_WEB_FILES}
  COMMENT "Packing the web client, stored as it is, into the Windows program's asset table"
  VERBATIM)
add_library(orvane_packaged_assets STATIC "${ORVANE_STORED_ASSETS}")
target_link_libraries(orvane_packaged_assets PUBLIC orvane_core)

# The Windows program's own parts above the backend: its platform for start-up, start at login
# through the Run key, and the desktop commands wired to its windows and tray.
add_library(orvane_windows_app STATIC
  app/windows/run_key_autostart.cpp
  app/windows/windows_desktop.cpp
  app/windows/windows_platform.cpp
)
target_link_libraries(orvane_windows_app PUBLIC orvane_webview2 orvane_packaged_assets advapi32)

# --- The program: orvane.exe with WebView2Loader.dll beside it. -------------------------------
enable_language(RC)
set(ORVANE_VERSION "${PROJECT_VERSION}")
string(REPLACE "." "," ORVANE_VERSION_COMMAS "${ORVANE_VERSION}")
set(ORVANE_VERSION_COMMAS "${ORVANE_VERSION_COMMAS},0")
set(ORVANE_WINDOWS_ICON "${CMAKE_CURRENT_SOURCE_DIR}/app/windows/orvane.ico")
set(ORVANE_WINDOWS_MANIFEST "${CMAKE_CURRENT_SOURCE_DIR}/app/windows/orvane.manifest")
configure_file(app/windows/orvane.rc.in "${CMAKE_CURRENT_BINARY_DIR}/generated/orvane.rc" @ONLY)
configure_file(app/build_settings.h.in "${CMAKE_CURRENT_BINARY_DIR}/generated/app/build_settings.h" @ONLY)
add_executable(orvane WIN32
  app/windows/main.cpp
  "${CMAKE_CURRENT_BINARY_DIR}/generated/orvane.rc"
)
set_source_files_properties("${CMAKE_CURRENT_BINARY_DIR}/generated/orvane.rc" PROPERTIES
  OBJECT_DEPENDS "${ORVANE_WINDOWS_ICON};${ORVANE_WINDOWS_MANIFEST}")
target_include_directories(orvane PRIVATE "${CMAKE_CURRENT_BINARY_DIR}/generated")
target_link_libraries(orvane PRIVATE orvane_windows_app orvane_winhttp orvane_tray)
add_custom_command(TARGET orvane POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy_if_different "${ORVANE_WEBVIEW2_LOADER}" "$<TARGET_FILE_DIR:orvane>"
  VERBATIM)

# The real loader under Wine, which has no WebView2 runtime: the start-up failure line, status 101.
add_test(NAME orvane_without_webview2_runtime_ends_with_status_101
  COMMAND sh -c "out=$(\"$0\" \"$1\" 2>&1); echo \"status $? output $out\""
    ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:orvane>)
orvane_run_under_wine(orvane_without_webview2_runtime_ends_with_status_101)
set_tests_properties(orvane_without_webview2_runtime_ends_with_status_101 PROPERTIES
  PASS_REGULAR_EXPRESSION
    "^status 101 output error while running Orvane desktop companion: the WebView2 runtime is not installed\r?\n$")

# The program's own parts against the double: the packaged client it serves, its desktop
# commands, phone links from a later start, start at login in the prefix's real registry.
add_executable(orvane_windows_app_tests
  tests/windows/webview2_double.cpp
  tests/windows/windows_app_test.cpp
)
target_include_directories(orvane_windows_app_tests PRIVATE tests)
target_compile_definitions(orvane_windows_app_tests PRIVATE ORVANE_TEST_WEB_DIST="Z:${ORVANE_WEB_DIST}")
target_link_libraries(orvane_windows_app_tests PRIVATE orvane_windows_app GTest::gtest_main GTest::gmock)
add_test(NAME orvane_windows_app_tests
  COMMAND ${ORVANE_WINE_WITH_DISPLAY} $<TARGET_FILE:orvane_windows_app_tests>)
orvane_run_under_wine_with_display(orvane_windows_app_tests)
