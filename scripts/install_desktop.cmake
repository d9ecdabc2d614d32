# Installs the desktop entry and the icon into a data directory (DATA: ~/.local/share, or <prefix>/share), the
# entry starting the program at EXEC, so that the program shows in the desktop's menu with its icon.
# Usage: cmake -DSRC=<source dir> -DDATA=<data dir> -DEXEC=<program> -P scripts/install_desktop.cmake
foreach(var SRC DATA EXEC)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "install_desktop.cmake needs -D${var}=...")
    endif()
endforeach()

# The program's path as one argument of the entry's Exec key: quoted, the characters special inside quotes escaped
# with a backslash, then every backslash doubled, as the key's value is itself a string with escapes; a per cent
# sign doubled, as it starts a field code.
set(exec "${EXEC}")
foreach(special "\\" "\"" "`" "$")
    string(REPLACE "${special}" "\\${special}" exec "${exec}")
endforeach()
string(REPLACE "\\" "\\\\" exec "${exec}")
string(REPLACE "%" "%%" exec "${exec}")
set(VARNOLET_EXEC "\"${exec}\"")
configure_file(${SRC}/desktop/varnolet.desktop.in ${DATA}/applications/varnolet.desktop @ONLY)

foreach(size 16 32 48)
    file(MAKE_DIRECTORY ${DATA}/icons/hicolor/${size}x${size}/apps)
    configure_file(${SRC}/assets/varnolet-${size}.png ${DATA}/icons/hicolor/${size}x${size}/apps/varnolet.png COPYONLY)
endforeach()
file(MAKE_DIRECTORY ${DATA}/icons/hicolor/scalable/apps)
configure_file(${SRC}/assets/varnolet.svg ${DATA}/icons/hicolor/scalable/apps/varnolet.svg COPYONLY)
message(STATUS "Desktop entry: ${DATA}/applications/varnolet.desktop")
