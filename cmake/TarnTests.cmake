# Tests mirror Application/Source: every folder under tests/ (but support) becomes one
# executable of its *_test.cpp files and, for GL and widget tests, one of its *_guitest.cpp
# files, labelled gui. Fuzz entry points get a replay test over their seed corpus.
find_package(GTest REQUIRED)
include(${CMAKE_CURRENT_LIST_DIR}/TarnTestUnity.cmake)

# The leak checker runs in every test executable, with the suppressions of tests/lsan.supp
# built in (tarnlsan).

set(TARN_TEST_SHARDS 8 CACHE STRING "Shards each core test executable is run in")

file(GLOB TARN_TEST_FOLDERS LIST_DIRECTORIES true ${CMAKE_SOURCE_DIR}/tests/*)
foreach(dir ${TARN_TEST_FOLDERS})
  if(NOT IS_DIRECTORY ${dir})
    continue()
  endif()
  get_filename_component(name ${dir} NAME)
  if(name STREQUAL "support" OR name STREQUAL "layering")
    continue()
  endif()
  file(GLOB_RECURSE core_tests CONFIGURE_DEPENDS ${dir}/*_test.cpp)
  if(core_tests)
    add_executable(test_${name} ${core_tests})
    target_link_libraries(test_${name} PRIVATE tarntestsupport tarnlsan GTest::gtest GTest::gtest_main)
    tarn_speed_up_test_build(test_${name})
    # The windows' headless parts (no QApplication) are tested against the windows library.
    if(name STREQUAL "QtWindows" AND TARGET tarnwindows)
      target_link_libraries(test_${name} PRIVATE tarnwindows)
    endif()
    # The exchange format tests read Tarn's files back with an independent reader and
    # compare with small files kept beside them.
    if(name STREQUAL "Files")
      find_package(assimp REQUIRED)
      target_link_libraries(test_${name} PRIVATE assimp::assimp)
      target_compile_definitions(test_${name} PRIVATE TARN_TEST_DATA="${dir}/data")
    endif()
    # Starting an instrumented executable costs about a second, more than most core tests
    # take, so the core tests run in a few shards per executable rather than a process
    # each. The managers read and write the settings under HOME: never the real user's.
    foreach(shard RANGE 1 ${TARN_TEST_SHARDS})
      math(EXPR index "${shard} - 1")
      add_test(NAME ${name}_shard_${shard} COMMAND test_${name})
      set_tests_properties(${name}_shard_${shard} PROPERTIES ENVIRONMENT
        "HOME=${CMAKE_BINARY_DIR}/no-home;GTEST_TOTAL_SHARDS=${TARN_TEST_SHARDS};GTEST_SHARD_INDEX=${index}")
    endforeach()
  endif()
  file(GLOB_RECURSE gui_tests CONFIGURE_DEPENDS ${dir}/*_guitest.cpp)
  if(gui_tests)
    add_executable(guitest_${name} ${gui_tests} ${CMAKE_SOURCE_DIR}/tests/support/gui_main.cpp)
    target_link_libraries(guitest_${name} PRIVATE tarntestsupport tarnlsan GTest::gtest Qt5::Widgets Qt5::OpenGL)
    tarn_speed_up_test_build(guitest_${name} <QApplication> <QImage> <QGLWidget>)
    # Tests of the Qt windows link the windows library; the core's tests never do.
    if(name STREQUAL "QtWindows" AND TARGET tarnwindows)
      target_link_libraries(guitest_${name} PRIVATE tarnwindows)
      # The widget tests type and click through QTest.
      find_package(Qt5 REQUIRED COMPONENTS Test)
      target_link_libraries(guitest_${name} PRIVATE Qt5::Test)
      # Some window tests receive Qt signals and slots of their own.
      set_target_properties(guitest_${name} PROPERTIES AUTOMOC ON)
    endif()
    # The program's own smoke test starts the built program (beside its data) and drives
    # its window through Xlib.
    if(name STREQUAL "QtWindows" AND TARGET tarn)
      find_package(X11 REQUIRED)
      add_dependencies(guitest_${name} tarn)
      target_compile_definitions(guitest_${name} PRIVATE TARN_PROGRAM="$<TARGET_FILE:tarn>")
      target_link_libraries(guitest_${name} PRIVATE X11::X11)
      # The File menu's exports are read back by an independent reader.
      find_package(assimp REQUIRED)
      target_link_libraries(guitest_${name} PRIVATE assimp::assimp)
    endif()
    # Shards too: a GL test's process start (display, context) costs more than the test.
    # Each shard runs on a virtual display of its own: the pointer, the focus and the
    # stacking of windows belong to a display, and the tests move the pointer (QTest warps
    # it), so shards sharing one display moved it from under each other's menus when many
    # ran at once.
    foreach(shard RANGE 1 ${TARN_TEST_SHARDS})
      math(EXPR index "${shard} - 1")
      add_test(NAME gui_${name}_shard_${shard}
               COMMAND ${CMAKE_SOURCE_DIR}/scripts/with-xvfb.sh $<TARGET_FILE:guitest_${name}>)
      set_tests_properties(gui_${name}_shard_${shard} PROPERTIES LABELS gui ENVIRONMENT
        "GTEST_TOTAL_SHARDS=${TARN_TEST_SHARDS};GTEST_SHARD_INDEX=${index}")
    endforeach()
  endif()
endforeach()

# Each fuzz/<reader>_fuzz.cpp defines LLVMFuzzerTestOneInput; the replay runs it over
# fuzz/corpus/<reader>/ with the normal compiler so every test run covers the corpus.
file(GLOB TARN_FUZZ_ENTRIES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/fuzz/*_fuzz.cpp)
foreach(entry ${TARN_FUZZ_ENTRIES})
  get_filename_component(name ${entry} NAME_WE)
  string(REGEX REPLACE "_fuzz$" "" reader ${name})
  add_executable(replay_${reader} ${entry} ${CMAKE_SOURCE_DIR}/fuzz/replay_main.cpp)
  target_link_libraries(replay_${reader} PRIVATE tarncore tarnlsan)
  add_test(NAME fuzz_replay_${reader}
           COMMAND replay_${reader} ${CMAKE_SOURCE_DIR}/fuzz/corpus/${reader})
endforeach()

# The layout-state entry point drives a main window of the windows library.
if(TARGET replay_layoutstate AND TARGET tarnwindows)
  target_link_libraries(replay_layoutstate PRIVATE tarnwindows)
endif()
# So does the number field's, on a field of the windows library.
if(TARGET replay_numberfield AND TARGET tarnwindows)
  target_link_libraries(replay_numberfield PRIVATE tarnwindows)
endif()
# And the input presets', on the keyboard and mouse settings windows.
if(TARGET replay_inputpresets AND TARGET tarnwindows)
  target_link_libraries(replay_inputpresets PRIVATE tarnwindows)
endif()
# And the brushes', whose brush window follows every load.
if(TARGET replay_brushes AND TARGET tarnwindows)
  target_link_libraries(replay_brushes PRIVATE tarnwindows)
endif()
# The preference file's shows the pages it read in the button editor.
if(TARGET replay_preferences AND TARGET tarnwindows)
  target_link_libraries(replay_preferences PRIVATE tarnwindows)
endif()

# The primitives' and the boolean's entry points assert the shared mesh invariant checker.
foreach(replay replay_primitives replay_boolean replay_topologybuild)
  if(TARGET ${replay})
    target_link_libraries(${replay} PRIVATE tarntestsupport)
  endif()
endforeach()
# The dispatcher's entry point runs on the managers' test scene.
if(TARGET replay_commanddispatch)
  target_link_libraries(replay_commanddispatch PRIVATE tarntestsupport)
endif()
# So does the edit and undo soak's.
if(TARGET replay_editsoak)
  target_link_libraries(replay_editsoak PRIVATE tarntestsupport)
endif()
# So do the create options' entry point and its invariant checks.
if(TARGET replay_createoptions)
  target_link_libraries(replay_createoptions PRIVATE tarntestsupport)
endif()
# And the selection's and soft selection's, with their mesh fixtures, and the settings
# files' entry point.
foreach(replay replay_selection replay_softselection replay_brushes replay_settingsfile)
  if(TARGET ${replay})
    target_link_libraries(${replay} PRIVATE tarntestsupport)
  endif()
endforeach()

# The include layering of Application/Source: over the real tree it must pass; over a tree
# with planted violations it must fail, naming each one. The Qt widget header names come
# from the installed module folders.
set(TARN_QT_WIDGET_MODULES "")
foreach(dir ${Qt5Widgets_INCLUDE_DIRS} ${Qt5OpenGL_INCLUDE_DIRS})
  if(dir MATCHES "/(QtWidgets|QtOpenGL)/?$")
    list(APPEND TARN_QT_WIDGET_MODULES ${dir})
  endif()
endforeach()
list(REMOVE_DUPLICATES TARN_QT_WIDGET_MODULES)
add_executable(layering_check ${CMAKE_SOURCE_DIR}/tests/layering/LayeringCheck.cpp)
target_link_libraries(layering_check PRIVATE tarnlsan)
add_test(NAME layering COMMAND layering_check ${CMAKE_SOURCE_DIR} ${TARN_QT_WIDGET_MODULES})
add_test(NAME layering_planted_violations
         COMMAND ${CMAKE_COMMAND} -DCHECK=$<TARGET_FILE:layering_check>
                 -DTREE=${CMAKE_SOURCE_DIR}/tests/layering/fixture
                 -DEXPECTED=${CMAKE_SOURCE_DIR}/tests/layering/fixture-expected.txt
                 "-DQT_MODULES=${TARN_QT_WIDGET_MODULES}"
                 -P ${CMAKE_SOURCE_DIR}/tests/layering/ExpectViolations.cmake)
