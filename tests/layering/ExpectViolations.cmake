# Runs the layering check over a tree with planted violations: it must fail and name
# exactly the expected lines (file, line and include), no more and no fewer.
#   cmake -DCHECK=<program> -DTREE=<tree> -DEXPECTED=<file> "-DQT_MODULES=<dir;dir>" -P ExpectViolations.cmake
execute_process(COMMAND ${CHECK} ${TREE} ${QT_MODULES}
                OUTPUT_VARIABLE found RESULT_VARIABLE status)
file(READ ${EXPECTED} expected)
if(NOT status EQUAL 1)
  message(FATAL_ERROR "the check answered ${status} over the planted tree, not 1; it printed:\n${found}")
endif()
if(NOT found STREQUAL expected)
  message(FATAL_ERROR "violations named:\n${found}\nexpected:\n${expected}")
endif()
