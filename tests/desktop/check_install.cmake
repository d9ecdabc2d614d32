# Installs the build under a fresh prefix whose name holds a blank, then checks what is there.
set(prefix "${WORK}/a prefix")
file(REMOVE_RECURSE ${WORK})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${prefix} OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)

set(expected bin/varnolet share/varnolet/license.txt share/varnolet/welcome.png share/varnolet/about-logo.png
    share/applications/org.example.Varnolet.desktop share/metainfo/org.example.Varnolet.metainfo.xml
    share/icons/hicolor/16x16/apps/varnolet.png share/icons/hicolor/32x32/apps/varnolet.png
    share/icons/hicolor/48x48/apps/varnolet.png share/icons/hicolor/scalable/apps/varnolet.svg
    share/doc/varnolet/copyright share/doc/varnolet/changelog.gz share/man/man1/varnolet.1.gz)
file(GLOB_RECURSE installed RELATIVE ${prefix} ${prefix}/*)
list(SORT installed)
list(SORT expected)
# Nothing else: above all no "agree.dat", whose presence beside the program would keep every user's data there.
if(NOT installed STREQUAL expected)
    message(FATAL_ERROR "installed: ${installed}\nexpected: ${expected}")
endif()

function(expect_silent what)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE failed OUTPUT_VARIABLE said ERROR_VARIABLE said)
    if(failed OR NOT said STREQUAL "")
        message(FATAL_ERROR "${what}: ${failed} ${said}")
    endif()
endfunction()

set(entry "${prefix}/share/applications/org.example.Varnolet.desktop")
expect_silent(desktop-file-validate desktop-file-validate ${entry})
file(STRINGS ${entry} exec REGEX "^Exec=")
if(NOT exec STREQUAL "Exec=varnolet")
    message(FATAL_ERROR "the system-wide entry does not start the program from PATH: ${exec}")
endif()
execute_process(COMMAND appstreamcli validate --no-net ${prefix}/share/metainfo/org.example.Varnolet.metainfo.xml
    RESULT_VARIABLE invalid OUTPUT_VARIABLE said ERROR_VARIABLE said)
if(invalid)
    message(FATAL_ERROR "appstreamcli: ${said}")
endif()
execute_process(COMMAND gzip -t ${prefix}/share/doc/varnolet/changelog.gz COMMAND_ERROR_IS_FATAL ANY)

# The per-user entry names the program by its path, which may hold anything a directory name may.
set(data "${WORK}/user data")
set(rows "plain|${WORK}/varnolet|\"${WORK}/varnolet\""
    "blank, quote, dollar, per cent, backslash|${WORK}/a \"b\" $c 100% d\\e/varnolet|\"${WORK}/a \\\\\"b\\\\\" \\\\$c 100%% d\\\\\\\\e/varnolet\""
    "line break and tab|${WORK}/a\nb\tc/varnolet|\"${WORK}/a\\nb\\tc/varnolet\"")
foreach(row IN LISTS rows)
    string(REPLACE "|" ";" row "${row}")
    list(GET row 0 name)
    list(GET row 1 program)
    list(GET row 2 want)
    file(REMOVE_RECURSE ${data})
    execute_process(COMMAND ${CMAKE_COMMAND} -DSRC=${SOURCE} -DDATA=${data} -DEXEC=${program}
        -P ${SOURCE}/scripts/install_desktop.cmake OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
    set(entry "${data}/applications/org.example.Varnolet.desktop")
    expect_silent("desktop-file-validate (${name})" desktop-file-validate ${entry})
    file(STRINGS ${entry} exec REGEX "^Exec=")
    if(NOT exec STREQUAL "Exec=${want}")
        message(FATAL_ERROR "${name}: ${exec}\nexpected Exec=${want}")
    endif()
endforeach()

# A path with a control character that has no escape is refused, and says so.
string(ASCII 1 control)
execute_process(COMMAND ${CMAKE_COMMAND} -DSRC=${SOURCE} -DDATA=${data} -DEXEC=${WORK}/a${control}b/varnolet
    -P ${SOURCE}/scripts/install_desktop.cmake RESULT_VARIABLE refused OUTPUT_QUIET ERROR_VARIABLE said)
if(NOT refused OR NOT said MATCHES "control[ \n]+character")
    message(FATAL_ERROR "a path with a control character was not refused: ${refused} ${said}")
endif()
