# The program's installed data, built from share/tarn in the repository into share/tarn
# of the build folder, beside bin/ where the program is placed: images kept as XPM text
# become the PNG files the program reads, everything else is copied, and the seed's empty
# folders (which git cannot keep) are made.
set(TARN_SHARE_SOURCE ${CMAKE_SOURCE_DIR}/share/tarn)
set(TARN_SHARE_OUTPUT ${CMAKE_BINARY_DIR}/share/tarn)
set(TARN_SEED_EMPTY_FOLDERS Primitives)

add_executable(xpmtopng ${CMAKE_SOURCE_DIR}/cmake/XpmToPng.cpp)
target_link_libraries(xpmtopng PRIVATE Qt5::Gui)

file(GLOB_RECURSE share_files CONFIGURE_DEPENDS RELATIVE ${TARN_SHARE_SOURCE} ${TARN_SHARE_SOURCE}/*)
set(share_outputs "")
foreach(file ${share_files})
  get_filename_component(folder ${file} DIRECTORY)
  get_filename_component(base ${file} NAME_WE)
  get_filename_component(extension ${file} LAST_EXT)
  if(extension STREQUAL ".xpm")
    set(output ${TARN_SHARE_OUTPUT}/${folder}/${base}.png)
    # A sanitized converter would report Qt's process-lifetime allocations as leaks.
    add_custom_command(OUTPUT ${output}
                       COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0
                               $<TARGET_FILE:xpmtopng> ${TARN_SHARE_SOURCE}/${file} ${output}
                       DEPENDS ${TARN_SHARE_SOURCE}/${file} xpmtopng
                       COMMENT "Converting ${file}")
  else()
    set(output ${TARN_SHARE_OUTPUT}/${file})
    add_custom_command(OUTPUT ${output}
                       COMMAND ${CMAKE_COMMAND} -E make_directory ${TARN_SHARE_OUTPUT}/${folder}
                       COMMAND ${CMAKE_COMMAND} -E copy ${TARN_SHARE_SOURCE}/${file} ${output}
                       DEPENDS ${TARN_SHARE_SOURCE}/${file}
                       COMMENT "Copying ${file}")
  endif()
  list(APPEND share_outputs ${output})
endforeach()

# The toolkit's licence text, which Help > About points to: the Debian package's own.
set(TARN_QT_LICENCE_SOURCE /usr/share/doc/libqt5core5a/copyright CACHE FILEPATH
    "The Qt toolkit's licence text, copied into the program's data folder")
# A system installed without package documents still has the licence itself.
if(NOT EXISTS ${TARN_QT_LICENCE_SOURCE} AND EXISTS /usr/share/common-licenses/LGPL-3)
  set(TARN_QT_LICENCE_SOURCE /usr/share/common-licenses/LGPL-3)
endif()
if(NOT EXISTS ${TARN_QT_LICENCE_SOURCE})
  message(FATAL_ERROR "The Qt licence text ${TARN_QT_LICENCE_SOURCE} is missing (Debian package libqt5core5a)")
endif()
add_custom_command(OUTPUT ${TARN_SHARE_OUTPUT}/QtLicense.txt
                   COMMAND ${CMAKE_COMMAND} -E make_directory ${TARN_SHARE_OUTPUT}
                   COMMAND ${CMAKE_COMMAND} -E copy ${TARN_QT_LICENCE_SOURCE} ${TARN_SHARE_OUTPUT}/QtLicense.txt
                   DEPENDS ${TARN_QT_LICENCE_SOURCE}
                   COMMENT "Copying the Qt licence text")
list(APPEND share_outputs ${TARN_SHARE_OUTPUT}/QtLicense.txt)

set(empty_folders "")
foreach(folder ${TARN_SEED_EMPTY_FOLDERS})
  list(APPEND empty_folders ${TARN_SHARE_OUTPUT}/seed/${folder})
endforeach()
add_custom_target(tarnshare ALL
                  COMMAND ${CMAKE_COMMAND} -E make_directory ${empty_folders}
                  DEPENDS ${share_outputs})
