# Copies the assets beside the program. "agree.dat" is copied only when there is none yet, so an acceptance
# already given is kept; "pbook.dat" is never shipped, so a person's data is never touched.
file(GLOB assets RELATIVE ${SRC} ${SRC}/*)
foreach(asset IN LISTS assets)
    if(asset STREQUAL "agree.dat" AND EXISTS ${DST}/agree.dat)
        continue()
    endif()
    file(COPY ${SRC}/${asset} DESTINATION ${DST})
endforeach()
