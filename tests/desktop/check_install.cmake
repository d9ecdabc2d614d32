# Installs the build under a fresh prefix whose name holds a blank, then checks what is there.
set(prefix "${WORK}/a prefix")
file(REMOVE_RECURSE ${WORK})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${prefix} OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)

foreach(f varnolet agree.dat license.txt welcome.png share/applications/varnolet.desktop
        share/icons/hicolor/16x16/apps/varnolet.png share/icons/hicolor/32x32/apps/varnolet.png
        share/icons/hicolor/48x48/apps/varnolet.png share/icons/hicolor/scalable/apps/varnolet.svg)
    if(NOT EXISTS "${prefix}/${f}")
        message(FATAL_ERROR "not installed: ${f}")
    endif()
endforeach()

set(entry "${prefix}/share/applications/varnolet.desktop")
execute_process(COMMAND desktop-file-validate ${entry} RESULT_VARIABLE invalid OUTPUT_VARIABLE said ERROR_VARIABLE said)
if(invalid OR NOT said STREQUAL "")
    message(FATAL_ERROR "desktop-file-validate: ${invalid} ${said}")
endif()
file(STRINGS ${entry} exec REGEX "^Exec=")
if(NOT exec STREQUAL "Exec=\"${prefix}/varnolet\"")
    message(FATAL_ERROR "the entry does not start the installed program: ${exec}")
endif()
file(STRINGS ${entry} icon REGEX "^Icon=")
if(NOT icon STREQUAL "Icon=varnolet")
    message(FATAL_ERROR "the entry names another icon: ${icon}")
endif()
