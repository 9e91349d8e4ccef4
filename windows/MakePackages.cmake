# Makes vireska-VERSION-setup.exe and vireska-VERSION-windows.zip in OUT from
# the program's folder STAGE (an install tree). The installer's lists of files
# come from the folder itself, so that the uninstaller removes exactly them.
# cmake -DSTAGE=... -DOUT=... -DVERSION=... -DVENDOR=... -DICON=... -DSTRIP=...
#       -DTEMPLATE=vireska.nsi.in -DMAKENSIS=makensis -P MakePackages.cmake
# Debug symbols stay behind: the DLLs are installed as built.
file(GLOB_RECURSE binaries ${STAGE}/*.dll ${STAGE}/*.exe)
execute_process(COMMAND ${STRIP} --strip-unneeded ${binaries} RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "strip failed")
endif()

file(GLOB_RECURSE files RELATIVE ${STAGE} ${STAGE}/*)
list(SORT files)
set(install "")
set(uninstall "")
set(folders "")
set(size 0)
set(current_folder "-")
foreach(file IN LISTS files)
  get_filename_component(folder ${file} DIRECTORY)
  if(NOT folder STREQUAL current_folder)
    set(current_folder ${folder})
    string(REPLACE "/" "\\" win_folder "${folder}")
    string(APPEND install "SetOutPath \"$INSTDIR\\${win_folder}\"\n")
    if(folder)
      list(APPEND folders ${win_folder})
    endif()
  endif()
  string(REPLACE "/" "\\" win_file "${file}")
  string(APPEND install "File \"${STAGE}/${file}\"\n")
  string(APPEND uninstall "Delete \"$INSTDIR\\${win_file}\"\n")
  file(SIZE ${STAGE}/${file} bytes)
  math(EXPR size "${size} + ${bytes}")
endforeach()
string(APPEND install "SetOutPath \"$INSTDIR\"\n")
list(REVERSE folders) # the deepest first
foreach(folder IN LISTS folders)
  string(APPEND uninstall "RMDir \"$INSTDIR\\${folder}\"\n")
endforeach()
math(EXPR SIZE_KB "(${size} + 1023) / 1024")

set(work ${OUT}/nsis)
file(MAKE_DIRECTORY ${work})
file(WRITE ${work}/files.nsh "${install}")
file(WRITE ${work}/unfiles.nsh "${uninstall}")
set(FILES ${work}/files.nsh)
set(UNFILES ${work}/unfiles.nsh)
set(INSTALLER ${OUT}/vireska-${VERSION}-setup.exe)
set(PROJECT_VERSION ${VERSION})
set(VIRESKA_VENDOR ${VENDOR})
configure_file(${TEMPLATE} ${work}/vireska.nsi @ONLY)
execute_process(COMMAND ${MAKENSIS} -V2 -NOCD ${work}/vireska.nsi
  WORKING_DIRECTORY ${work} RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "makensis failed")
endif()

# The zip holds the same folder: unpacked anywhere, the program runs from it.
get_filename_component(parent ${STAGE} DIRECTORY)
get_filename_component(name ${STAGE} NAME)
set(zip ${OUT}/vireska-${VERSION}-windows.zip)
file(REMOVE ${zip})
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${zip} --format=zip ${name}
  WORKING_DIRECTORY ${parent} RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "zip failed")
endif()
message(STATUS "Made ${INSTALLER} and ${zip}")
