# README shows each binding's example as it is in bindings/, the text that
# the example tests run. -DSOURCE_DIR
file(READ ${SOURCE_DIR}/README.md readme)
foreach(example python/example.py csharp/Example.cs)
  file(READ ${SOURCE_DIR}/bindings/${example} text)
  string(FIND "${readme}" "${text}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "README.md does not show bindings/${example} as it is")
  endif()
endforeach()
