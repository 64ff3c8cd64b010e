# Writes one shared file in both forms: as it is for the scripts, and with an
# export list for the modules, the names taken from its "// module exports:"
# line.
file(READ ${IN} text)
if(NOT text MATCHES "// module exports: ([^\n]+)")
  message(FATAL_ERROR "${IN} has no \"// module exports:\" line")
endif()
string(STRIP "${CMAKE_MATCH_1}" names)
string(REPLACE " " ", " names "${names}")
file(WRITE ${LEGACY} "${text}")
file(WRITE ${MODULE} "${text}export {${names}};\n")
