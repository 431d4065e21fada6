# Fails when code outside the catalog writes a SYS base table: only
# embedded/catalog/ (and the instance bootstrap, which creates the
# dictionary) may INSERT, UPDATE, DELETE or REPLACE rows of the tables that
# catalog/base_tables.cpp declares. Everything else calls the catalog.
#
#   cmake -DSOURCE_DIR=<embedded/> -P sys_writes_check.cmake
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR is not set")
endif()

file(READ "${SOURCE_DIR}/catalog/base_tables.cpp" layout)
string(REGEX MATCHALL "table\\(\"[A-Z0-9_$#]+\"" declared "${layout}")
set(names "")
foreach(d IN LISTS declared)
  string(REGEX REPLACE "table\\(\"([A-Z0-9_$#]+)\"" "\\1" n "${d}")
  string(REPLACE "$" "\\$" n "${n}")
  list(APPEND names "${n}")
endforeach()
list(LENGTH names count)
if(count LESS 20)
  message(FATAL_ERROR "found only ${count} SYS base tables in catalog/base_tables.cpp")
endif()
list(JOIN names "|" alternatives)

set(verb "(INSERT[ \t]+(OR[ \t]+[A-Z]+[ \t]+)?INTO|UPDATE|DELETE[ \t]+FROM|REPLACE[ \t]+INTO)")
set(tail "(\\\\?\"|[^A-Z0-9_$#\\\\])")
# UPDATE "COL$" in a literal, quoted or not, and "UPDATE " + ... "\"TAB$\"" on one line.
set(direct "${verb}[ \t]+(\\\\?\")?(${alternatives})${tail}")
set(joined "${verb}[ \t]*\"[^;\n]*\\\\\"(${alternatives})\\\\\"")

file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*.cpp" "${SOURCE_DIR}/*.h" "${SOURCE_DIR}/*.c")
set(found "")
foreach(f IN LISTS sources)
  if(f MATCHES "^catalog/" OR f MATCHES "(^|/)bootstrap[^/]*$")
    continue()
  endif()
  file(READ "${SOURCE_DIR}/${f}" text)
  string(REGEX MATCHALL "${direct}" a "${text}")
  string(REGEX MATCHALL "${joined}" b "${text}")
  foreach(m IN LISTS a b)
    string(APPEND found "  ${f}: ${m}\n")
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "SYS base tables written outside embedded/catalog/ (add a catalog function instead):\n${found}")
endif()
message(STATUS "no SYS base table is written outside the catalog (${count} tables checked)")
