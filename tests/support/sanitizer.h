// Tells a test whether it runs under AddressSanitizer, which reserves terabytes of
// address space for its shadow, so no address-space limit can be set under it.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define QUILLBY_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUILLBY_UNDER_ASAN 1
#endif
#endif
