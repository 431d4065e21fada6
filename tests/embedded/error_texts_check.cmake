# Every Oracle error text of the embedded instance comes from the message table
# (embedded/common/orvixdb/errors.h): fails when a source file spells one
# inline, as OraError(<number>, "..."), OraError::format(<number>, ...) or an
# "ORA-nnnnn: ..." literal. Run with -DSOURCE_DIR=<repository>/embedded.
file(GLOB_RECURSE sources "${SOURCE_DIR}/*.cpp" "${SOURCE_DIR}/*.h")
set(found "")
foreach(path IN LISTS sources)
  # The table itself; the script runner is a client that reaches the
  # instance through OCI only.
  if(path MATCHES "/orvixdb/errors\\.h$" OR path MATCHES "/tools/sqlrunner/")
    continue()
  endif()
  file(STRINGS "${path}" lines)
  set(n 0)
  foreach(line IN LISTS lines)
    math(EXPR n "${n} + 1")
    if(line MATCHES "^[ \t]*//")
      continue()
    endif()
    if(line MATCHES "OraError(::format)?\\([ \t]*[0-9]" OR line MATCHES "[\"']ORA-[0-9]")
      string(APPEND found "${path}:${n}: ${line}\n")
    endif()
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "Oracle error texts spelled inline; take them from kOraMessages:\n${found}")
endif()
