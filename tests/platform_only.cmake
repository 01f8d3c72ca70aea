# The platform library's tests where nothing else of the program is built yet (Windows): the
# tests of tests/platform that hold on every system and those of the system's own folder, in
# one program that ctest runs through CMAKE_CROSSCOMPILING_EMULATOR (wine).
include(GoogleTest)

file(GLOB_RECURSE platform_test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/platform/*_test.cpp)
list(FILTER platform_test_sources EXCLUDE REGEX "/platform/(posix|linux)/")

add_executable(platform_tests ${platform_test_sources} ${CMAKE_CURRENT_LIST_DIR}/support/temp_dir.cpp)
target_include_directories(platform_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(platform_tests PRIVATE tavrell_platform GTest::gtest_main GTest::gmock)
tavrell_warnings(platform_tests)
# Listing the tests is the first thing to start wine, so it may wait for the prefix to be
# prepared (about 10 s, more on a busy machine).
gtest_discover_tests(platform_tests
  DISCOVERY_MODE PRE_TEST
  DISCOVERY_TIMEOUT 180
  PROPERTIES TIMEOUT 600 LABELS platform)

# The console in a real pseudo-terminal: a Linux script drives the Windows program under wine
# through tmux, so it is an ordinary command rather than a test program.
if(WIN32)
  add_executable(console_probe ${CMAKE_CURRENT_LIST_DIR}/platform/windows/console_probe.cpp)
  target_link_libraries(console_probe PRIVATE tavrell_platform)
  target_link_options(console_probe PRIVATE -municode)
  tavrell_warnings(console_probe)
  add_test(NAME platform_console_e2e
           COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/platform/windows/console_e2e.sh
                   ${PROJECT_SOURCE_DIR}/scripts/wine-run ${CMAKE_BINARY_DIR}/wine-prefix $<TARGET_FILE:console_probe>)
  set_tests_properties(platform_console_e2e PROPERTIES LABELS "platform;e2e" TIMEOUT 600)
endif()

# Each Windows executable runs on a bare Windows: it imports nothing but Windows' own DLLs.
if(WIN32)
  foreach(target IN ITEMS platform_tests console_probe)
    add_test(NAME ${target}_imports_only_system_dlls
             COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${CMAKE_OBJDUMP} -DEXECUTABLE=$<TARGET_FILE:${target}>
                     -P ${CMAKE_CURRENT_LIST_DIR}/windows_system_dlls.cmake)
    set_tests_properties(${target}_imports_only_system_dlls PROPERTIES LABELS platform)
  endforeach()
endif()
