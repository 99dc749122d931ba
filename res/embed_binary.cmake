# Writes a header with one file's bytes as a C++ array, so that the program
# carries the file inside itself.
#   cmake -DINPUT=<file> -DOUTPUT=<header> -DNAME=<array name> -P embed_binary.cmake
file(READ "${INPUT}" hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
file(WRITE "${OUTPUT}.tmp"
     "// Generated from ${INPUT}; do not edit.\n#pragma once\n\n"
     "inline constexpr unsigned char ${NAME}[] = {${bytes}};\n")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
