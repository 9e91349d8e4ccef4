# The tests of Windows alone, run under Wine. Included from tests/CMakeLists.txt.

# Where windows/wine-run.sh finds the DLLs the programs load: Qt's and
# libjpeg's, and MinGW's runtime, as Wine paths.
set(dll_folders ${VIRESKA_WINDOWS_PREFIX}/bin)
vireska_mingw_runtime(runtime_dlls)
foreach(dll IN LISTS runtime_dlls)
  get_filename_component(folder ${dll} DIRECTORY)
  list(APPEND dll_folders ${folder})
endforeach()
list(REMOVE_DUPLICATES dll_folders)
list(TRANSFORM dll_folders PREPEND Z:)
string(JOIN ";" wine_path ${dll_folders})
file(WRITE ${CMAKE_BINARY_DIR}/wine-env.sh "export WINEPATH=\"${wine_path}\"\n")

# The decoder on Windows against djpeg on Linux, byte for byte.
add_test(NAME decode_like_djpeg
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/windows/decode_like_djpeg.sh
    ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:vireska-decode> ${CMAKE_CURRENT_SOURCE_DIR}/data)
set_tests_properties(decode_like_djpeg PROPERTIES LABELS unit TIMEOUT 300)

# End to end: the real vireska.exe under Wine on Xvfb at 96, 120, 144 and 168 dpi
# (125 % and more run at twice the size: whole blocks), and the installer
# and the zip in a fresh Wine prefix.
foreach(scale "96 1" "120 1" "144 2" "168 2")
  separate_arguments(scale)
  list(GET scale 0 dpi)
  list(GET scale 1 block)
  add_test(NAME e2e_wine_${dpi}dpi
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/windows/run_e2e_wine.sh
      ${CMAKE_CROSSCOMPILING_EMULATOR} ${CMAKE_BINARY_DIR} $<TARGET_FILE:e2e_drag_source>
      ${dpi} ${block} ${CMAKE_BINARY_DIR}/e2e_wine_${dpi}dpi.png)
  set_tests_properties(e2e_wine_${dpi}dpi PROPERTIES LABELS e2e TIMEOUT 600)
endforeach()
add_test(NAME package_windows
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/windows/run_package_test.sh
    ${CMAKE_CROSSCOMPILING_EMULATOR} ${CMAKE_BINARY_DIR})
set_tests_properties(package_windows PROPERTIES LABELS package TIMEOUT 600)
