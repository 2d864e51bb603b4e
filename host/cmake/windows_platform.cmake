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
