# SPDX-License-Identifier: MIT
# Cross-compiling for DOS with the host's g++ (flags: dos-flags.cmake). The
# objects are linked with ld directly, by the linker script given with
# LINK_OPTIONS, into an ELF file from which objcopy takes the .COM image.

set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR i386)

if(NOT CMAKE_CXX_COMPILER)
  set(CMAKE_CXX_COMPILER g++)
endif()
set(CMAKE_ASM_COMPILER ${CMAKE_CXX_COMPILER})
# There is nothing to link a test program against.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

# The DOS flags are the project's compile options (cmake/dos), where no
# CXXFLAGS of the environment and no build type can add to them.
foreach(config DEBUG RELEASE RELWITHDEBINFO MINSIZEREL)
  set(CMAKE_CXX_FLAGS_${config}_INIT "")
  set(CMAKE_ASM_FLAGS_${config}_INIT "")
endforeach()

# g++ would link with -pie; ld alone does what the linker script says.
set(CMAKE_CXX_LINK_EXECUTABLE
  "<CMAKE_LINKER> -m elf_i386 --gc-sections <LINK_FLAGS> <OBJECTS> -o <TARGET> <LINK_LIBRARIES>")
