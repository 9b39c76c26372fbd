# What "cmake --install" puts where, and the Debian package CPack builds from the same
# rules. "cpack -G DEB" packs under /usr from any build folder: it installs with /usr as the
# prefix, whatever the folder was configured with, and the texts that name an installed
# path (manual pages, units, the cron example) are made for the prefix at install time.
# debian/ builds the same package with debhelper (dpkg-buildpackage).
include(GNUInstallDirs)

set(VORLA_MAINTAINER "VORLA developers <vorla@example.org>"
    CACHE STRING "Maintainer named in the Debian package")
option(VORLA_DEBIAN_DOCS
       "Install the copyright and changelog files (debhelper installs them itself)" ON)
# The system unit folder for an installation under /usr: the one systemd's pkg-config file
# names (Debian 12: /lib/systemd/system). Under any other prefix, <prefix>/lib/systemd/system,
# which systemd reads for /usr/local.
find_package(PkgConfig QUIET)
if(PKG_CONFIG_FOUND)
  pkg_get_variable(vorla_systemd_unitdir systemd systemdsystemunitdir)
endif()
if(NOT vorla_systemd_unitdir)
  set(vorla_systemd_unitdir /lib/systemd/system)
endif()
set(VORLA_SYSTEMD_UNITDIR ${vorla_systemd_unitdir}
    CACHE PATH "systemd's system unit folder for an installation under /usr")
set(vorla_dist ${CMAKE_CURRENT_BINARY_DIR}/dist)

install(TARGETS vorla vorlacfg vorla-demo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# A stripped install (CPack, "cmake --install --strip") also drops the compiler's notes, as
# debhelper's dh_strip does.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    foreach(program vorla vorlacfg vorla-demo)
      execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment --remove-section=.note
                              \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/\${program}\"
                      COMMAND_ERROR_IS_FATAL ANY)
    endforeach()
  endif()")

# The example configuration text is what "vorlacfg init" prints, so it always reads back.
add_custom_command(OUTPUT ${vorla_dist}/examples/vorla.txt
                   COMMAND sh -c "\"$1\" init > \"$2\"" sh $<TARGET_FILE:vorlacfg>
                           ${vorla_dist}/examples/vorla.txt
                   DEPENDS vorlacfg VERBATIM)
# Compressed as Debian keeps documentation (-n: no name or time inside, so that the same
# sources give the same bytes).
set(vorla_gzipped)
foreach(doc README.md debian/changelog)
  get_filename_component(name ${doc} NAME)
  add_custom_command(OUTPUT ${vorla_dist}/${name}.gz
                     COMMAND sh -c "gzip -9nc \"$1\" > \"$2\"" sh
                             ${CMAKE_CURRENT_SOURCE_DIR}/${doc} ${vorla_dist}/${name}.gz
                     DEPENDS ${doc} VERBATIM)
  list(APPEND vorla_gzipped ${vorla_dist}/${name}.gz)
endforeach()
add_custom_target(vorla_dist ALL DEPENDS ${vorla_dist}/examples/vorla.txt ${vorla_gzipped})

install(FILES ${vorla_dist}/examples/vorla.txt dist/examples/VORLA.DRV
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
install(FILES ${vorla_dist}/README.md.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The schema of the catalogue vorla /JSON writes (files.json), for the programs that read it
# (kept out of the documents, which Debian compresses).
install(FILES docs/files.schema.json DESTINATION ${CMAKE_INSTALL_DATADIR}/vorla)
if(VORLA_DEBIAN_DOCS)
  install(FILES debian/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
  install(FILES ${vorla_dist}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()
install(FILES dist/sysusers/vorla.conf DESTINATION lib/sysusers.d)

# One completion file; bash-completion finds it for the other programs through links.
file(MAKE_DIRECTORY ${vorla_dist}/completions ${vorla_dist}/examples)
foreach(program vorlacfg vorla-demo)
  file(CREATE_LINK vorla ${vorla_dist}/completions/${program} SYMBOLIC)
endforeach()
install(FILES dist/bash-completion/vorla ${vorla_dist}/completions/vorlacfg
              ${vorla_dist}/completions/vorla-demo
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)

# The texts that name installed paths, and the files that go to /etc and the unit folder.
install(CODE "
  set(VORLA_SOURCE_DIR \"${CMAKE_CURRENT_SOURCE_DIR}\")
  set(VORLA_DIST \"${vorla_dist}/installed\")
  set(VORLA_USR_UNITDIR \"${VORLA_SYSTEMD_UNITDIR}\")
  set(PROJECT_VERSION \"${PROJECT_VERSION}\")
  set(VORLA_BIN_REL \"${CMAKE_INSTALL_BINDIR}\")
  set(VORLA_MAN_REL \"${CMAKE_INSTALL_MANDIR}\")
  set(VORLA_DOC_REL \"${CMAKE_INSTALL_DOCDIR}\")")
install(SCRIPT dist/install-texts.cmake)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vorla)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${VORLA_MAINTAINER})
# Installed with DESTDIR, so that the install script sees the package's own prefix.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
    GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# The summary and the description are debian/control's.
file(READ debian/control vorla_control)
string(REGEX MATCH "\nDescription: ([^\n]*)\n(( [^\n]*\n)*)" _ "${vorla_control}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${CMAKE_MATCH_1}")
string(REGEX REPLACE "(^|\n) \\.?" "\\1" vorla_description "${CMAKE_MATCH_2}")
string(STRIP "${vorla_description}" vorla_description)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "${vorla_description}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What debhelper's dh_installsysusers adds for the user's sysusers.d file.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "systemd | systemd-standalone-sysusers | systemd-sysusers")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "bash-completion")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_CURRENT_SOURCE_DIR}/dist/debian/conffiles
    ${CMAKE_CURRENT_SOURCE_DIR}/dist/debian/postinst)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
