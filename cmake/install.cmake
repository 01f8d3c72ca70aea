# What `cmake --install` puts on a user's machine: the product executable, its manual page
# and the user's documents. The test-portal build, the tests, the benchmarks and the tools
# stay in the build tree.
include(GNUInstallDirs)

# Every folder the install creates gets the usual mode, whatever the builder's umask.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# On Windows everything sits in one folder, as the zip unpacks it: the program beside its
# README and the licences of the libraries linked into it.
if(WIN32)
  set(CMAKE_INSTALL_BINDIR .)
endif()
install(TARGETS tvx-invoice-downloader RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT program)
# A stripping install (`cmake --install --strip`, and every package) also drops the compiler's
# notes, as Debian's own packaging tools do.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
      \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:tvx-invoice-downloader>\"
      COMMAND_ERROR_IS_FATAL ANY)
  endif()" COMPONENT program)

set(tavrell_doc_build_dir ${PROJECT_BINARY_DIR}/doc)
set(tavrell_manual_page ${tavrell_doc_build_dir}/tvx-invoice-downloader.1)
set(tavrell_upstream_changelog ${tavrell_doc_build_dir}/changelog.gz)
set(tavrell_debian_changelog ${tavrell_doc_build_dir}/changelog.Debian.gz)

# Manual pages and changelogs are installed compressed, without a name or time stamp in the
# gzip header, so that two builds of the same sources give the same files.
function(tavrell_gzip_file source destination)
  add_custom_command(OUTPUT ${destination}
    COMMAND ${CMAKE_COMMAND} -DGZIP=${GZIP_EXECUTABLE} -DINPUT=${source} -DOUTPUT=${destination}
            -P ${PROJECT_SOURCE_DIR}/cmake/gzip_file.cmake
    DEPENDS ${source} ${PROJECT_SOURCE_DIR}/cmake/gzip_file.cmake
    VERBATIM)
endfunction()

