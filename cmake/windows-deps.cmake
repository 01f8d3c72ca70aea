# The Windows builds of libcurl and ICU that scripts/windows-deps makes from Debian's
# source packages, as the same imported targets find_package gives on Linux. Set the two
# folders the script prints, then include this file instead of find_package(CURL/ICU).
set(TAVRELL_WINDOWS_CURL_DIR "" CACHE PATH "libcurl for Windows, as printed by scripts/windows-deps")
set(TAVRELL_WINDOWS_ICU_DIR "" CACHE PATH "ICU for Windows, as printed by scripts/windows-deps")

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
# The licences the Windows zip must carry beside the executable.
set(TAVRELL_WINDOWS_LICENSE_FILES
  "${TAVRELL_WINDOWS_CURL_DIR}/share/licenses/curl/COPYING"
  "${TAVRELL_WINDOWS_ICU_DIR}/share/licenses/icu/LICENSE")
