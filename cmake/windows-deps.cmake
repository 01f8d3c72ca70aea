# The Windows builds of libcurl and ICU that scripts/windows-deps makes from Debian's
# source packages, as the same imported targets find_package gives on Linux. Set the two
# folders the script prints (or leave them unset), then include this file instead of
# find_package(CURL/ICU/fmt/nlohmann_json).
set(TAVRELL_WINDOWS_CURL_DIR "" CACHE PATH "libcurl for Windows, as printed by scripts/windows-deps")
set(TAVRELL_WINDOWS_ICU_DIR "" CACHE PATH "ICU for Windows, as printed by scripts/windows-deps")

# Unset, they come from the script itself, which builds what its cache lacks (about ten
# minutes on a fresh machine) and otherwise only prints the two folders.
if(NOT TAVRELL_WINDOWS_CURL_DIR OR NOT TAVRELL_WINDOWS_ICU_DIR)
  message(STATUS "Building or finding the Windows libraries (scripts/windows-deps)")
  execute_process(COMMAND "${PROJECT_SOURCE_DIR}/scripts/windows-deps"
                  OUTPUT_VARIABLE folders RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "scripts/windows-deps failed (${status})")
  endif()
  string(REGEX MATCH "curl ([^\n]+)" match "${folders}")
  set(TAVRELL_WINDOWS_CURL_DIR "${CMAKE_MATCH_1}" CACHE PATH "" FORCE)
  string(REGEX MATCH "icu ([^\n]+)" match "${folders}")
  set(TAVRELL_WINDOWS_ICU_DIR "${CMAKE_MATCH_1}" CACHE PATH "" FORCE)
endif()

foreach(dir IN ITEMS TAVRELL_WINDOWS_CURL_DIR TAVRELL_WINDOWS_ICU_DIR)
  if(NOT IS_DIRECTORY "${${dir}}/lib")
    message(FATAL_ERROR "${dir} is not set to a folder built by scripts/windows-deps")
  endif()
endforeach()

# A static library of one of the two builds, with what a program linking it needs.
function(tavrell_windows_static_library target file include_dir)
  cmake_parse_arguments(PARSE_ARGV 3 arg "" "" "DEFINITIONS;LINK")
  if(NOT EXISTS "${file}")
    message(FATAL_ERROR "${file} is missing: run scripts/windows-deps again")
  endif()
  add_library(${target} STATIC IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES
    IMPORTED_LOCATION "${file}"
    INTERFACE_INCLUDE_DIRECTORIES "${include_dir}"
    INTERFACE_COMPILE_DEFINITIONS "${arg_DEFINITIONS}"
    INTERFACE_LINK_LIBRARIES "${arg_LINK}")
endfunction()

# Without CURL_STATICLIB and U_STATIC_IMPLEMENTATION the headers declare every function
# as imported from a DLL, and the static link fails.
tavrell_windows_static_library(CURL::libcurl "${TAVRELL_WINDOWS_CURL_DIR}/lib/libcurl.a"
  "${TAVRELL_WINDOWS_CURL_DIR}/include"
  DEFINITIONS CURL_STATICLIB
  LINK ws2_32 crypt32 bcrypt advapi32 winmm)
tavrell_windows_static_library(ICU::data "${TAVRELL_WINDOWS_ICU_DIR}/lib/libicudt.a"
  "${TAVRELL_WINDOWS_ICU_DIR}/include"
  DEFINITIONS U_STATIC_IMPLEMENTATION)
tavrell_windows_static_library(ICU::uc "${TAVRELL_WINDOWS_ICU_DIR}/lib/libicuuc.a"
  "${TAVRELL_WINDOWS_ICU_DIR}/include"
  DEFINITIONS U_STATIC_IMPLEMENTATION
  LINK ICU::data advapi32)
# fmt, nlohmann-json and CLI11 are used header-only, from Debian's own headers. Only their folders
# are put on the include path (through a folder of links in the build tree), never
# /usr/include as a whole, whose C library headers are not the target's.
set(debian_headers "${CMAKE_BINARY_DIR}/debian-headers")
file(MAKE_DIRECTORY "${debian_headers}")
foreach(folder IN ITEMS fmt nlohmann CLI)
  if(NOT IS_DIRECTORY "/usr/include/${folder}")
    message(FATAL_ERROR "/usr/include/${folder} is missing: run scripts/install-deps")
  endif()
  file(CREATE_LINK "/usr/include/${folder}" "${debian_headers}/${folder}" SYMBOLIC)
endforeach()
add_library(fmt::fmt INTERFACE IMPORTED GLOBAL)
set_target_properties(fmt::fmt PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${debian_headers}"
  INTERFACE_COMPILE_DEFINITIONS FMT_HEADER_ONLY)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED GLOBAL)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${debian_headers}")
add_library(CLI11::CLI11 INTERFACE IMPORTED GLOBAL)
set_target_properties(CLI11::CLI11 PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${debian_headers}")

# The licences the Windows zip must carry beside the executable.
set(TAVRELL_WINDOWS_LICENSE_FILES
  "${TAVRELL_WINDOWS_CURL_DIR}/share/licenses/curl/COPYING"
  "${TAVRELL_WINDOWS_ICU_DIR}/share/licenses/icu/LICENSE")
