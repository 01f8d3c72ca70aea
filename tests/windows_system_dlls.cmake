# Fails when a Windows executable imports a DLL that Windows itself does not ship, so that it
# would need a file beside it on a user's computer (a dropped -static brings libstdc++-6.dll,
# libgcc_s_seh-1.dll or libwinpthread-1.dll).
#   cmake -DOBJDUMP=… -DEXECUTABLE=… -P windows_system_dlls.cmake
cmake_minimum_required(VERSION 3.25)
set(system_dlls
    advapi32 bcrypt comctl32 comdlg32 crypt32 dbghelp gdi32 kernel32 msvcrt ntdll ole32 oleaut32
    secur32 shell32 shlwapi user32 userenv ucrtbase version winhttp winspool ws2_32)
execute_process(COMMAND ${OBJDUMP} -p ${EXECUTABLE} OUTPUT_VARIABLE headers RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "objdump could not read ${EXECUTABLE}")
endif()
string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${headers}")
if(NOT imports)
  message(FATAL_ERROR "no imports found in ${EXECUTABLE}")
endif()
foreach(import IN LISTS imports)
  string(REGEX REPLACE "DLL Name: ([^\n]+)\\.[Dd][Ll][Ll]" "\\1" dll "${import}")
  string(TOLOWER "${dll}" dll)
  if(dll MATCHES "^api-ms-win-")
    continue()
  endif()
  if(NOT dll IN_LIST system_dlls)
    message(FATAL_ERROR "${EXECUTABLE} needs ${dll}.dll, which Windows does not provide")
  endif()
  message(STATUS "${dll}.dll")
endforeach()
