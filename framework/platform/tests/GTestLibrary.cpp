// A tiny library the loader test loads at run time.
#if defined(_WIN32)
#define G_TEST_EXPORT __declspec(dllexport)
#else
#define G_TEST_EXPORT __attribute__((visibility("default")))
#endif

extern "C" G_TEST_EXPORT int GTestLibraryAnswer() { return 42; }
