# AddressSanitizer and UndefinedBehaviorSanitizer for every target when VEXILO_SANITIZE is on. That build
# keeps line tables only (-g1): the sanitizers' reports still name files, lines and functions, and the
# build and its links take much less time than with full debug information.
if(VEXILO_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined -g1)
  add_link_options(-fsanitize=address,undefined)
endif()

# The tests' own code (test bodies, fixtures, doubles, helper programs) skips three of the sanitizers'
# checks: UBSan's null and alignment, which at -O0 guard every pointer use and took about a quarter of a test
# unit's compile time, and AddressSanitizer's use-after-scope, whose poisoning of every local's scope took
# another seventh. The product code the tests run keeps every check (the app's widgets aside, see
# vexilo_sanitize_widget_code), and AddressSanitizer still reports a null dereference in a test with its stack.
function(vexilo_sanitize_test_code target)
  if(VEXILO_SANITIZE)
    target_compile_options(${target} PRIVATE -fno-sanitize=null,alignment -fno-sanitize-address-use-after-scope)
  endif()
endfunction()

# The app's Qt code skips UBSan's null and alignment checks, which share one guard on every pointer and
# reference use: together they took nearly a third of an app unit's compile time (either alone saves little).
# The app passes no packed or reinterpreted buffers of its own; a null dereference there is still reported,
# with its stack, by AddressSanitizer. The engine and the bridge, which read and write raw buffers, keep both.
function(vexilo_sanitize_widget_code target)
  if(VEXILO_SANITIZE)
    target_compile_options(${target} PRIVATE -fno-sanitize=null,alignment)
  endif()
endfunction()
