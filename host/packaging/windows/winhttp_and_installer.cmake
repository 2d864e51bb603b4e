# Part of the Windows cross build (included from host/CMakeLists.txt): the fetch bridge's engine
# on WinHTTP with its unit tests, and the installer with its tests under Wine.

# --- The fetch bridge's HTTP engine: WinHTTP, which every Windows has (no libcurl there). ------
add_library(orvane_winhttp STATIC
  runtime/winhttp/network_calls.cpp
  runtime/winhttp/raw_headers.cpp
  runtime/winhttp/request_setup.cpp
  runtime/winhttp/response_head.cpp
  runtime/winhttp/session.cpp
  runtime/winhttp/status_callback.cpp
  runtime/winhttp/transfer.cpp
  runtime/winhttp/transport_errors.cpp
  runtime/winhttp/winhttp_engine.cpp
)
target_link_libraries(orvane_winhttp PUBLIC orvane_windows_platform winhttp)

# Against a loopback server of its own on Winsock; the fetch bridge on top of the real engine.
# One program for all of them: each start of a program under Wine costs a Wine process.
add_executable(winhttp_unit_tests
  tests/windows/winhttp_body_test.cpp
  tests/windows/winhttp_fetch_bridge_test.cpp
  tests/windows/winhttp_raw_headers_test.cpp
  tests/windows/winhttp_request_test.cpp
  tests/windows/winhttp_transfer_end_test.cpp
  tests/windows/winhttp_support.cpp
  tests/windows/winhttp_loopback_server.cpp
  tests/support/fake_runtime.cpp
)
target_include_directories(winhttp_unit_tests PRIVATE tests)
target_link_libraries(winhttp_unit_tests PRIVATE orvane_winhttp GTest::gtest_main GTest::gmock ws2_32)
orvane_add_unit_tests(winhttp_unit_tests)

# --- The installer: Debian's NSIS, per user, silent with /S. ----------------------------------
# Orvane_<version>_x64-setup.exe packs the program and the WebView2 loader beside it; every build
# of this tree makes it again when either changed, and `make package` names it.
find_program(ORVANE_MAKENSIS makensis NO_CMAKE_FIND_ROOT_PATH)
if(NOT ORVANE_MAKENSIS)
  message(FATAL_ERROR "The Windows installer is built with NSIS's makensis, which was not found; "
    "install Debian's nsis package (make deps).")
endif()
if(NOT TARGET orvane OR NOT DEFINED ORVANE_WEBVIEW2_LOADER)
  message(STATUS "No Windows installer: this build has no Windows program (orvane) yet")
  return()
endif()

# The program ships without its debug information (most of the build's file); the build's own
# copy keeps it for debugging.
if(NOT CMAKE_STRIP)
  message(FATAL_ERROR "The Windows installer ships a stripped program and found no strip for "
    "mingw-w64 (x86_64-w64-mingw32-strip, Debian's binutils-mingw-w64-x86-64).")
endif()
set(ORVANE_SHIPPED_PROGRAM "${CMAKE_CURRENT_BINARY_DIR}/shipped/orvane.exe")
add_custom_command(
  OUTPUT "${ORVANE_SHIPPED_PROGRAM}"
  COMMAND ${CMAKE_COMMAND} -E make_directory "${CMAKE_CURRENT_BINARY_DIR}/shipped"
  COMMAND "${CMAKE_STRIP}" --strip-all -o "${ORVANE_SHIPPED_PROGRAM}" $<TARGET_FILE:orvane>
  DEPENDS orvane
  COMMENT "Stripping the program the installer ships"
  VERBATIM)

set(ORVANE_INSTALLER "${CMAKE_CURRENT_BINARY_DIR}/Orvane_${PROJECT_VERSION}_x64-setup.exe")
set(ORVANE_INSTALLER_SCRIPT "${CMAKE_CURRENT_LIST_DIR}/orvane.nsi")
add_custom_command(
  OUTPUT "${ORVANE_INSTALLER}"
  COMMAND "${ORVANE_MAKENSIS}" -V2 -WX -NOCD
    -DVERSION=${PROJECT_VERSION}
    -DPROGRAM=${ORVANE_SHIPPED_PROGRAM}
    -DLOADER=${ORVANE_WEBVIEW2_LOADER}
    -DOUTFILE=${ORVANE_INSTALLER}
    "${ORVANE_INSTALLER_SCRIPT}"
  DEPENDS "${ORVANE_SHIPPED_PROGRAM}" "${ORVANE_WEBVIEW2_LOADER}" "${ORVANE_INSTALLER_SCRIPT}"
  COMMENT "Building the Windows installer Orvane_${PROJECT_VERSION}_x64-setup.exe"
  VERBATIM)
add_custom_target(orvane_installer ALL DEPENDS "${ORVANE_INSTALLER}")
# Where scripts/package-windows.sh finds it.
file(CONFIGURE OUTPUT installer-path.txt CONTENT "${ORVANE_INSTALLER}\n")

# Installs, reinstalls and uninstalls it silently in the test run's fresh Wine prefix, checking
# files, shortcut, Uninstall key, phone-link registration and the WebView2 note, that neither
# runs while a copy does (the instance probe holds the program's lock), and that nothing is left.
find_program(ORVANE_OBJDUMP NAMES ${ORVANE_MINGW_TRIPLET}-objdump NO_CMAKE_FIND_ROOT_PATH REQUIRED)
# With an X server of its own: the probe has a window, as the program does.
add_test(NAME windows_installer_installs_and_uninstalls_silently
  COMMAND ${ORVANE_XVFB_RUN} -a -s "-screen 0 1280x1024x24"
    bash "${CMAKE_CURRENT_LIST_DIR}/test_installer.sh"
    "${CMAKE_CROSSCOMPILING_EMULATOR}" "${ORVANE_WINESERVER}" "${PROJECT_VERSION}"
    "${ORVANE_INSTALLER}" "${ORVANE_SHIPPED_PROGRAM}" "${ORVANE_WEBVIEW2_LOADER}"
    $<TARGET_FILE:orvane_instance_probe> "${ORVANE_OBJDUMP}")
orvane_run_under_wine_with_display(windows_installer_installs_and_uninstalls_silently)
# Each step is a cold Wine process; on a loaded machine the whole run takes minutes.
set_tests_properties(windows_installer_installs_and_uninstalls_silently PROPERTIES TIMEOUT 900)
