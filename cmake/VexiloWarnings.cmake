# Strict warnings for the project's own targets. They stop the build in the unoptimised configuration that
# CI builds; optimised builds only report them, since GCC's optimiser adds false positives there (such as
# -Wrestrict inside std::string at -O3).
function(vexilo_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra $<$<CONFIG:Debug>:-Werror>)
endfunction()
