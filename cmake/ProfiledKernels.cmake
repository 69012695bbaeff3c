# Compiles the safe kernels of tersanova_engine with the profile of a training run. A second build
# of this project, with the same compiler and flags and -fprofile-generate, makes the training
# program (bench/kernel_training.cpp); its run over generated texts leaves counts beside each of
# that build's engine objects. GCC finds a source's counts beside its object, named after it,
# and tells functions apart by the object's path: the training build lays its objects out as
# this one does, so the counts are copied to the same place here.
include(ExternalProject)

set(training_build "${CMAKE_BINARY_DIR}/kernel-training")
# Under make the training build shares the caller's jobs; elsewhere it takes its own.
if(CMAKE_GENERATOR MATCHES "Makefiles")
  set(training_command "$(MAKE)" tersanova_kernel_training)
else()
  include(ProcessorCount)
  ProcessorCount(jobs)
  if(jobs EQUAL 0)
    set(jobs 1)
  endif()
  set(training_command "${CMAKE_COMMAND}" --build "${training_build}"
                       --target tersanova_kernel_training --parallel ${jobs})
endif()
set(training_program "${training_build}/bench/tersanova_kernel_training")
ExternalProject_Add(tersanova_kernel_training_build
  SOURCE_DIR "${PROJECT_SOURCE_DIR}"
  BINARY_DIR "${training_build}"
  CMAKE_ARGS
    "-DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}"
    "-DCMAKE_C_COMPILER=${CMAKE_C_COMPILER}"
    "-DCMAKE_CXX_COMPILER=${CMAKE_CXX_COMPILER}"
    # (Instrumented code hides from the compiler what it proves elsewhere: no warnings of its
    # guesses there.)
    "-DCMAKE_CXX_FLAGS=${CMAKE_CXX_FLAGS} -fprofile-generate -Wno-maybe-uninitialized"
    "-DCMAKE_EXE_LINKER_FLAGS=${CMAKE_EXE_LINKER_FLAGS} -fprofile-generate"
    "-DTERSANOVA_HARDENING=${TERSANOVA_HARDENING}"
    -DTERSANOVA_KERNEL_TRAINING=ON
    -DTERSANOVA_PROFILED_KERNELS=OFF
    -DTERSANOVA_GUI=OFF
    -DTERSANOVA_BUILD_TESTS=OFF
    -DTERSANOVA_BUILD_BENCH=OFF
  BUILD_COMMAND ${training_command}
  BUILD_BYPRODUCTS "${training_program}"
  INSTALL_COMMAND ""
  BUILD_ALWAYS ON)

set(training_objects "${training_build}/engine/CMakeFiles/tersanova_engine.dir")
set(engine_objects "${CMAKE_BINARY_DIR}/engine/CMakeFiles/tersanova_engine.dir")
set(counts)
set(copies)
foreach(source IN LISTS tersanova_safe_kernel_sources)
  list(APPEND counts "${engine_objects}/${source}.gcda")
  list(APPEND copies COMMAND "${CMAKE_COMMAND}" -E copy "${training_objects}/${source}.gcda"
                             "${engine_objects}/${source}.gcda")
endforeach()
add_custom_command(
  OUTPUT ${counts}
  # Fresh counts: old ones would add up with this run's.
  COMMAND "${CMAKE_COMMAND}" -E rm -f ${counts}
  COMMAND "${CMAKE_COMMAND}" -E chdir "${training_build}" find engine -name "*.gcda" -delete
  COMMAND "${training_program}"
  ${copies}
  DEPENDS "${training_program}" tersanova_kernel_training_build
  COMMENT "Running the safe kernels over generated texts for their profile"
  VERBATIM)
add_custom_target(tersanova_kernel_profile DEPENDS ${counts})
add_dependencies(tersanova_engine tersanova_kernel_profile)

# Profiles the compiler cannot match (a function the training build did not emit alike) only
# leave that function without one.
set_source_files_properties(${tersanova_safe_kernel_sources}
  PROPERTIES COMPILE_OPTIONS "-fprofile-use;-Wno-missing-profile;-Wno-error=coverage-mismatch"
             OBJECT_DEPENDS "${counts}")
