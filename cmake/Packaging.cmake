# Desktop integration and the Debian package.
#
# Installs what a desktop needs besides the executable and the data files (those
# are installed by src/ and data/): the menu entry, the .kvx file type with the
# program as its handler, the AppStream description for software centres and
# the icon. `cpack -G DEB` in the build folder then makes kanvoxer_<version>_<arch>.deb.
#
# Debian's shared-mime-info, desktop-file-utils and hicolor-icon-theme packages
# refresh their caches through dpkg triggers when files land in their folders,
# so the package needs no maintainer scripts of its own.

include(GNUInstallDirs)

set(KANVOXER_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)

install(FILES ${KANVOXER_PACKAGING_DIR}/kanvoxer.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${KANVOXER_PACKAGING_DIR}/kanvoxer.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
install(FILES ${KANVOXER_PACKAGING_DIR}/net.hollinwerk.kanvoxer.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${KANVOXER_PACKAGING_DIR}/icons/kanvoxer.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
# The 48×48 picture is rendered from the SVG and kept in the tree, so that a
# build needs no SVG renderer; after changing the SVG, render it again with
#   convert -background none -density 96 packaging/icons/kanvoxer.svg \
#           -resize 48x48 PNG32:packaging/icons/kanvoxer-48.png
install(FILES ${KANVOXER_PACKAGING_DIR}/icons/kanvoxer-48.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/48x48/apps
        RENAME kanvoxer.png)

# --- the Debian package ---
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kanvoxer)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Hollinwerk")
set(CPACK_PACKAGE_CONTACT "Hollinwerk <info@hollinwerk.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Singing practice keyboard")
set(CPACK_PACKAGE_DESCRIPTION
"A practice keyboard for singers. Eight phrase memories hold short recorded
phrases; in play mode a key press plays the selected phrase starting from that
key, so that a vocal exercise can be repeated a semitone higher or lower with
the arrow keys. Phrases sound through a MIDI device or the built-in General
MIDI synthesizer.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Hollinwerk <info@hollinwerk.invalid>")
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# dpkg-shlibdeps adds the libraries the executable links, with the versions it
# was built against (libqt6core6 (>= 6.4.2), libfluidsynth3 (>= 2.2.0), ...).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Named as well, because the program also needs what it loads at run time
# rather than links: Qt's platform plugins (xcb, wayland), Qt's own Japanese
# texts for the standard dialogs, a General MIDI SoundFont for the built-in
# synthesizer, the Japanese UI face and the SQLite driver of the practice
# history.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "libqt6core6, libqt6gui6, libqt6widgets6, libqt6network6, libqt6svg6, qt6-qpa-plugins, qt6-translations-l10n, librtmidi6, librtaudio6, libfluidsynth3, libkissfft-float131, libspeexdsp1, libqt6sql6, libqt6sql6-sqlite, libsndfile1, libsamplerate0, timgm6mb-soundfont | fluid-soundfont-gm, fonts-ipafont-gothic")
# The larger FluidR3 GM set is better tuned; 140 MB is too much to pull in by default.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "fluid-soundfont-gm")

include(CPack)
