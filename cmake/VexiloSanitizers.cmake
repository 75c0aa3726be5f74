# AddressSanitizer and UndefinedBehaviorSanitizer for every target when VEXILO_SANITIZE is on. That build
# keeps line tables only (-g1): the sanitizers' reports still name files, lines and functions, and the
# build and its links take much less time than with full debug information.
if(VEXILO_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined -g1)
  add_link_options(-fsanitize=address,undefined)
endif()

# The tests' own code (test bodies, fixtures, doubles, helper programs) skips two of UBSan's checks, null and
# alignment: at -O0 they guard every pointer use and took about a quarter of a test unit's compile time. The
# product code the tests run keeps every check, and AddressSanitizer still reports a null dereference in a
# test with its stack.
function(vexilo_sanitize_test_code target)
  if(VEXILO_SANITIZE)
    target_compile_options(${target} PRIVATE -fno-sanitize=null,alignment)
  endif()
endfunction()
