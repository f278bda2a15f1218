# Sanitizer builds. SUITE_SANITIZE=ON builds every target with AddressSanitizer
# and UBSan (scripts/test --sanitize, in build-sanitize/); a UBSan report stops
# the program like an ASan one, so that it fails its test.
# SUITE_SANITIZE_FLAGS is also what each fuzz replay is built with in every build.
# GCC's "undefined" leaves out a double too large for its integer type.
set(SUITE_SANITIZE_FLAGS -fsanitize=address,undefined,float-cast-overflow -fno-sanitize-recover=all
    -fno-omit-frame-pointer)
option(SUITE_SANITIZE "Build every target with AddressSanitizer and UBSan" OFF)
if(SUITE_SANITIZE)
  # GCC 12 sees uninitialized reads in the sanitizers' own instrumentation of
  # std::string and std::function moves; the plain build keeps the warning.
  add_compile_options(${SUITE_SANITIZE_FLAGS} -Wno-maybe-uninitialized)
  # Line tables and inlined frames only: the reports still name file and line
  # of every frame, for half the compile's debug work and a fraction of the
  # objects' size. The plain build keeps full debug information for debuggers.
  add_compile_options(-g1)
  add_link_options(${SUITE_SANITIZE_FLAGS})
endif()
