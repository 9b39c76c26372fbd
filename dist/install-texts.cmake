# Run by "cmake --install" and by CPack: makes the manual pages, the units and the cron
# example for the prefix being installed into, and installs them with the default switches
# file. Under /usr the switches go to /etc and the units to systemd's own folder.
set(prefix "${CMAKE_INSTALL_PREFIX}")
if(prefix STREQUAL "/usr")
  set(VORLA_SYSCONFDIR /etc)
  set(unitdir "${VORLA_USR_UNITDIR}")
else()
  set(VORLA_SYSCONFDIR "${prefix}/etc")
  set(unitdir "${prefix}/lib/systemd/system")
endif()
set(VORLA_BINDIR "${prefix}/${VORLA_BIN_REL}")
set(VORLA_DOCDIR "${prefix}/${VORLA_DOC_REL}")

set(man_pages)
foreach(page vorla vorlacfg vorla-demo)
  configure_file("${VORLA_SOURCE_DIR}/man/${page}.1.in" "${VORLA_DIST}/man/${page}.1" @ONLY)
  execute_process(COMMAND gzip -9nf "${VORLA_DIST}/man/${page}.1" COMMAND_ERROR_IS_FATAL ANY)
  list(APPEND man_pages "${VORLA_DIST}/man/${page}.1.gz")
endforeach()
configure_file("${VORLA_SOURCE_DIR}/dist/systemd/vorla@.service.in"
               "${VORLA_DIST}/units/vorla@.service" @ONLY)
configure_file("${VORLA_SOURCE_DIR}/dist/cron/vorla.cron.in" "${VORLA_DIST}/vorla.cron" @ONLY)

file(INSTALL ${man_pages} DESTINATION "${prefix}/${VORLA_MAN_REL}/man1")
file(INSTALL "${VORLA_DIST}/units/vorla@.service" "${VORLA_SOURCE_DIR}/dist/systemd/vorla@.timer"
     DESTINATION "${unitdir}")
file(INSTALL "${VORLA_DIST}/vorla.cron" DESTINATION "${VORLA_DOCDIR}/examples")
file(INSTALL "${VORLA_SOURCE_DIR}/dist/default/vorla" DESTINATION "${VORLA_SYSCONFDIR}/default")
