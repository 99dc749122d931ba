# Writes icons_data.h: every SVG file of the res folder as a C++ string, so
# that the program carries its art inside itself.
#   cmake -DSOURCE_DIR=<res> -DOUTPUT=<file> -P embed_svgs.cmake
file(GLOB svgs "${SOURCE_DIR}/*.svg")
list(SORT svgs)
set(body "// Generated from res/*.svg; do not edit.\n#pragma once\n\nstruct EmbeddedSvg {\n    const char* name;\n    const char* text;\n};\n\ninline constexpr EmbeddedSvg kEmbeddedSvgs[] = {\n")
foreach(svg IN LISTS svgs)
    get_filename_component(name "${svg}" NAME_WE)
    file(READ "${svg}" content)
    string(APPEND body "    {\"${name}\", R\"svg(${content})svg\"},\n")
endforeach()
string(APPEND body "    {\"\", \"\"},\n};\n")
file(WRITE "${OUTPUT}.tmp" "${body}")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
