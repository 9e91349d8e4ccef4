# The tests of Windows alone, run under Wine. Included from tests/CMakeLists.txt.

# Where windows/wine-run.sh finds the DLLs the programs load: Qt's and
# libjpeg's, and MinGW's runtime, as Wine paths.
set(dll_folders ${VIRESKA_WINDOWS_PREFIX}/bin)
foreach(dll IN LISTS VIRESKA_WINDOWS_RUNTIME)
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
