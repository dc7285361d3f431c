# Installs the build into a fresh prefix, builds the consumer project against
# it with find_package(kelvo_sdk CONFIG), and runs it.
file(REMOVE_RECURSE ${WORK_DIR})

include(${CMAKE_CURRENT_LIST_DIR}/../../support/run_command.cmake)

run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${WORK_DIR}/prefix)

set(configure_args -S ${SOURCE_DIR} -B ${WORK_DIR}/build -DCMAKE_BUILD_TYPE=Release
    -DCMAKE_PREFIX_PATH=${WORK_DIR}/prefix
    # A cross build searches only the target's root; name the package folder.
    -Dkelvo_sdk_DIR=${WORK_DIR}/prefix/lib/cmake/kelvo_sdk
    -DCMAKE_C_COMPILER=${C_COMPILER} -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
    "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}" "-DCMAKE_EXE_LINKER_FLAGS=${EXE_LINKER_FLAGS}")
if(TOOLCHAIN)
  list(APPEND configure_args -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN})
endif()
run(${CMAKE_COMMAND} ${configure_args})
run(${CMAKE_COMMAND} --build ${WORK_DIR}/build)

if(RUNNER)
  # Windows finds the DLLs beside the executable: run it from the prefix's bin.
  file(COPY ${WORK_DIR}/build/kelvo_consumer.exe DESTINATION ${WORK_DIR}/prefix/bin)
  run(${RUNNER} ${WORK_DIR}/prefix/bin/kelvo_consumer.exe)
else()
  run(${WORK_DIR}/build/kelvo_consumer)
endif()
if(NOT last_output MATCHES "consumer ok")
  message(FATAL_ERROR "consumer printed: ${last_output}")
endif()
message(STATUS "consumer ok")
