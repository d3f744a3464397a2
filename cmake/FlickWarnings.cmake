# One place for the project's warnings.
option(FLICK_WARNINGS_AS_ERRORS "Treat every compiler warning as an error" OFF)
function(flick_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Woverloaded-virtual)
  if(FLICK_WARNINGS_AS_ERRORS)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
