# The Windows program in a pseudo-terminal under wine, driven by a native Linux test program
# (tests/wine/) that runs the test portal beside it: wine programs share the host's network.
# The driver comes from the native build, which scripts/test builds before this one.
if(NOT TARGET tvx-invoice-downloader-testportal)
  return()
endif()
set(wine_driver ${TAVRELL_NATIVE_BUILD_DIR}/tests/wine_e2e_tests)

# What the tests make the prefix's shell open folders with, in place of Explorer.
add_executable(folder_opener_recorder ${CMAKE_CURRENT_LIST_DIR}/wine/folder_opener_recorder.cpp)
target_link_libraries(folder_opener_recorder PRIVATE tavrell_platform)
target_link_options(folder_opener_recorder PRIVATE -municode)
tavrell_warnings(folder_opener_recorder)

# The zip as scripts/package makes it, for the test that unpacks it.
set(wine_zip_dir ${CMAKE_BINARY_DIR}/package-test)
add_test(NAME windows_zip.build
         COMMAND ${CMAKE_CPACK_COMMAND} -G ZIP --config ${CMAKE_BINARY_DIR}/CPackConfig.cmake -B ${wine_zip_dir})
set_tests_properties(windows_zip.build PROPERTIES FIXTURES_SETUP windows_zip LABELS "wine;package" TIMEOUT 600)
set(wine_zip ${wine_zip_dir}/tvx-invoice-downloader-${PROJECT_VERSION}-windows-x86_64.zip)

# One ctest per test, named as the driver names it, found the way gtest_add_tests finds them.
file(GLOB wine_test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/wine/*_test.cpp)
foreach(source IN LISTS wine_test_sources)
  file(STRINGS ${source} declarations REGEX "^TEST_F\\(")
  foreach(declaration IN LISTS declarations)
    string(REGEX REPLACE "^TEST_F\\(([A-Za-z0-9_]+), *([A-Za-z0-9_]+)\\).*" "\\1.\\2" name "${declaration}")
    add_test(NAME ${name} COMMAND ${wine_driver} --gtest_filter=${name})
    set_tests_properties(${name} PROPERTIES
      LABELS "wine;e2e"
      TIMEOUT 600
      ENVIRONMENT "TVX_WINDOWS_PROGRAM=$<TARGET_FILE:tvx-invoice-downloader-testportal>;TVX_DEFAULT_WINEPREFIX=${CMAKE_BINARY_DIR}/wine-prefix;TVX_WINDOWS_ZIP=${wine_zip};TVX_FOLDER_OPENER=$<TARGET_FILE:folder_opener_recorder>"
      FIXTURES_REQUIRED windows_zip
      # One wine prefix for all of them: they share its Credential Manager and folders.
      RESOURCE_LOCK wine_profile)
  endforeach()
endforeach()
