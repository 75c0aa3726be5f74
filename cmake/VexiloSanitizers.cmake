# AddressSanitizer and UndefinedBehaviorSanitizer for every target when VEXILO_SANITIZE is on. That build
# keeps line tables only (-g1): the sanitizers' reports still name files, lines and functions, and the
# build and its links take much less time than with full debug information.
if(VEXILO_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined -g1)
  add_link_options(-fsanitize=address,undefined)
endif()
