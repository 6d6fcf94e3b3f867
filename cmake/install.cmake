# What `make install` and the Debian package put in place.
include(GNUInstallDirs)

# Debian keeps manual pages compressed.
set(SONDRIX_MAN_GZ ${CMAKE_BINARY_DIR}/sondrix.1.gz)
add_custom_command(OUTPUT ${SONDRIX_MAN_GZ}
  COMMAND gzip -9 -n -c ${CMAKE_SOURCE_DIR}/doc/sondrix.1 > ${SONDRIX_MAN_GZ}
  DEPENDS ${CMAKE_SOURCE_DIR}/doc/sondrix.1)
add_custom_target(sondrix_manual ALL DEPENDS ${SONDRIX_MAN_GZ})

install(TARGETS sondrix RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(PROGRAMS contrib/sondrix-preview DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${SONDRIX_MAN_GZ} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES doc/sondrix.txt README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The file managers' entries, for users to copy into their configuration.
install(DIRECTORY contrib/mc contrib/ranger contrib/lf contrib/yazi
  DESTINATION ${CMAKE_INSTALL_DOCDIR}/contrib USE_SOURCE_PERMISSIONS)
install(FILES contrib/completion/sondrix.bash
  DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME sondrix)
install(FILES contrib/completion/_sondrix DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions)

# `make uninstall` removes what the last install wrote, from its manifest.
add_custom_target(uninstall
  COMMAND ${CMAKE_COMMAND} -DMANIFEST=${CMAKE_BINARY_DIR}/install_manifest.txt
          -P ${CMAKE_SOURCE_DIR}/cmake/uninstall.cmake)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME sondrix)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Sondrix authors <sondrix@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "identify music files and show what they contain")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Sondrix identifies tracker modules of 25 kinds, MPEG audio streams and RIFF\nWAVE files without playing them, and shows the song name, type, channels,\nsong length, instrument and sample names and the song message, in a\nfull-screen viewer or as a plain-text report.")
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# dpkg-shlibdeps names the ncurses and C++ runtime packages the binary links.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# sondrix-preview names the kind of files that are no music with file(1).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS file)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
