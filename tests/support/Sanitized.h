#pragma once
// Whether this test program is built with AddressSanitizer (the `asan` preset). A sanitized process
// costs far more to start and end: about 0.15 s of CPU for an empty program and 0.3 s for a
// command-line `set` here, against 0.01 s without. A test that starts the built programs hundreds
// of times runs fewer rounds when sanitized: the rounds that hunt a race run in the plain build, and
// a few are enough for the sanitizer to check the memory use of the path.

namespace pierwick::test {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = false;
#endif

} // namespace pierwick::test
