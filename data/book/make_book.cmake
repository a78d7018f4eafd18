# Builds the opening book from the compressed game collection with the engine's own builder
# ("encyclopedie FILE DEPTH 0 0" on its standard input), as a user would, and puts the two files
# it writes into OUTPUT_DIR under the names the engine opens.
#   cmake -DENGINE=... -DARCHIVE=....pgn.tar.xz -DDEPTH=20 -DOUTPUT_DIR=... -P make_book.cmake
set(work "${OUTPUT_DIR}/making")
file(REMOVE_RECURSE "${work}")
file(MAKE_DIRECTORY "${work}")
execute_process(COMMAND "${CMAKE_COMMAND}" -E tar xf "${ARCHIVE}" WORKING_DIRECTORY "${work}"
                RESULT_VARIABLE status)
file(GLOB games RELATIVE "${work}" "${work}/*.pgn")
list(LENGTH games count)
if(NOT status EQUAL 0 OR NOT count EQUAL 1)
  message(FATAL_ERROR "${ARCHIVE}: expected one .pgn file inside (${status}, ${games})")
endif()
string(REGEX REPLACE "\\..*$" "" name "${games}")  # the builder cuts the name at its first dot

# An empty Torvik4.ini in the builder's folder: the defaults, whatever configuration the user has.
file(WRITE "${work}/Torvik4.ini" "")
file(WRITE "${work}/commands.txt" "encyclopedie ${games} ${DEPTH} 0 0\nquit\n")
execute_process(COMMAND "${ENGINE}" INPUT_FILE "${work}/commands.txt" OUTPUT_FILE "${work}/builder.txt"
                ERROR_FILE "${work}/builder.txt" WORKING_DIRECTORY "${work}" RESULT_VARIABLE status)
file(READ "${work}/builder.txt" report)
string(REGEX MATCH "Positions enregistr[^:]*: ([0-9]+) \\(([0-9]+)\\)" written "${report}")
set(positions "${CMAKE_MATCH_1}")
# A move the builder cannot read, or a full pool, ends the reading early: a book from part of
# the games is not the book we ship.
if(NOT status EQUAL 0 OR NOT written OR report MATCHES "PAS OK|pleine|Compteur")
  message(FATAL_ERROR "the book builder failed (status ${status}); its report is in ${work}/builder.txt")
endif()

file(RENAME "${work}/${name}_encyclopedie.cle" "${OUTPUT_DIR}/Torvik.bib")
file(RENAME "${work}/${name}_zorozavadari.dor" "${OUTPUT_DIR}/Zorozavadari.dor")
file(REMOVE_RECURSE "${work}")
message(STATUS "Opening book: ${positions} positions up to ply ${DEPTH} in ${OUTPUT_DIR}")
