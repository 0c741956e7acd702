// The sanitizer's settings that every fuzz target runs with.
//
// The memory checker records the call stack of every allocation and keeps
// each distinct stack for good. Its quick way of walking a stack follows
// frame pointers, which the system's Qt libraries are built without: a
// stack that passes through Qt (every string the code under test builds)
// comes out as whatever the frame-pointer register held, a new "distinct"
// stack nearly every time. That store grew by about a kilobyte a run, past
// the fuzzer's 2 GB limit within minutes, while the live heap stayed small.
// Walking allocation stacks by the unwind tables instead gives the true
// stacks, of which there are few, at some cost in speed.
extern "C" const char* __asan_default_options()
{
    return "fast_unwind_on_malloc=0";
}
