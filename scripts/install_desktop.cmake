# Installs the per-user desktop entry and the icon into a data directory (DATA: ~/.local/share), the entry starting
# the program at EXEC, so that the program shows in the desktop's menu with its icon.
# Usage: cmake -DSRC=<source dir> -DDATA=<data dir> -DEXEC=<program> -P scripts/install_desktop.cmake
foreach(var SRC DATA EXEC)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "install_desktop.cmake needs -D${var}=...")
    endif()
endforeach()

# The program's path as one argument of the entry's Exec key. First the quoting of an argument: in double quotes,
# with the characters special there escaped by a backslash. Then the escapes of a string value, as the key's value
# is one: every backslash doubled, a line break, tab or carriage return written as \n, \t, \r (an entry holds one
# key per line). A per cent sign is doubled, as it starts a field code. Any other control character has no escape
# in an entry: such a path is refused.
set(exec "${EXEC}")
foreach(code RANGE 1 127)
    if(code EQUAL 32)
        set(code 127)
    elseif(code GREATER 32 OR code EQUAL 9 OR code EQUAL 10 OR code EQUAL 13)
        continue()
    endif()
    string(ASCII ${code} control)
    string(FIND "${exec}" "${control}" at)
    if(at GREATER -1)
        message(FATAL_ERROR "The program's path \"${EXEC}\" holds a control character (code ${code}) that a desktop "
                            "entry cannot name; install the program in a directory whose path has none.")
    endif()
endforeach()
foreach(special "\\" "\"" "`" "$")
    string(REPLACE "${special}" "\\${special}" exec "${exec}")
endforeach()
string(REPLACE "\\" "\\\\" exec "${exec}")
string(REPLACE "\n" "\\n" exec "${exec}")
string(REPLACE "\t" "\\t" exec "${exec}")
string(REPLACE "\r" "\\r" exec "${exec}")
string(REPLACE "%" "%%" exec "${exec}")
set(VARNOLET_EXEC "\"${exec}\"")
set(entry ${DATA}/applications/org.example.Varnolet.desktop)
configure_file(${SRC}/desktop/org.example.Varnolet.desktop.in ${entry} @ONLY)
# The entry of earlier installs had another name; it would show the program twice in the menu.
set(old_entry ${DATA}/applications/varnolet.desktop)
if(EXISTS ${old_entry})
    file(STRINGS ${old_entry} old_exec REGEX "^Exec=.*varnolet\"?$")
    file(STRINGS ${old_entry} old_name REGEX "^Name=Varnolet$")
    if(old_exec AND old_name)
        file(REMOVE ${old_entry})
    endif()
endif()

foreach(size 16 32 48)
    file(MAKE_DIRECTORY ${DATA}/icons/hicolor/${size}x${size}/apps)
    configure_file(${SRC}/assets/varnolet-${size}.png ${DATA}/icons/hicolor/${size}x${size}/apps/varnolet.png COPYONLY)
endforeach()
file(MAKE_DIRECTORY ${DATA}/icons/hicolor/scalable/apps)
configure_file(${SRC}/assets/varnolet.svg ${DATA}/icons/hicolor/scalable/apps/varnolet.svg COPYONLY)
message(STATUS "Desktop entry: ${entry}")
