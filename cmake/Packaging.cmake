# The Debian package (make deb): the program, its man page made from its own --help by
# help2man, the README and licence, the unit orvo-graph@.service with an example drop-in, and
# maintainer scripts that make the system user orvo-graph. dpkg-shlibdeps finds the libraries
# the program links; those it opens only when a feature needs them are Recommends.

install(TARGETS orvo-graph RUNTIME DESTINATION bin)

set(ORVO_DOC share/doc/orvo-graph)
find_program(HELP2MAN_PROGRAM help2man)
if(HELP2MAN_PROGRAM)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/orvo-graph.1.gz
    COMMAND ${CMAKE_SOURCE_DIR}/packaging/make-manpage $<TARGET_FILE:orvo-graph>
            ${CMAKE_BINARY_DIR}/orvo-graph.1.gz
    DEPENDS orvo-graph ${CMAKE_SOURCE_DIR}/packaging/make-manpage
    COMMENT "Writing the man page orvo-graph(1) from the commands' --help")
  add_custom_target(manpage DEPENDS ${CMAKE_BINARY_DIR}/orvo-graph.1.gz)
else()
  add_custom_target(manpage
    COMMAND ${CMAKE_COMMAND} -E echo "The man page needs help2man: scripts/install-deps installs it"
    COMMAND ${CMAKE_COMMAND} -E false)
endif()
install(FILES ${CMAKE_BINARY_DIR}/orvo-graph.1.gz DESTINATION share/man/man1)

# The changelog is gzipped without a time stamp, so that a package is the same bytes when made
# again from the same tree.
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/changelog.gz
  COMMAND gzip -9n < ${CMAKE_SOURCE_DIR}/packaging/changelog > ${CMAKE_BINARY_DIR}/changelog.gz
  DEPENDS ${CMAKE_SOURCE_DIR}/packaging/changelog)
add_custom_target(package_files DEPENDS ${CMAKE_BINARY_DIR}/changelog.gz)
add_dependencies(manpage package_files)
install(FILES ${CMAKE_BINARY_DIR}/changelog.gz ${CMAKE_SOURCE_DIR}/packaging/copyright
        ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/docs/operations.md
        DESTINATION ${ORVO_DOC})
install(FILES ${CMAKE_SOURCE_DIR}/packaging/override.conf ${CMAKE_SOURCE_DIR}/packaging/logrotate
        DESTINATION ${ORVO_DOC}/examples)
# Debian 12 keeps the units of packages in /lib/systemd/system.
install(FILES ${CMAKE_SOURCE_DIR}/packaging/orvo-graph@.service
        DESTINATION /lib/systemd/system)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orvo-graph)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "orvo-graph developers <orvo-graph@example.com>")
set(CPACK_DEBIAN_PACKAGE_SECTION web)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "server-side charts for web pages, with console and HTTP host")
# CPack writes the summary as the synopsis, indents these lines and turns an empty one into " .".
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "orvo-graph draws charts stored as SQL statements (bar, pie and line
charts, as VML, SVG, PNG and CSV) into web pages, and serves them with an
administration console, a SQL workbench and an embedded HTTP host, over
SQLite files and ODBC data sources.

The unit orvo-graph@.service serves one installation folder under
/var/lib/orvo-graph as the system user orvo-graph, with its figures at
/metrics for Prometheus.

The recommended libraries are opened only when a feature needs them:
librsvg2-2 draws PNG images, libodbc2 (unixODBC) reaches ODBC data
sources, libsodium23 hashes the administrator password, and libmdb3 reads
Jet (.mdb) files for import and convert-mdb.")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "adduser")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "librsvg2-2, libodbc2, libsodium23, libmdb3")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "odbc-postgresql, odbc-mariadb, prometheus")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
  ${CMAKE_SOURCE_DIR}/packaging/maintainer/postinst
  ${CMAKE_SOURCE_DIR}/packaging/maintainer/prerm
  ${CMAKE_SOURCE_DIR}/packaging/maintainer/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
include(CPack)
