# SPDX-License-Identifier: MIT
# `cmake --build build --target dist` makes the folder dist of the build
# with every release file, each named with the version, and SHA256SUMS:
#   kwquote_VERSION_ARCH.deb    the Debian package (cmake/package.cmake)
#   kwquote-VERSION-dos.zip     the DOS files, KWQUOTE.COM, KWQUOTES and
#   kwquote-VERSION-dos.img     README.TXT, in a zip and on a floppy image
#   kwquote-VERSION-windows.zip the Windows files, kwquote.exe, kwquotes
#                               and README.txt
# Each platform's files are made when its program is built here.

set(dist ${PROJECT_BINARY_DIR}/dist)
set(dist_name ${PROJECT_NAME}-${PROJECT_VERSION})
# For each platform: the commands that copy its files, the targets that
# make them, and the built files that the tests compare them with.
set(dist_commands)
set(dist_parts)
set(dist_built)
if(TARGET dos_image)
  list(APPEND dist_commands
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_BINARY_DIR}/kwquote-dos.zip
            ${dist}/${dist_name}-dos.zip
    COMMAND ${CMAKE_COMMAND} -E copy ${dos_image} ${dist}/${dist_name}-dos.img)
  list(APPEND dist_parts dos_image)
  list(APPEND dist_built --built KWQUOTE.COM=${dos_com})
endif()
if(TARGET windows_dist)
  list(APPEND dist_commands
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_BINARY_DIR}/kwquote-windows.zip
            ${dist}/${dist_name}-windows.zip)
  list(APPEND dist_parts windows_dist)
  list(APPEND dist_built --built kwquote.exe=${win32_exe})
endif()

add_custom_target(dist
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${dist}
  # CPack puts the package, and its work folder, where -B says.
  COMMAND ${CMAKE_CPACK_COMMAND} -G DEB --config ${PROJECT_BINARY_DIR}/CPackConfig.cmake
          -B ${dist}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${dist}/_CPack_Packages
  ${dist_commands}
  COMMAND ${CMAKE_COMMAND} -DDIR=${dist} -P ${CMAKE_CURRENT_LIST_DIR}/sha256sums.cmake
  COMMENT "Release files in ${dist}"
  VERBATIM)
add_dependencies(dist kwquote kwquote-check kwquote-build ${dist_parts})

# The release files as users get them (tests/test_package.py), from a build
# as it is released: not one with the sanitizers.
if(BUILD_TESTING AND NOT KWQUOTE_SANITIZE)
  kwquote_pytest(package test_package.py --build-dir ${PROJECT_BINARY_DIR}
    --cmake ${CMAKE_COMMAND} ${dist_built})
endif()
