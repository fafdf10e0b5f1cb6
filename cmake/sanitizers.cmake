# AddressSanitizer + UndefinedBehaviorSanitizer for the whole build.
option(QUORVIX_SANITIZE "Build with ASan and UBSan" OFF)
if(QUORVIX_SANITIZE)
  set(_san -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_compile_options(quorvix_options INTERFACE ${_san})
  target_link_options(quorvix_options INTERFACE ${_san})
endif()

# libFuzzer targets (fuzz/, clang only): the whole build is instrumented for
# coverage and checked by ASan and UBSan; each target links the fuzzer's main.
option(QUORVIX_FUZZ "Build the libFuzzer targets" OFF)
if(QUORVIX_FUZZ)
  set(_fuzz -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_compile_options(quorvix_options INTERFACE ${_fuzz})
  target_link_options(quorvix_options INTERFACE -fsanitize=address,undefined)
endif()
