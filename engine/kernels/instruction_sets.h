// What each instruction set's kernels are built for, said once: the processor features its
// objects may use, in the spelling of GCC and Clang target attributes. The same string gives the
// target of every function built for the set and the run-time check (kernel_level.cpp) that the
// processor has each feature, so a kernel never runs where one of its instructions is missing.
// BMI and BMI2 are listed because the compiler uses them for the bit masks (tzcnt, andn, blsr,
// shlx, bzhi, pext) once allowed to.
#pragma once

#define TERSANOVA_SSE_FEATURES "ssse3,popcnt"
#define TERSANOVA_AVX2_FEATURES "avx2,bmi,bmi2,popcnt"
#define TERSANOVA_AVX512_FEATURES "avx512f,avx512bw,avx512vbmi2,bmi,bmi2,popcnt"

// The target of one function built for an instruction set.
#define TERSANOVA_TARGET_OF(features) __attribute__((target(features)))

// Every function from here to TERSANOVA_END_TARGET built for the instruction set, those of
// included headers too (used where templates must inline into the set's code).
#define TERSANOVA_PRAGMA(text) _Pragma(#text)
#if defined(__clang__)
#define TERSANOVA_BEGIN_TARGET(features) \
    TERSANOVA_PRAGMA(clang attribute push(__attribute__((target(features))), apply_to = function))
#define TERSANOVA_END_TARGET TERSANOVA_PRAGMA(clang attribute pop)
#else
#define TERSANOVA_BEGIN_TARGET(features) \
    TERSANOVA_PRAGMA(GCC push_options) TERSANOVA_PRAGMA(GCC target(features))
#define TERSANOVA_END_TARGET TERSANOVA_PRAGMA(GCC pop_options)
#endif
