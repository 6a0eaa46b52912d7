# Writes the menu entry at install time, when the prefix is known: MIRABO_DESKTOP_IN (the template)
# becomes MIRABO_DESKTOP_OUT. The launcher is named by full path, quoted, so a prefix with spaces or
# other special characters still gives a working entry. Installed under /usr, the icon is named for
# the icon theme; elsewhere by full path, as no theme looks there.
set(prefix "${CMAKE_INSTALL_PREFIX}")
string(REPLACE "\\" "\\\\" icon_path "${prefix}/share/icons/hicolor/128x128/apps/mirabo.png")
# Inside the quotes " ` $ and \ take a backslash; then the entry's own escaping doubles every
# backslash again, and % stands for itself only doubled.
string(REGEX REPLACE "([\"`$\\\\])" "\\\\\\1" quoted "${prefix}/bin/mirabo")
string(REPLACE "\\" "\\\\" quoted "${quoted}")
string(REPLACE "%" "%%" quoted "${quoted}")
set(MIRABO_EXEC "\"${quoted}\"")
if(prefix STREQUAL "/usr")
  set(MIRABO_ICON mirabo)
else()
  set(MIRABO_ICON "${icon_path}")
endif()
configure_file("${MIRABO_DESKTOP_IN}" "${MIRABO_DESKTOP_OUT}" @ONLY)
file(INSTALL "${MIRABO_DESKTOP_OUT}" DESTINATION "${prefix}/share/applications")
