# Building the tests faster: each test executable compiles its test files in unity groups of
# up to TARN_TEST_UNITY_BATCH files (one compiler run parses the headers and instantiates
# gtest's templates once for the whole group), on top of a precompiled header of gtest, the
# standard library and Qt.
#
# Test files keep their helpers in anonymous namespaces, and two files may well name a helper
# alike; two such files must not share a unity group. The names a file defines at the start
# of a line (functions, types, variables and macros, as the code base writes them) are
# compared, and a file joins the first group that defines none of them. A file is compiled on
# its own when it has a using-directive at the start of a line, includes Xlib (whose macros,
# None among them, break Qt headers read after it), or defines a name that a header
# of Application/Source or tests/ defines too (a neighbour including that header would see
# both).
option(TARN_TEST_UNITY "Compile the test files in unity groups" ON)
set(TARN_TEST_UNITY_BATCH 8 CACHE STRING "Test files per unity group")

# Names a test file defines at the start of a line, into out_names; out_alone is TRUE when the
# file must be compiled on its own.
function(tarn_test_file_names file out_names out_alone)
  file(STRINGS ${file} lines REGEX "^[A-Za-z_#]")
  set(names "")
  set(alone FALSE)
  set(ident "[A-Za-z_][A-Za-z0-9_]*")
  foreach(line IN LISTS lines)
    if(line MATCHES "^using namespace" OR line MATCHES "^#include <X11/")
      set(alone TRUE)
    elseif(line MATCHES "^#define (${ident})")
      list(APPEND names ${CMAKE_MATCH_1})
    elseif(line MATCHES "^(#|TEST|TYPED_TEST|INSTANTIATE_|namespace|template|extern \"C\" *{)")
      # includes, tests (their names are unique in an executable anyway), namespaces
    elseif(line MATCHES "^(struct|class|union|enum class|enum struct|enum) +(${ident})")
      list(APPEND names ${CMAKE_MATCH_2})
    elseif(line MATCHES "^using +(${ident}) *=")
      list(APPEND names ${CMAKE_MATCH_1})
    elseif(line MATCHES "(${ident}) *\\(")
      list(APPEND names ${CMAKE_MATCH_1})
    elseif(line MATCHES "(${ident}) *(\\[[^]]*\\] *)*(=|{|;)")
      list(APPEND names ${CMAKE_MATCH_1})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES names)
  set(${out_names} "${names}" PARENT_SCOPE)
  set(${out_alone} ${alone} PARENT_SCOPE)
endfunction()

# Names defined at the start of a line in the headers of the program and the tests.
set(TARN_HEADER_NAMES "")
file(GLOB_RECURSE tarn_headers CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/Application/Source/*.h
     ${CMAKE_SOURCE_DIR}/tests/*.h)
foreach(header IN LISTS tarn_headers)
  tarn_test_file_names(${header} names alone)
  list(APPEND TARN_HEADER_NAMES ${names})
endforeach()
list(REMOVE_DUPLICATES TARN_HEADER_NAMES)

# Precompiled headers and unity groups for one test executable; extra_headers are precompiled
# besides gtest's, the standard library's and Qt's strings. Executables built alike (the
# same headers, definitions and Qt modules) share one precompiled header: the first of them
# makes it.
function(tarn_speed_up_test_build target)
  # Qt's keyword macros (slots, signals, emit) would eat a test's variable of that name once a
  # neighbour or the precompiled header has included QObject; only the windows' tests use them.
  set(kind "${ARGN}")
  if(target MATCHES "QtWindows$")
    set(kind "${target}")
  else()
    target_compile_definitions(${target} PRIVATE QT_NO_KEYWORDS)
  endif()
  string(MAKE_C_IDENTIFIER "pch ${kind}" key)
  get_property(owner GLOBAL PROPERTY TARN_PCH_${key})
  if(owner)
    target_precompile_headers(${target} REUSE_FROM ${owner})
  else()
    set_property(GLOBAL PROPERTY TARN_PCH_${key} ${target})
    target_precompile_headers(${target} PRIVATE <gtest/gtest.h> <algorithm> <cmath> <functional>
                              <memory> <set> <string> <vector> <QByteArray> <QString> ${ARGN})
  endif()
  # The tests' own code is compiled without optimisation in the sanitized debug build: that
  # halves its compile time, and the code under test (the core, the fixtures) keeps its -O1.
  target_compile_options(${target} PRIVATE $<$<CONFIG:Debug>:-O0>)
  if(NOT TARN_TEST_UNITY)
    return()
  endif()
  # A type of one file's anonymous namespace used in its tests' fixtures is fine in a unity
  # group; GCC warns about it once the file is not the main file.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
  get_target_property(sources ${target} SOURCES)
  set(group_count 0)
  foreach(file IN LISTS sources)
    if(NOT file MATCHES "_(gui)?test\\.cpp$")
      continue()
    endif()
    tarn_test_file_names(${file} names alone)
    foreach(name IN LISTS names)
      if(name IN_LIST TARN_HEADER_NAMES)
        set(alone TRUE)
        break()
      endif()
    endforeach()
    if(alone)
      continue()
    endif()
    set(chosen -1)
    set(g 0)
    while(g LESS group_count)
      list(LENGTH group_${g}_files size)
      if(size LESS TARN_TEST_UNITY_BATCH)
        set(clash FALSE)
        foreach(name IN LISTS names)
          if(name IN_LIST group_${g}_names)
            set(clash TRUE)
            break()
          endif()
        endforeach()
        if(NOT clash)
          set(chosen ${g})
          break()
        endif()
      endif()
      math(EXPR g "${g} + 1")
    endwhile()
    if(chosen LESS 0)
      set(chosen ${group_count})
      math(EXPR group_count "${group_count} + 1")
      set(group_${chosen}_files "")
      set(group_${chosen}_names "")
    endif()
    list(APPEND group_${chosen}_files ${file})
    list(APPEND group_${chosen}_names ${names})
  endforeach()
  set(g 0)
  while(g LESS group_count)
    list(LENGTH group_${g}_files size)
    # A group of one is an ordinary compile.
    if(size GREATER 1)
      set_source_files_properties(${group_${g}_files} TARGET_DIRECTORY ${target}
                                  PROPERTIES UNITY_GROUP "${target}_${g}")
    endif()
    math(EXPR g "${g} + 1")
  endwhile()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
endfunction()
