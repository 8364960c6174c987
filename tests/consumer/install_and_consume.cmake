# Installs the build into a fresh prefix, builds the outside program against
# the installed package and runs it on the sample image.
# -DBUILD_DIR=... -DSOURCE_DIR=... -DWORK_DIR=... -DSAMPLE=... and the compiler and
# flags of the build (-DCXX_COMPILER, -DCXX_FLAGS), so that a sanitizer build links.
file(REMOVE_RECURSE "${WORK_DIR}")
set(prefix "${WORK_DIR}/prefix")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${prefix}"
                RESULT_VARIABLE result OUTPUT_QUIET)
if(result)
  message(FATAL_ERROR "install failed: ${result}")
endif()
foreach(installed bin/d88unpack share/man/man1/d88unpack.1 include/d88image/d88_image.h
                  include/d88image/container.h)
  if(NOT EXISTS "${prefix}/${installed}")
    message(FATAL_ERROR "not installed: ${installed}")
  endif()
endforeach()
# Where the build has the Japanese catalog, the installed command finds it
# from its own folder (../share/locale), not from the prefix it was built for.
if(EXISTS "${BUILD_DIR}/locale/ja/LC_MESSAGES/d88unpack.mo")
  if(NOT EXISTS "${prefix}/share/locale/ja/LC_MESSAGES/d88unpack.mo")
    message(FATAL_ERROR "not installed: share/locale/ja/LC_MESSAGES/d88unpack.mo")
  endif()
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env LC_ALL=C.UTF-8 LANGUAGE=ja
                          "${prefix}/bin/d88unpack" "${WORK_DIR}/missing.d88"
                  RESULT_VARIABLE result ERROR_VARIABLE message OUTPUT_QUIET)
  if(NOT result EQUAL 1 OR NOT message MATCHES "missing.d88: ファイルをオープンできません \\(")
    message(FATAL_ERROR "the installed command's message is not in Japanese (${result}): ${message}")
  endif()
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" -S "${SOURCE_DIR}" -B "${WORK_DIR}/build"
                        "-DCMAKE_PREFIX_PATH=${prefix}" -DCMAKE_BUILD_TYPE=Release
                        "-DCMAKE_CXX_COMPILER=${CXX_COMPILER}" "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}"
                RESULT_VARIABLE result OUTPUT_QUIET)
if(result)
  message(FATAL_ERROR "configuring the outside program failed: ${result}")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" --build "${WORK_DIR}/build"
                RESULT_VARIABLE result OUTPUT_QUIET)
if(result)
  message(FATAL_ERROR "building the outside program failed: ${result}")
endif()
execute_process(COMMAND "${WORK_DIR}/build/list_track_ids" "${SAMPLE}"
                RESULT_VARIABLE result OUTPUT_VARIABLE listing)
if(result OR NOT listing MATCHES "^container d88\n" OR NOT listing MATCHES "image 0 track 0: 0/0/1/2 0/0/2/2 0/0/3/2 0/0/4/2 0/0/5/2 0/0/6/2 0/0/7/2 0/0/8/2 0/0/9/2\n"
   OR NOT listing MATCHES "image 1 track 5: 2/1/1/2 ")
  message(FATAL_ERROR "unexpected listing (${result}):\n${listing}")
endif()
file(REMOVE_RECURSE "${WORK_DIR}")
