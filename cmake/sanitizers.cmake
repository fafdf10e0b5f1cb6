# AddressSanitizer + UndefinedBehaviorSanitizer for the whole build.
option(QUORVIX_SANITIZE "Build with ASan and UBSan" OFF)
if(QUORVIX_SANITIZE)
  set(_san -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_compile_options(quorvix_options INTERFACE ${_san})
  target_link_options(quorvix_options INTERFACE ${_san})
endif()
