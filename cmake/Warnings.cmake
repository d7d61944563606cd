# Warning flags for our own code (not for the framework's sources).
add_library(roz_warnings INTERFACE)
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_compile_options(roz_warnings INTERFACE -Wall -Wextra -Wshadow)
endif()
