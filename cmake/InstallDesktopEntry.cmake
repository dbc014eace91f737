# Writes the desktop menu entry for the installed executable: one beside it, and one in the
# desktop's applications folder when that is set.
set(prefix "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(TALORAN_EXECUTABLE "${CMAKE_INSTALL_PREFIX}/taloran")
set(TALORAN_ICON "${CMAKE_INSTALL_PREFIX}/taloran.svg")
configure_file("${TALORAN_DESKTOP_TEMPLATE}" "${prefix}/taloran.desktop" @ONLY)
message(STATUS "Installing: ${prefix}/taloran.desktop")
if(TALORAN_DESKTOP_DIR)
  file(MAKE_DIRECTORY "$ENV{DESTDIR}${TALORAN_DESKTOP_DIR}")
  configure_file("${TALORAN_DESKTOP_TEMPLATE}" "$ENV{DESTDIR}${TALORAN_DESKTOP_DIR}/taloran.desktop" @ONLY)
  message(STATUS "Installing: $ENV{DESTDIR}${TALORAN_DESKTOP_DIR}/taloran.desktop")
endif()
