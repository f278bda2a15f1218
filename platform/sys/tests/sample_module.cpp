// A tiny library that the module tests load at run time.
extern "C" __attribute__((visibility("default"))) int SampleAdd(int a, int b) { return a + b; }
