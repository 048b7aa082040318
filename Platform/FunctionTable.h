#pragma once
// A table of a shared library's functions, loaded with dlopen on first use. A table is a struct of
// function pointers named after their symbols, listed by an X-macro; `loadFunctionTable` fills it from
// the library and answers null when the library or any one of its functions is missing.
//
//     static const LibZ* loaded = platform::loadFunctionTable<LibZ>("libz.so.1", [](LibZ& lib, const auto&
//     symbol) {
//         PIERWICK_LIBZ_FUNCTIONS(PIERWICK_FUNCTION_TABLE_ENTRY)
//     });

#include <dlfcn.h>

#include <type_traits>

namespace pierwick::platform {

// One entry of a table: the member `name` from the symbol of that name.
#define PIERWICK_FUNCTION_TABLE_ENTRY(name) symbol(lib.name, #name);
// A table's members, declared with the types of the functions they hold.
#define PIERWICK_FUNCTION_TABLE_MEMBER(name) decltype(&::name) name = nullptr;

template <class Table, class Entries> const Table* loadFunctionTable(const char* library, Entries entries) {
    void* handle = ::dlopen(library, RTLD_NOW | RTLD_LOCAL);
    if (!handle) return nullptr;
    static Table table;
    bool complete = true;
    entries(table, [&](auto& member, const char* name) {
        member = reinterpret_cast<std::remove_reference_t<decltype(member)>>(::dlsym(handle, name));
        complete = complete && member != nullptr;
    });
    return complete ? &table : nullptr;
}

} // namespace pierwick::platform
