# Cross-compiles for 64-bit Windows with Debian's MinGW-w64. The POSIX-threads
# flavour of the compilers is the one with std::thread.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)

set(VIRESKA_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VIRESKA_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VIRESKA_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${VIRESKA_MINGW}-windres)
set(CMAKE_ASM_NASM_COMPILER nasm)

# Libraries and headers come from the target's root and the toolchain's cache
# (VIRESKA_WINDOWS_PREFIX, the folder scripts/windows-toolchain prints);
# programs such as Qt's moc from the build machine.
if(NOT VIRESKA_WINDOWS_PREFIX)
  message(FATAL_ERROR "Set VIRESKA_WINDOWS_PREFIX to the folder scripts/windows-toolchain prints")
endif()
set(CMAKE_FIND_ROOT_PATH /usr/${VIRESKA_MINGW} ${VIRESKA_WINDOWS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VIRESKA_WINDOWS_PREFIX)
set(CMAKE_STRIP ${VIRESKA_MINGW}-strip)
set(CMAKE_OBJDUMP ${VIRESKA_MINGW}-objdump)
list(APPEND CMAKE_PREFIX_PATH ${VIRESKA_WINDOWS_PREFIX})
# Qt's build tools (moc, rcc, uic) are Debian's own, of the same version.
set(QT_HOST_PATH /usr)
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake)
