# The warnings every file of the tree is built with, errors with ORVO_WERROR (make check turns
# it on). Beyond -Wall -Wextra: a local that hides another name, a C-style cast, a polymorphic
# class without a virtual destructor, and an implicit conversion that may change a value. The
# whole tree is clean under all of them, so every new file is held to them from its first line;
# a value that must narrow says so with a static_cast at the place it narrows.
add_compile_options(-Wall -Wextra -Wshadow -Wold-style-cast -Wnon-virtual-dtor -Wconversion)
if(ORVO_WERROR)
  add_compile_options(-Werror)
endif()
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  # clang's -Wconversion also takes in signed/unsigned changes of the same width, which g++'s
  # does not; both compilers check the same thing. The clang builds (fuzz) also check the lock
  # annotations of platform/thread_annotations.h.
  add_compile_options(-Wno-sign-conversion -Wthread-safety)
endif()
# g++ 12 reports -Wrestrict for `"literal" + std::string&&` inside libstdc++ (GCC bug 105329),
# a false positive in code that is correct.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  add_compile_options(-Wno-restrict)
endif()
