# The installable packages, made by CPack from what cmake/install.cmake installs; scripts/package
# drives it. On Linux a Debian package: Debian computes its dependencies from the executable
# (dpkg-shlibdeps), so no library list is kept here by hand. On Windows a zip.
set(TAVRELL_PACKAGE_MAINTAINER "tvx-invoice-downloader maintainers <maintainers@users.noreply.c-seed-3aeaa0d8.example>"
    CACHE STRING "Name and e-mail address of the package maintainer")

set(CPACK_PACKAGE_NAME tvx-invoice-downloader)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${TAVRELL_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "download invoice PDFs from the Tavrell customer portal")
# Debian shows the description in 80 columns: lines are broken here, well below that.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "An interactive console program for customers of the print shop Tavrell"
  "that signs in to the customer portal, lists the orders of a date range"
  "and saves their invoice PDFs in one folder per year below the Downloads"
  "folder. It remembers what it has saved, keeps the login in the desktop's"
  "keyring and never overwrites or half-writes a file.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
# Stripped as Debian ships executables; the build tree keeps the debug information.
set(CPACK_STRIP_FILES ON)

if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  set(CPACK_GENERATOR DEB)
  # The program's files and Debian's own records (copyright, changelog.Debian.gz) go into one
  # package; the records' component is left out of a plain `cmake --install`.
  set(CPACK_DEB_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
  set(CPACK_COMPONENTS_ALL program debian)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # What the program works better with, without needing it to start: xdg-open for "Open
  # download folder", a Secret Service to remember the login (Debian has no virtual package
  # for one; GNOME Keyring, KWallet's daemon and KeePassXC each serve it), and the public
  # root certificates that curl checks the portal's certificate against.
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, gnome-keyring | libkf5wallet-bin | keepassxc, ca-certificates")
endif()

if(WIN32)
  # A zip a user unpacks anywhere: one folder named like the zip, with a SHA-256 beside it.
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME tvx-invoice-downloader-${PROJECT_VERSION}-windows-x86_64)
  set(CPACK_PACKAGE_CHECKSUM SHA256)
endif()

include(CPack)
