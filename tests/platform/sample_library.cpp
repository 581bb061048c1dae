// A tiny library for the loader's tests: a counter whose state shows whether the
// library was unloaded and loaded afresh.
namespace {
int calls = 0;
}

extern "C" int sample_next() { return ++calls; }
