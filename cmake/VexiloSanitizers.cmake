# AddressSanitizer and UndefinedBehaviorSanitizer for every target when VEXILO_SANITIZE is on. That build
# keeps line tables only (-g1): the sanitizers' reports still name files, lines and functions, and the
# build and its links take much less time than with full debug information.
if(VEXILO_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined -g1)
  add_link_options(-fsanitize=address,undefined)
endif()

# The tests' own code (test bodies, fixtures, doubles, helper programs) is built with AddressSanitizer but
# without UndefinedBehaviorSanitizer and without AddressSanitizer's use-after-scope: at -O0 UBSan's checks
# guard every pointer use and arithmetic step of the large test bodies and took about a third of a test
# unit's compile time (its null and alignment checks a quarter, the rest another eighth), and the poisoning
# of every local's scope another seventh. Those checks would find faults in the tests' own arithmetic, not in
# the product: the product code the tests run keeps every check (the app's widgets aside, see
# vexilo_sanitize_widget_code), every access of the tests' own code to the heap is still checked, and
# AddressSanitizer still reports a null dereference in a test with its stack.
function(vexilo_sanitize_test_code target)
  if(VEXILO_SANITIZE)
    target_compile_options(${target} PRIVATE -fno-sanitize=undefined -fno-sanitize-address-use-after-scope)
    # For tests that size their work to the sanitized build, also where their own unit is not instrumented.
    target_compile_definitions(${target} PRIVATE VEXILO_SANITIZED_BUILD)
    if(VEXILO_TEST_CODE_UNINSTRUMENTED)
      vexilo_uninstrument_test_code(${target})
    endif()
  endif()
endfunction()

# Test code of a folder that sets VEXILO_TEST_CODE_UNINSTRUMENTED is built without AddressSanitizer too: the
# app's tests reach the app only through its shared library, whose code (with its own copies of
# every inline function and template, hidden) keeps every check, and the sanitizer runtime still guards every
# allocation and free of the process and runs the leak check. Instrumenting the tests' own accesses was about a
# sixth of an app test unit's compile time. The engine's tests link the engine's objects statically, where the
# linker could keep an uninstrumented copy of an inline function for the product too: they stay instrumented.
# The property marks the precompiled header made this way, so that every unit reusing it is built alike.
function(vexilo_uninstrument_test_code target)
  if(VEXILO_SANITIZE)
    target_compile_options(${target} PRIVATE -fno-sanitize=address)
    set_property(TARGET ${target} PROPERTY VEXILO_TEST_CODE_UNINSTRUMENTED ON)
  endif()
endfunction()

# The app's Qt code skips UBSan's null and alignment checks, which share one guard on every pointer and
# reference use: together they took nearly a third of an app unit's compile time (either alone saves little).
# The app passes no packed or reinterpreted buffers of its own; a null dereference there is still reported,
# with its stack, by AddressSanitizer. Its pointer-overflow check (pointer arithmetic that wraps around the
# address space) guarded every iterator and pointer step and took another twelfth: a step past a buffer is
# still caught by AddressSanitizer where it is used. The engine and the bridge, which read and write raw
# buffers, keep all three.
function(vexilo_sanitize_widget_code target)
  if(VEXILO_SANITIZE)
    target_compile_options(${target} PRIVATE -fno-sanitize=null,alignment,pointer-overflow)
  endif()
endfunction()

# The engine's own code in the sanitized Debug build is compiled at -Og. Unoptimised, every one-line
# accessor, iterator step and std::min stayed a call with an instrumented frame of its own, and the engine's
# tests spent a good part of their time in them: at -Og they took an eighth to a sixth less CPU time, while
# the engine's units took no longer to compile and their objects half the space. -Og keeps every sanitizer
# check and the line tables; the hot pixel loops still take -O2 (vexilo_hot_path_sources), the tests' own
# code stays unoptimised (at -Og the engine's test units took a sixth longer to compile).
set(VEXILO_SANITIZED_ENGINE_OPTIMISATION "-Og" CACHE STRING
    "Optimisation of the engine's code in the sanitized Debug build (empty: the build type's own)")
function(vexilo_optimise_sanitized_engine_code target)
  if(VEXILO_SANITIZE AND VEXILO_SANITIZED_ENGINE_OPTIMISATION)
    target_compile_options(${target} PRIVATE $<$<CONFIG:Debug>:${VEXILO_SANITIZED_ENGINE_OPTIMISATION}>)
  endif()
endfunction()
