# Warnings for our own targets (not for third-party code).
add_library(kelvo_warnings INTERFACE)
target_compile_options(kelvo_warnings INTERFACE -Wall -Wextra -Wno-unused-parameter)
