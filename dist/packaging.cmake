# What "cmake --install" puts where, and the Debian package CPack builds from the same
# rules (scripts/package.sh builds it with /usr as the prefix).
include(GNUInstallDirs)

set(VORLA_MAINTAINER "VORLA developers <vorla@example.org>"
    CACHE STRING "Maintainer named in the Debian package")
set(VORLA_BINDIR ${CMAKE_INSTALL_FULL_BINDIR})
set(VORLA_DOCDIR ${CMAKE_INSTALL_FULL_DOCDIR})
set(vorla_dist ${CMAKE_CURRENT_BINARY_DIR}/dist)

install(TARGETS vorla vorlacfg vorla-demo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Manual pages, compressed as Debian keeps them (-n: no name or time inside, so that the
# same sources give the same bytes).
set(man_pages)
foreach(page vorla vorlacfg vorla-demo)
  configure_file(man/${page}.1.in ${vorla_dist}/man/${page}.1 @ONLY)
  add_custom_command(OUTPUT ${vorla_dist}/man/${page}.1.gz
                     COMMAND gzip -9nkf ${vorla_dist}/man/${page}.1
                     DEPENDS ${vorla_dist}/man/${page}.1 VERBATIM)
  list(APPEND man_pages ${vorla_dist}/man/${page}.1.gz)
endforeach()

# The example configuration text is what "vorlacfg init" prints, so it always reads back.
add_custom_command(OUTPUT ${vorla_dist}/examples/vorla.txt
                   COMMAND sh -c "\"$1\" init > \"$2\"" sh $<TARGET_FILE:vorlacfg>
                           ${vorla_dist}/examples/vorla.txt
                   DEPENDS vorlacfg VERBATIM)
configure_file(dist/systemd/vorla@.service.in ${vorla_dist}/examples/vorla@.service @ONLY)
configure_file(dist/cron/vorla.cron.in ${vorla_dist}/examples/vorla.cron @ONLY)

string(TIMESTAMP VORLA_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(dist/changelog.in ${vorla_dist}/changelog @ONLY)
add_custom_command(OUTPUT ${vorla_dist}/changelog.gz
                   COMMAND gzip -9nkf ${vorla_dist}/changelog
                   DEPENDS ${vorla_dist}/changelog VERBATIM)

add_custom_target(vorla_dist ALL DEPENDS ${man_pages} ${vorla_dist}/examples/vorla.txt
                                         ${vorla_dist}/changelog.gz)

install(FILES ${man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${vorla_dist}/examples/vorla.txt dist/examples/VORLA.DRV ${vorla_dist}/examples/vorla@.service
              dist/systemd/vorla@.timer ${vorla_dist}/examples/vorla.cron
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
install(FILES dist/copyright ${vorla_dist}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The schema of the catalogue vorla /JSON writes (files.json).
install(FILES docs/files.schema.json DESTINATION ${CMAKE_INSTALL_DOCDIR})
foreach(program vorla vorlacfg vorla-demo)
  install(FILES dist/bash-completion/vorla
          DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME ${program})
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vorla)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${VORLA_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
    GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "file listings for a conference-based DOS BBS")
# CPack puts the summary first and indents these lines as the control file wants.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "VORLA is run nightly on the machine that holds a DOS bulletin-board system's
files. It reads the BBS host's conference file, directory lists and DIR files
and writes what the host shows its callers: a coloured header per file
directory, DIR files kept in a maintained form (backed up first), paged
listings, directory menus, a bulletin, statistics files and a run log, in the
host's own bytes (code page 437, CR LF).

The package holds vorla, vorlacfg (writes and checks the configuration) and
vorla-demo (writes a demo board), with manual pages, bash completion and
example systemd units for a nightly run.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "bash-completion")
include(CPack)
