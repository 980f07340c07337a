# Script mode: writes a C++ source that holds files as zero-terminated texts.
#   cmake -DOUTPUT=<file.cpp> -DNAMES=<a,b,..> -DFILES=<path,path,..> -P embedtexts.cmake
string(REPLACE "," ";" names "${NAMES}")
string(REPLACE "," ";" files "${FILES}")
set(arrays "")
set(entries "")
set(index 0)
foreach(name IN LISTS names)
  list(GET files ${index} file)
  file(READ "${file}" hex HEX)
  string(LENGTH "${hex}" hex_length)
  math(EXPR size "${hex_length} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(APPEND arrays "const unsigned char kText${index}[] = {${bytes}0x00};\n")
  string(APPEND entries "    {\"${name}\", reinterpret_cast<const char *>(kText${index}), ${size}},\n")
  math(EXPR index "${index} + 1")
endforeach()
file(WRITE "${OUTPUT}.tmp"
  "// Generated from resources/dtd by embedtexts.cmake; do not edit.\n"
  "#include \"sitecheck/engine/dtdresources.h\"\n\n"
  "namespace {\n${arrays}} // namespace\n\n"
  "namespace vt::detail {\n"
  "const EmbeddedText kEmbeddedDtds[] = {\n${entries}};\n"
  "const size_t kEmbeddedDtdCount = ${index};\n"
  "} // namespace vt::detail\n")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
