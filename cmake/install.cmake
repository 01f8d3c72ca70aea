# What `cmake --install` puts on a user's machine: the product executable, its manual page
# and the user's documents. The test-portal build, the tests, the benchmarks and the tools
# stay in the build tree.
include(GNUInstallDirs)

# Every folder the install creates gets the usual mode, whatever the builder's umask.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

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
  add_custom_command(OUTPUT ${tavrell_manual_page}
    COMMAND ${CMAKE_COMMAND} -DSCDOC=${SCDOC_EXECUTABLE}
            -DINPUT=${PROJECT_SOURCE_DIR}/man/tvx-invoice-downloader.1.scd
            -DOUTPUT=${tavrell_manual_page} -P ${PROJECT_SOURCE_DIR}/cmake/scdoc.cmake
    DEPENDS ${PROJECT_SOURCE_DIR}/man/tvx-invoice-downloader.1.scd ${PROJECT_SOURCE_DIR}/cmake/scdoc.cmake
    VERBATIM)
  tavrell_gzip_file(${tavrell_manual_page} ${tavrell_manual_page}.gz)
  tavrell_gzip_file(${PROJECT_SOURCE_DIR}/CHANGELOG.md ${tavrell_upstream_changelog})
  tavrell_gzip_file(${PROJECT_SOURCE_DIR}/packaging/debian/changelog ${tavrell_debian_changelog})
  add_custom_target(documents ALL
    DEPENDS ${tavrell_manual_page}.gz ${tavrell_upstream_changelog} ${tavrell_debian_changelog})

  install(FILES ${tavrell_manual_page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT program)
  install(FILES README.md ${tavrell_upstream_changelog}
          DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT program)
  # Only the Debian package carries Debian's own records; a plain install leaves them out.
  install(FILES packaging/debian/copyright ${tavrell_debian_changelog}
          DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT debian EXCLUDE_FROM_ALL)
endif()
