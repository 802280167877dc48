/* Loaded by sanitizer_self_check's dynamic-tls case with dlopen, as Mesa loads
 * libLLVM: its 24 bytes of thread-local storage are not in the static TLS, so
 * glibc mallocs each thread's block on its first use, a chunk of the same
 * size class as malloc(24). */
__thread void *gSlots[3];

void **DynamicTlsSlots(void) { return gSlots; }
