# Fails when lupdate would change the .ts file TS: the sources listed in SOURCES hold a text it lacks, or it holds
# one the sources no longer say. Usage: cmake -DLUPDATE=... -DSOURCES=... -DINCLUDE=... -DTS=... -DWORK=... -P this
get_filename_component(name ${TS} NAME)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(COPY ${TS} DESTINATION ${WORK})
execute_process(COMMAND ${LUPDATE} -locations none -no-obsolete -I ${INCLUDE} @${SOURCES} -ts ${WORK}/${name}
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "lupdate failed:\n${output}")
endif()
file(READ ${TS} before)
file(READ ${WORK}/${name} after)
if(NOT before STREQUAL after)
    execute_process(COMMAND diff -u ${TS} ${WORK}/${name} OUTPUT_VARIABLE difference)
    message(FATAL_ERROR "${name} is not in step with the sources (run the target update_translations, then give "
                        "the texts that count their English forms):\n${output}\n${difference}")
endif()
message(STATUS "${name} holds every text of the sources, and no other.")
