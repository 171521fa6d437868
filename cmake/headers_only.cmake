# orvo_headers_only(target PUBLIC|PRIVATE imported...): compiles `target` against the headers of
# pkg-config imported targets without linking their libraries. The program opens those
# libraries itself on first use (platform/lazy_library.h), so they stay out of its start-up.
function(orvo_headers_only target scope)
  foreach(imported ${ARGN})
    target_include_directories(${target} SYSTEM ${scope}
      $<TARGET_PROPERTY:${imported},INTERFACE_INCLUDE_DIRECTORIES>)
    target_compile_options(${target} ${scope}
      $<TARGET_PROPERTY:${imported},INTERFACE_COMPILE_OPTIONS>)
  endforeach()
endfunction()
