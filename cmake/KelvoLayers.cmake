# kelvo_add_layer(name sources...)
# One static library per layer of src/kelvo_sdk, linked whole into kelvo_sdk.
# Its objects are compiled as part of the shared library (exports marked,
# everything else hidden); whoever links the layer directly, a test or a
# tool, sees its exported declarations as plain static ones.
function(kelvo_add_layer name)
  add_library(${name} STATIC ${ARGN})
  target_compile_definitions(${name} PRIVATE KELVO_SDK_BUILDING INTERFACE KELVO_SDK_STATIC)
  target_link_libraries(${name} PUBLIC kelvo_headers PRIVATE kelvo_warnings)
  set_target_properties(${name} PROPERTIES
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
endfunction()
