# The leak checker's suppressions, one file for every executable that runs under it: tests,
# fuzz replays and fuzz targets link the object library tarnlsan, which hands the file's text
# to the checker as its default suppressions.
set(TARN_LSAN_SUPPRESSIONS ${CMAKE_SOURCE_DIR}/tests/lsan.supp)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${TARN_LSAN_SUPPRESSIONS})
file(READ ${TARN_LSAN_SUPPRESSIONS} TARN_LSAN_SUPPRESSION_TEXT)
string(REPLACE "\\" "\\\\" TARN_LSAN_SUPPRESSION_TEXT "${TARN_LSAN_SUPPRESSION_TEXT}")
string(REPLACE "\"" "\\\"" TARN_LSAN_SUPPRESSION_TEXT "${TARN_LSAN_SUPPRESSION_TEXT}")
string(REPLACE "\n" "\\n\"\n           \"" TARN_LSAN_SUPPRESSION_TEXT "${TARN_LSAN_SUPPRESSION_TEXT}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/LsanSuppressions.cpp.in ${CMAKE_BINARY_DIR}/LsanSuppressions.cpp @ONLY)
add_library(tarnlsan OBJECT ${CMAKE_BINARY_DIR}/LsanSuppressions.cpp)
