# One place for the project's warnings.
function(flick_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Woverloaded-virtual -Wno-unused-parameter)
endfunction()
