# What `make install` and the Debian package put in place.
include(GNUInstallDirs)

# The name and address in the package's Maintainer field and its changelog:
# `make deb MAINTAINER="Name <address>"`.
set(SONDRIX_MAINTAINER "Sondrix maintainers <maintainers@sondrix.invalid>" CACHE STRING
  "Maintainer of the Debian package, as Name <address>")

# Debian keeps manual pages and changelogs compressed, without time stamps.
function(sondrix_gzip source output)
  add_custom_command(OUTPUT ${output} COMMAND gzip -9 -n -c ${source} > ${output}
    DEPENDS ${source})
endfunction()
set(SONDRIX_MAN_GZ ${CMAKE_BINARY_DIR}/sondrix.1.gz)
set(SONDRIX_PREVIEW_MAN_GZ ${CMAKE_BINARY_DIR}/sondrix-preview.1.gz)
set(SONDRIX_CHANGELOG_GZ ${CMAKE_BINARY_DIR}/changelog.gz)
configure_file(packaging/changelog.in ${CMAKE_BINARY_DIR}/changelog @ONLY)
sondrix_gzip(${CMAKE_SOURCE_DIR}/doc/sondrix.1 ${SONDRIX_MAN_GZ})
sondrix_gzip(${CMAKE_SOURCE_DIR}/doc/sondrix-preview.1 ${SONDRIX_PREVIEW_MAN_GZ})
sondrix_gzip(${CMAKE_BINARY_DIR}/changelog ${SONDRIX_CHANGELOG_GZ})
add_custom_target(sondrix_manual ALL
  DEPENDS ${SONDRIX_MAN_GZ} ${SONDRIX_PREVIEW_MAN_GZ} ${SONDRIX_CHANGELOG_GZ})

# Debian's machine-readable copyright file, made from LICENSE: the text
# indented by one space, an empty line as " .".
file(READ LICENSE SONDRIX_LICENSE)
string(REGEX REPLACE "^MIT License\n\n" "" SONDRIX_LICENSE "${SONDRIX_LICENSE}")
string(REGEX MATCH "Copyright \\(c\\) ([^\n]*)" _ "${SONDRIX_LICENSE}")
set(SONDRIX_COPYRIGHT_HOLDER "${CMAKE_MATCH_1}")
string(REGEX REPLACE "^Copyright [^\n]*\n\n" "" SONDRIX_LICENSE "${SONDRIX_LICENSE}")
string(REGEX REPLACE "\n$" "" SONDRIX_LICENSE "${SONDRIX_LICENSE}")
string(REPLACE "\n\n" "\n.\n" SONDRIX_LICENSE "${SONDRIX_LICENSE}")
string(REPLACE "\n" "\n " SONDRIX_LICENSE "${SONDRIX_LICENSE}")
file(WRITE ${CMAKE_BINARY_DIR}/copyright
  "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
  "Upstream-Name: sondrix\n"
  "\n"
  "Files: *\n"
  "Copyright: ${SONDRIX_COPYRIGHT_HOLDER}\n"
  "License: Expat\n"
  " ${SONDRIX_LICENSE}\n")

# Before anything is installed: the folders that do not exist yet, which the
# install will make, each with the DESTDIR of this install.
set(SONDRIX_INSTALL_FOLDERS ${CMAKE_INSTALL_BINDIR} ${CMAKE_INSTALL_MANDIR}/man1
  ${CMAKE_INSTALL_DOCDIR}/examples/mc ${CMAKE_INSTALL_DOCDIR}/examples/ranger
  ${CMAKE_INSTALL_DOCDIR}/examples/lf ${CMAKE_INSTALL_DOCDIR}/examples/yazi
  ${CMAKE_INSTALL_DATADIR}/sondrix ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
  ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions)
install(CODE "
  set(sondrix_made_folders)
  foreach(folder ${SONDRIX_INSTALL_FOLDERS})
    set(path \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/\${folder}\")
    while(NOT EXISTS \"\${path}\")
      list(FIND sondrix_made_folders \"\${path}\" known)
      if(NOT known EQUAL -1)
        break()
      endif()
      list(APPEND sondrix_made_folders \"\${path}\")
      get_filename_component(path \"\${path}\" DIRECTORY)
    endwhile()
  endforeach()
")
install(TARGETS sondrix RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The package's binary stripped as dh_strip strips it: the compilers'
# identification and notes go too.
install(CODE "
  set(binary \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/sondrix\")
  string(FIND \"\${binary}\" \"${CMAKE_BINARY_DIR}/_CPack_Packages/\" cpack)
  if(cpack EQUAL 0)
    execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
      \"\${binary}\" COMMAND_ERROR_IS_FATAL ANY)
  endif()
")
install(PROGRAMS contrib/sondrix-preview DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${SONDRIX_MAN_GZ} ${SONDRIX_PREVIEW_MAN_GZ} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES doc/sondrix.txt README.md ${CMAKE_BINARY_DIR}/copyright ${SONDRIX_CHANGELOG_GZ}
  DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The JSON Schema of --json, where the manual page says it is.
install(FILES schema/catalogue-1.json DESTINATION ${CMAKE_INSTALL_DATADIR}/sondrix)
# The file managers' entries, for users to copy into their configuration.
install(DIRECTORY contrib/mc contrib/ranger contrib/lf contrib/yazi
  DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples USE_SOURCE_PERMISSIONS)
install(FILES contrib/completion/sondrix.bash
  DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME sondrix)
install(FILES contrib/completion/_sondrix DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions)

# After the last file: what this install wrote, where it wrote it (with its
# DESTDIR, which the manifest leaves out), for `make uninstall`. CPack's own
# installs into the build tree are not recorded.
set(SONDRIX_INSTALL_RECORD ${CMAKE_BINARY_DIR}/install_record.txt)
install(CODE "
  set(root \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
  string(FIND \"\${root}\" \"${CMAKE_BINARY_DIR}/_CPack_Packages/\" cpack)
  if(NOT cpack EQUAL 0)
    set(record)
    foreach(file IN LISTS CMAKE_INSTALL_MANIFEST_FILES)
      string(APPEND record \"file \$ENV{DESTDIR}\${file}\\n\")
    endforeach()
    foreach(folder IN LISTS sondrix_made_folders)
      string(APPEND record \"folder \${folder}\\n\")
    endforeach()
    file(WRITE \"${SONDRIX_INSTALL_RECORD}\" \"\${record}\")
  endif()
")

# `make uninstall` removes what the last install wrote, from its record.
add_custom_target(uninstall
  COMMAND ${CMAKE_COMMAND} -DRECORD=${SONDRIX_INSTALL_RECORD}
          -P ${CMAKE_SOURCE_DIR}/cmake/uninstall.cmake)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME sondrix)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${SONDRIX_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "identify music files and show what they contain")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Sondrix identifies tracker modules of 25 kinds, MPEG audio streams and RIFF\nWAVE files without playing them, and shows the song name, type, channels,\nsong length, instrument and sample names and the song message, in a\nfull-screen viewer or as a plain-text report.")
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# dpkg-shlibdeps names the ncurses and C++ runtime packages the binary links.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# sondrix-preview names the kind of files that are no music with file(1).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS file)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
