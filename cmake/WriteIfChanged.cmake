# Rewrites a generated file only when its text changes, so a rebuild with the
# same inputs touches nothing and rebuilds nothing.
function(corvane_write_if_changed path content)
  if(EXISTS "${path}")
    file(READ "${path}" old)
    if(old STREQUAL content)
      return()
    endif()
  endif()
  file(WRITE "${path}" "${content}")
endfunction()
