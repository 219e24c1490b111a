find_package(benchmark REQUIRED)
file(GLOB TARN_BENCH_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/bench/*_bench.cpp)
if(TARN_BENCH_SOURCES)
  # Its own main: one widget application for the whole run, what each case held freed when
  # it is reported, and each case's peak memory printed beside its figures.
  add_executable(tarnbench ${TARN_BENCH_SOURCES} ${CMAKE_SOURCE_DIR}/bench/BenchMain.cpp)
  target_link_libraries(tarnbench PRIVATE tarntestsupport)
  target_link_libraries(tarnbench PRIVATE tarncore benchmark::benchmark Qt5::Widgets)
  # The start-up benchmark starts the window from the source tree, seed and all.
  target_compile_definitions(tarnbench PRIVATE TARN_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  # The selection-sync benchmark's linear baseline walks an OpenMesh mesh (libopenmesh-dev).
  find_package(OpenMesh REQUIRED)
  target_link_libraries(tarnbench PRIVATE OpenMeshCore)
  # The options window's filling is measured on the windows library.
  if(TARGET tarnwindows)
    target_link_libraries(tarnbench PRIVATE tarnwindows)
  endif()
  # The OBJ benchmark compares its import with tinyobjloader's parse (libtinyobjloader-dev).
  find_package(tinyobjloader REQUIRED)
  target_link_libraries(tarnbench PRIVATE tinyobjloader::tinyobjloader)
  # The boolean benchmark compares against CGAL's corefinement where its headers are
  # installed (libcgal-dev); nothing else, and no test, needs them.
  # The sanitized test configuration builds the benchmarks too, for their smoke run only.
  set(CGAL_DO_NOT_WARN_ABOUT_CMAKE_BUILD_TYPE TRUE)
  find_package(CGAL QUIET)
  if(CGAL_FOUND)
    target_compile_definitions(tarnbench PRIVATE TARN_HAVE_CGAL)
    target_link_libraries(tarnbench PRIVATE CGAL::CGAL)
  else()
    message(STATUS "CGAL not found: the boolean benchmark runs without its reference")
  endif()
  # The binary scene load is held against tinyobjloader's parse of the same mesh
  # (libtinyobjloader-dev); without it that reference is left out.
  find_package(tinyobjloader QUIET)
  if(tinyobjloader_FOUND)
    target_compile_definitions(tarnbench PRIVATE TARN_HAVE_TINYOBJ)
    target_link_libraries(tarnbench PRIVATE tinyobjloader::tinyobjloader)
  else()
    message(STATUS "tinyobjloader not found: the binary scene benchmark runs without its reference")
  endif()
endif()
# The manipulator drag benchmark holds its level refresh against OpenSubdiv's stencil
# evaluation, and the level-build benchmark its level build against OpenSubdiv's uniform
# refinement (libosd-dev); without it those references are left out.
if(TARGET tarnbench)
  find_path(TARN_OSD_INCLUDE_DIR opensubdiv/far/stencilTable.h)
  find_library(TARN_OSD_CPU_LIBRARY osdCPU)
  if(TARN_OSD_INCLUDE_DIR AND TARN_OSD_CPU_LIBRARY)
    target_compile_definitions(tarnbench PRIVATE TARN_HAVE_OSD)
    target_include_directories(tarnbench SYSTEM PRIVATE ${TARN_OSD_INCLUDE_DIR})
    target_link_libraries(tarnbench PRIVATE ${TARN_OSD_CPU_LIBRARY})
  else()
    message(STATUS "OpenSubdiv not found: the manipulator drag benchmark runs without its reference")
  endif()
endif()

# In the test configuration the benchmarks are built sanitized and their smoke run
# (scripts/bench-smoke.sh: the smallest case of each, once) is a test, so a case that breaks
# another, or leaks, shows in the tests; the full run is `make bench`.
if(TARGET tarnbench AND TARN_TESTS)
  if(TARGET tarnlsan)
    target_link_libraries(tarnbench PRIVATE tarnlsan)
  endif()
  # As the tests' own code: the benchmarks' loops need no optimisation to be run once.
  target_compile_options(tarnbench PRIVATE $<$<CONFIG:Debug>:-O0>)
  add_test(NAME bench_smoke COMMAND ${CMAKE_SOURCE_DIR}/scripts/bench-smoke.sh $<TARGET_FILE:tarnbench>)
  # Started first: it is the longest test, and the rest fill the other cores beside it.
  set_tests_properties(bench_smoke PROPERTIES LABELS gui TIMEOUT 3600 COST 100000
                       ENVIRONMENT "HOME=${CMAKE_BINARY_DIR}/no-home")
endif()
