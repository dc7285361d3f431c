# The Python binding as shipped: install the release folder, then run the
# ten-line example from its bindings/ folder against its own library.
# -DBUILD_DIR -DWORK_DIR -DPYTHON -DRUNNER (run_example.py) -DSIM_PEER
file(REMOVE_RECURSE ${WORK_DIR})
set(pkg ${WORK_DIR}/kelvo_sdk)
include(${CMAKE_CURRENT_LIST_DIR}/../support/run_command.cmake)

run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${pkg})
foreach(file bindings/python/kelvo/__init__.py bindings/python/example.py bindings/csharp/Kelvo.cs
             bindings/csharp/Example.cs)
  if(NOT EXISTS ${pkg}/${file})
    message(FATAL_ERROR "the release folder lacks ${file}")
  endif()
endforeach()
file(GLOB_RECURSE caches ${pkg}/bindings/*.pyc)
if(caches)
  message(FATAL_ERROR "the release folder ships compiled caches: ${caches}")
endif()

file(GLOB library ${pkg}/lib*/libkelvo_sdk.so)
set(ENV{KELVO_LIBRARY} ${library})
set(ENV{KELVO_SIM_PEER} ${SIM_PEER})
set(ENV{KELVO_PYTHON_PACKAGE_DIR} ${pkg}/bindings/python)
set(ENV{PYTHONDONTWRITEBYTECODE} 1)
run(${PYTHON} -B ${RUNNER} ${pkg}/bindings/python/example.py)
message(STATUS "the installed example printed: ${last_output}")
file(REMOVE_RECURSE ${WORK_DIR})
