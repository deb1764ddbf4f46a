# The compile and link flags of every target, as one interface target each
# target links, so that they reach only the project's own code.
option(DIDIRED_WERROR "Treat compiler warnings as errors (CI's builds)" OFF)
option(DIDIRED_SANITIZE "Build with AddressSanitizer and UBSan" OFF)

add_library(didired_build_flags INTERFACE)
if(MSVC)
  # /fp:precise neither contracts nor reorders: amounts round exactly as the
  # interpreter's floats do.
  target_compile_options(didired_build_flags INTERFACE /W4 /fp:precise $<$<BOOL:${DIDIRED_WERROR}>:/WX>)
else()
  target_compile_options(didired_build_flags INTERFACE
    -Wall -Wextra -Wpedantic -Wconversion -Wno-sign-conversion -Wshadow
    -Wno-missing-field-initializers -Wno-cast-function-type
    # Amounts must round exactly as the interpreter's floats do.
    -ffp-contract=off -fno-fast-math
    $<$<BOOL:${DIDIRED_WERROR}>:-Werror>)
endif()
if(DIDIRED_SANITIZE)
  if(MSVC)
    target_compile_options(didired_build_flags INTERFACE /fsanitize=address)
  else()
    target_compile_options(didired_build_flags INTERFACE
      -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    target_link_options(didired_build_flags INTERFACE -fsanitize=address,undefined)
  endif()
endif()
