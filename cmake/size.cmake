# SPDX-License-Identifier: MIT
# Prints the size of the program file FILE, and how it stands to GOAL (bytes)
# when there is one.
file(SIZE ${FILE} size)
get_filename_component(name ${FILE} NAME)
if(NOT GOAL)
  message("${name}: ${size} bytes")
elseif(size GREATER GOAL)
  message("${name}: ${size} bytes, over the goal of at most ${GOAL} bytes")
else()
  message("${name}: ${size} bytes (goal: at most ${GOAL})")
endif()
