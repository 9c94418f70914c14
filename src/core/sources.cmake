# SPDX-License-Identifier: MIT
# The core's sources, the same for every build of it: the host's, the DOS
# program's and the fuzz targets'.
set(kwquote_core_sources
  ${CMAKE_CURRENT_LIST_DIR}/out.cc
  ${CMAKE_CURRENT_LIST_DIR}/reader.cc
  ${CMAKE_CURRENT_LIST_DIR}/run.cc)