if(NOT WIN32)
  find_program(SCDOC_EXECUTABLE scdoc REQUIRED)
  find_program(GZIP_EXECUTABLE gzip REQUIRED)
  # The page's header names the version, and its date is the release's: that of the newest
  # entry of Debian's changelog, never the day of the build, so that every build of one
  # release makes the same page.
  file(STRINGS ${PROJECT_SOURCE_DIR}/packaging/debian/changelog release_line REGEX "^ -- .*>  " LIMIT_COUNT 1)
  string(REGEX REPLACE "^ -- .*>  " "" release_date "${release_line}")
  execute_process(COMMAND date -u -d "${release_date}" +%s OUTPUT_VARIABLE release_epoch
                  OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/packaging/debian/changelog)
  configure_file(man/tvx-invoice-downloader.1.scd ${tavrell_doc_build_dir}/tvx-invoice-downloader.1.scd @ONLY)
  add_custom_command(OUTPUT ${tavrell_manual_page}
    COMMAND ${CMAKE_COMMAND} -DSCDOC=${SCDOC_EXECUTABLE} -DSOURCE_DATE_EPOCH=${release_epoch}
            -DINPUT=${tavrell_doc_build_dir}/tvx-invoice-downloader.1.scd
            -DOUTPUT=${tavrell_manual_page} -P ${PROJECT_SOURCE_DIR}/cmake/scdoc.cmake
    DEPENDS ${tavrell_doc_build_dir}/tvx-invoice-downloader.1.scd ${PROJECT_SOURCE_DIR}/cmake/scdoc.cmake
    VERBATIM)
  tavrell_gzip_file(${tavrell_manual_page} ${tavrell_manual_page}.gz)
  tavrell_gzip_file(${PROJECT_SOURCE_DIR}/CHANGELOG.md ${tavrell_upstream_changelog})
  tavrell_gzip_file(${PROJECT_SOURCE_DIR}/packaging/debian/changelog ${tavrell_debian_changelog})
  # The README a user's machine gets is the users' part of the project's README.
  set(tavrell_users_readme ${tavrell_doc_build_dir}/README.md)
  add_custom_command(OUTPUT ${tavrell_users_readme}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${PROJECT_SOURCE_DIR}/README.md -DOUTPUT=${tavrell_users_readme}
            -P ${PROJECT_SOURCE_DIR}/cmake/users_readme.cmake
    DEPENDS ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/cmake/users_readme.cmake
    VERBATIM)
  add_custom_target(documents ALL
    DEPENDS ${tavrell_manual_page}.gz ${tavrell_upstream_changelog} ${tavrell_debian_changelog}
            ${tavrell_users_readme})

  install(FILES ${tavrell_manual_page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT program)
  install(FILES ${tavrell_users_readme} ${tavrell_upstream_changelog}
          DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT program)
  # systemd user units for a daily unattended run, installed but not enabled: each user
  # decides. The service names the program where this install puts it, which for a package
  # is known only when CPack installs, so it is written then.
  set(tavrell_unit_dir ${PROJECT_BINARY_DIR}/systemd)
  install(CODE "
    set(TAVRELL_UNIT_PROGRAM \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/tvx-invoice-downloader\")
    configure_file(\"${PROJECT_SOURCE_DIR}/packaging/systemd/tvx-invoice-downloader.service.in\"
                   \"${tavrell_unit_dir}/tvx-invoice-downloader.service\" @ONLY)" COMPONENT program)
  install(FILES ${tavrell_unit_dir}/tvx-invoice-downloader.service packaging/systemd/tvx-invoice-downloader.timer
          DESTINATION lib/systemd/user COMPONENT program)
  # Only the Debian package carries Debian's own records; a plain install leaves them out.
  install(FILES packaging/debian/copyright ${tavrell_debian_changelog}
          DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT debian EXCLUDE_FROM_ALL)
endif()

if(WIN32)
  # Windows' editors want CRLF line ends. The licences are Debian's copyright files of the
  # very source packages the Windows libraries were built from (the same versions as the
  # Linux libraries on the build machine); the MinGW-w64 runtime and GCC's support library
  # are linked in statically too.
  set(tavrell_windows_doc_dir ${PROJECT_BINARY_DIR}/windows-doc)
  # The title's underline is as long as the title with its version.
  set(README_TITLE "tvx-invoice-downloader ${PROJECT_VERSION} for Windows")
  string(LENGTH "${README_TITLE}" title_length)
  string(REPEAT "=" ${title_length} README_TITLE_UNDERLINE)
  configure_file(packaging/windows/README.txt ${tavrell_windows_doc_dir}/README.txt @ONLY NEWLINE_STYLE CRLF)
  # The program's own licence beside those of the libraries in it.
  file(READ LICENSE text)
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE ${tavrell_windows_doc_dir}/licences/tvx-invoice-downloader.txt "${text}")
  set(tavrell_windows_licences
      curl:libcurl4 icu:libicu72 fmt:libfmt-dev nlohmann-json:nlohmann-json3-dev cli11:libcli11-dev
      mingw-w64-runtime:mingw-w64-x86-64-dev gcc-runtime:gcc-mingw-w64-base)
  foreach(entry IN LISTS tavrell_windows_licences)
    string(REPLACE ":" ";" entry "${entry}")
    list(GET entry 0 name)
    list(GET entry 1 package)
    set(copyright /usr/share/doc/${package}/copyright)
    if(NOT EXISTS ${copyright})
      message(FATAL_ERROR "${copyright} is missing: scripts/install-deps installs the package ${package}")
    endif()
    file(READ ${copyright} text)
    string(REPLACE "\n" "\r\n" text "${text}")
    file(WRITE ${tavrell_windows_doc_dir}/licences/${name}.txt "${text}")
  endforeach()
  install(FILES ${tavrell_windows_doc_dir}/README.txt DESTINATION . COMPONENT program)
  install(DIRECTORY ${tavrell_windows_doc_dir}/licences DESTINATION . COMPONENT program)
endif()
