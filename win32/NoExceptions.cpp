// quorvelle.exe is built without exceptions. The static C++ runtime still
// reports its few failures (a container beyond its size, memory gone) by
// throwing; these take the place of its throwing helpers at link time and
// end the program there, as an exception nothing catches would. Its
// exception machinery (the objects thrown, their type data, the unwinder's
// handler of C++ frames) then stays out of the exe.
#include <cstdlib>
#include <new>
#include <string>

namespace std {

void __throw_bad_exception() {
    std::abort();
}
void __throw_bad_alloc() {
    std::abort();
}
void __throw_bad_array_new_length() {
    std::abort();
}
void __throw_bad_cast() {
    std::abort();
}
void __throw_bad_typeid() {
    std::abort();
}
void __throw_logic_error(const char*) {
    std::abort();
}
void __throw_domain_error(const char*) {
    std::abort();
}
void __throw_invalid_argument(const char*) {
    std::abort();
}
void __throw_length_error(const char*) {
    std::abort();
}
void __throw_out_of_range(const char*) {
    std::abort();
}
void __throw_out_of_range_fmt(const char*, ...) {
    std::abort();
}
void __throw_runtime_error(const char*) {
    std::abort();
}
void __throw_range_error(const char*) {
    std::abort();
}
void __throw_overflow_error(const char*) {
    std::abort();
}
void __throw_underflow_error(const char*) {
    std::abort();
}
void __throw_bad_function_call() {
    std::abort();
}

}  // namespace std

// The runtime's own throws std::bad_alloc when memory is gone.
void* operator new(std::size_t size) {
    if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
    std::abort();
}
