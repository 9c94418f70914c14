# SPDX-License-Identifier: MIT
include_guard(GLOBAL)

# Adds the test `name`, which fails with the sentence `reason`: what cannot
# be built or run here still shows in every run of the tests, as a failure
# that says why, never as a pass.
function(kwquote_failing_test name reason)
  set(script ${PROJECT_BINARY_DIR}/${name}-fails.cmake)
  file(WRITE ${script} "message(FATAL_ERROR [==[${reason}]==])\n")
  add_test(NAME ${name} COMMAND ${CMAKE_COMMAND} -P ${script})
endfunction()
