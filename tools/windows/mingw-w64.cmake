# Cross compiling for Windows with Debian's MinGW-w64: VELMORA_WINDOWS_PROCESSOR
# is x86_64 (64-bit Windows) or i686 (32-bit), and picks the compiler's
# target folder.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ${VELMORA_WINDOWS_PROCESSOR})
if(NOT CMAKE_CXX_COMPILER)
    set(CMAKE_CXX_COMPILER ${VELMORA_WINDOWS_PROCESSOR}-w64-mingw32-g++)
endif()
# The main project assembles the carried tools with the C compiler.
if(NOT CMAKE_C_COMPILER)
    set(CMAKE_C_COMPILER ${VELMORA_WINDOWS_PROCESSOR}-w64-mingw32-gcc)
endif()
set(CMAKE_FIND_ROOT_PATH /usr/${VELMORA_WINDOWS_PROCESSOR}-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# The sub-build's own try-compile runs need to know the processor as well.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VELMORA_WINDOWS_PROCESSOR)
