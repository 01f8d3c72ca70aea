# The platform library and its tests alone, with googletest built from Debian's source copy by
# the same (cross) compiler, since no packaged googletest exists for the target.
find_package(Threads REQUIRED)
include(cmake/warnings.cmake)

add_subdirectory(src/platform)

if(TAVRELL_BUILD_TESTS)
  enable_testing()
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
  # Its own CMake files name the targets GTest::gtest, GTest::gtest_main and GTest::gmock.
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
  include(tests/platform_only.cmake)
endif()
