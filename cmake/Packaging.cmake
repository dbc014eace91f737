# The Debian package (cpack -G DEB in the build folder): the program system-wide, in
# /usr/lib/taloran with /usr/bin/taloran, the menu entry, icon and AppStream metainfo in their
# standard places. It cannot write beside itself there, so the program keeps the library in the
# user's data folder (~/.local/share/taloran) and copies the templates there on first start.
set(package_folder lib/taloran)
install(TARGETS taloran RUNTIME DESTINATION ${package_folder} COMPONENT package)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/Model DESTINATION ${package_folder} COMPONENT package)
install(CODE "
  file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin\")
  file(CREATE_LINK ../${package_folder}/taloran \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin/taloran\" SYMBOLIC)
  " COMPONENT package)
install(FILES ${PROJECT_SOURCE_DIR}/data/io.github.taloran.Taloran.desktop
  DESTINATION share/applications COMPONENT package)
install(FILES ${PROJECT_SOURCE_DIR}/data/taloran.svg DESTINATION share/icons/hicolor/scalable/apps
  RENAME io.github.taloran.Taloran.svg COMPONENT package)
install(FILES ${PROJECT_SOURCE_DIR}/data/io.github.taloran.Taloran.metainfo.xml
  DESTINATION share/metainfo COMPONENT package)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME taloran)
set(CPACK_PACKAGE_VENDOR "The Taloran developers")
set(CPACK_PACKAGE_CONTACT "The Taloran developers <taloran@users.noreply.github.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "collector and reader of serialised web novels")
set(CPACK_PACKAGE_DESCRIPTION "Taloran fetches the new chapters of the web novels you follow, cuts
their text out by a rule per site and keeps them as local pages to read offline, with a library
tree, unread counts, TXT and EPUB export and a Discuz! forum poster.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};Taloran;package;/")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION web)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What the libraries do not say: the platform plugins, the browser's helper process, picture
# formats, Qt's own Chinese texts and a font that has the Chinese characters.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "qt6-qpa-plugins, libqt6webenginecore6-bin, qt6-image-formats-plugins, qt6-translations-l10n, fonts-wqy-microhei | fonts-noto-cjk")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
include(CPack)
