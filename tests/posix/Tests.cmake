# The tests of Linux alone: fontconfig, a preloaded shim, the real binary
# under X and on Wayland, and the .deb. Included from tests/CMakeLists.txt.
# The read-out face with DejaVu Sans alone, as on a machine without the
# condensed face.
execute_process(COMMAND fc-match -f "%{file}" "DejaVu Sans:style=Book"
  OUTPUT_VARIABLE font_file RESULT_VARIABLE font_found)
if(font_found EQUAL 0 AND font_file MATCHES "/DejaVuSans\\.ttf$")
  get_filename_component(font_dir ${font_file} DIRECTORY)
  set(font_cache ${CMAKE_CURRENT_BINARY_DIR}/fontconfig-cache)
  configure_file(fonts/dejavu-sans-only.conf.in fonts/dejavu-sans-only.conf @ONLY)
  add_test(NAME tst_readout_font_plain_face COMMAND tst_readout_font)
  set_tests_properties(tst_readout_font_plain_face PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;FONTCONFIG_FILE=${CMAKE_CURRENT_BINARY_DIR}/fonts/dejavu-sans-only.conf;VIRESKA_EXPECT_PLAIN_FACE=1"
    LABELS unit)
else()
  message(FATAL_ERROR "The tests need DejaVu Sans (fonts-dejavu-core)")
endif()

# vireska-decode with every thread start refused, preloaded: the same output.
add_library(failing_thread_start SHARED shims/FailingThreadStart.cpp shims/FailingThreadStartPosix.cpp)
target_link_libraries(failing_thread_start PRIVATE ${CMAKE_DL_LIBS})
set_target_properties(failing_thread_start PROPERTIES AUTOMOC OFF)
add_test(NAME decode_without_threads
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/decode_without_threads.sh
    $<TARGET_FILE:vireska-decode> $<TARGET_FILE:failing_thread_start> ${CMAKE_CURRENT_SOURCE_DIR}/data)
set_tests_properties(decode_without_threads PROPERTIES LABELS unit)
# vireska-decode IN alone: loads, writes nothing, ends as when writing.
add_test(NAME decode_load_only
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/decode_load_only.sh
    $<TARGET_FILE:vireska-decode> ${CMAKE_CURRENT_SOURCE_DIR}/data)
set_tests_properties(decode_load_only PROPERTIES LABELS unit)

# End to end: the real binary under X.
add_test(NAME e2e_window
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e/run_e2e.sh $<TARGET_FILE:vireska> ${CMAKE_CURRENT_SOURCE_DIR}/data)
set_tests_properties(e2e_window PROPERTIES LABELS e2e TIMEOUT 180)
# Walking a folder of large photos in the open dialog, under X.
add_executable(tst_dialog_keys tst_dialog_keys.cpp)
target_link_libraries(tst_dialog_keys PRIVATE Qt6::Test vireska_options vireska_app)
add_test(NAME e2e_dialog_keys
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e/run_dialog_keys.sh $<TARGET_FILE:tst_dialog_keys>)
set_tests_properties(e2e_dialog_keys PROPERTIES LABELS e2e TIMEOUT 300)

# The real binary at each display scale factor and the whole block size it
# runs at.
foreach(scale "1 1" "1.25 1" "1.5 2" "2 2" "3 3")
  separate_arguments(scale)
  list(GET scale 0 factor)
  list(GET scale 1 block)
  add_test(NAME e2e_scaled_${factor}
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e/run_scaled.sh $<TARGET_FILE:vireska> ${factor} ${block})
  set_tests_properties(e2e_scaled_${factor} PROPERTIES LABELS e2e TIMEOUT 180)
endforeach()

# The real binary on Wayland under a headless sway, at output scales 1 and 2:
# skipped (77) where the compositor or Qt's Wayland plugin is missing.
foreach(scale 1 2)
  add_test(NAME e2e_wayland_${scale}
    COMMAND python3 ${CMAKE_CURRENT_SOURCE_DIR}/e2e/run_wayland.py $<TARGET_FILE:vireska>
      $<TARGET_FILE:e2e_drag_source> ${CMAKE_CURRENT_SOURCE_DIR}/data ${scale})
  set_tests_properties(e2e_wayland_${scale} PROPERTIES LABELS e2e TIMEOUT 300 SKIP_RETURN_CODE 77)
endforeach()

# The .deb: built, checked, unpacked and started, without installing it.
add_test(NAME package_deb COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/package/run_package_test.sh ${CMAKE_BINARY_DIR})
set_tests_properties(package_deb PROPERTIES LABELS package TIMEOUT 300)
