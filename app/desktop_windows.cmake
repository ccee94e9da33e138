# velmora.exe as a Windows program: a window program, without a console of
# its own, with the program's icon in it (for Explorer, the Start menu and
# the taskbar), and the Qt it links copied beside it, so that it starts from
# its build folder as from an installed one. Included for the Windows build
# once the target `velmora` exists.

enable_language(RC)
find_program(VELMORA_ICOTOOL icotool REQUIRED)

# The icon in every size the Linux desktop gets, the largest kept as PNG as
# Windows expects of a 256-pixel icon.
set(velmora_icon_pictures)
foreach(size 16 24 32 48 64 128)
    list(APPEND velmora_icon_pictures ${CMAKE_SOURCE_DIR}/resources/velmora_${size}.png)
endforeach()
set(velmora_icon ${CMAKE_CURRENT_BINARY_DIR}/velmora.ico)
add_custom_command(OUTPUT ${velmora_icon}
    COMMAND ${VELMORA_ICOTOOL} -c -o ${velmora_icon} ${velmora_icon_pictures}
        -r ${CMAKE_SOURCE_DIR}/resources/velmora_256.png
    DEPENDS ${velmora_icon_pictures} ${CMAKE_SOURCE_DIR}/resources/velmora_256.png
    VERBATIM)
set(velmora_resource_script ${CMAKE_CURRENT_BINARY_DIR}/velmora.rc)
file(CONFIGURE OUTPUT ${velmora_resource_script}
    CONTENT "IDI_ICON1 ICON \"${velmora_icon}\"\n")
set_source_files_properties(${velmora_resource_script} PROPERTIES OBJECT_DEPENDS ${velmora_icon})
target_sources(velmora PRIVATE ${velmora_resource_script})
set_target_properties(velmora PROPERTIES WIN32_EXECUTABLE ON)

# Qt's libraries, the plug-ins it loads from beside the program (the
# platform's windows and the Windows style; the pictures are PNG, which Qt
# reads without one), and the MinGW
# runtime libraries that Qt's libraries link.
set(velmora_qt_runtime
    $<TARGET_FILE:Qt6::Core> $<TARGET_FILE:Qt6::Gui> $<TARGET_FILE:Qt6::Widgets>
    $<TARGET_FILE:Qt6::Network>)
set(velmora_compiler_runtime)
foreach(library libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${library}
        OUTPUT_VARIABLE found OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT IS_ABSOLUTE "${found}" OR NOT EXISTS "${found}")
        message(FATAL_ERROR "The MinGW runtime library ${library} that Qt needs was not found")
    endif()
    list(APPEND velmora_compiler_runtime ${found})
endforeach()
add_custom_command(TARGET velmora POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${velmora_qt_runtime} ${velmora_compiler_runtime}
        $<TARGET_FILE_DIR:velmora>
    COMMAND ${CMAKE_COMMAND} -E make_directory $<TARGET_FILE_DIR:velmora>/platforms
        $<TARGET_FILE_DIR:velmora>/styles
    COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:Qt6::QWindowsIntegrationPlugin>
        $<TARGET_FILE_DIR:velmora>/platforms
    COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:Qt6::QWindowsVistaStylePlugin>
        $<TARGET_FILE_DIR:velmora>/styles
    VERBATIM)
