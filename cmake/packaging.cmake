# What a Debian system expects beside the program (copyright, changelog,
# manual page, AppStream metadata) and the package itself: `cpack -G DEB` in
# the build folder packs what `cmake --install` puts in place, with the
# binary stripped and its library dependencies found by dpkg-shlibdeps.
include(GNUInstallDirs)

set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(package_version ${PROJECT_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE})
set(package_dir ${PROJECT_BINARY_DIR}/package)
set(doc_dir ${CMAKE_INSTALL_DATAROOTDIR}/doc/quorvix)

# The changelog is kept by hand; its newest entry must be this version.
file(STRINGS ${PROJECT_SOURCE_DIR}/assets/debian/changelog newest LIMIT_COUNT 1)
if(NOT newest MATCHES "^quorvix \\(${package_version}\\) ")
  message(FATAL_ERROR "assets/debian/changelog starts with '${newest}', not with version ${package_version}")
endif()

configure_file(${PROJECT_SOURCE_DIR}/assets/debian/copyright.in ${package_dir}/copyright @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/docs/quorvix.1.in ${package_dir}/quorvix.1 @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/assets/org.example.quorvix.metainfo.xml.in
               ${package_dir}/org.example.quorvix.metainfo.xml @ONLY)

# Compressed as Debian wants them: at the highest level, without a name or a
# time stamp, so that every build makes the same bytes.
set(compressed)
foreach(source IN ITEMS ${PROJECT_SOURCE_DIR}/assets/debian/changelog ${package_dir}/quorvix.1)
  get_filename_component(name ${source} NAME)
  if(name STREQUAL "changelog")
    set(name changelog.Debian)
  endif()
  set(output ${package_dir}/gz/${name}.gz)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${package_dir}/gz/${name}
    COMMAND gzip -9nf ${package_dir}/gz/${name}
    DEPENDS ${source} VERBATIM)
  list(APPEND compressed ${output})
endforeach()
add_custom_target(package_docs DEPENDS ${compressed})
add_dependencies(quorvix package_docs)

install(FILES ${package_dir}/copyright ${package_dir}/gz/changelog.Debian.gz DESTINATION ${doc_dir})
install(FILES ${package_dir}/gz/quorvix.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${package_dir}/org.example.quorvix.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${PROJECT_SOURCE_DIR}/assets/debian/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME quorvix)

# Installing (and packing) takes what was built: building the program is
# enough, the tests need not be built first.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(CPACK_PACKAGE_NAME quorvix)
set(CPACK_PACKAGE_VENDOR "${QUORVIX_VENDOR}")
set(CPACK_PACKAGE_CONTACT "${QUORVIX_CONTACT}")
set(CPACK_PACKAGE_HOMEPAGE_URL "${QUORVIX_HOMEPAGE}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "debug serial, TCP, UDP and Bluetooth LE links in one window")
# CPack puts the summary above this as the synopsis line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Quorvix is a desktop tool for engineers who talk to devices byte by byte.
It opens a serial port, a TCP client or server, a UDP socket or a
Bluetooth LE connection, and sends plain text or hexadecimal bytes with a
line ending and one of seven checksums, on demand, on a timer, from quick
commands or as automatic replies.
.
What comes back is split into frames and shown as text, hexadecimal or
both, with timestamps, checksum verdicts, counters and the receive rate,
and can be plotted or written to a log file. The interface is in Chinese
or English.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION comm)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Every button's icon is drawn from this font; the program has no other way to show them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS fonts-material-design-icons-iconfont)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-cjk, qt6-translations-l10n")
set(CPACK_STRIP_FILES ON)
include(CPack)
