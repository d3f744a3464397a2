#pragma once
// SDL and its text library, which the engine is built against but loads when one of their functions is
// first called rather than at the program's start: a run that never draws, opens no window and plays no
// sound does not load them and the window, GPU and sound libraries they need (about fifty). The engine's
// code calls their functions as usual; each goes through a table that finds the real function on its
// first call (cmake/FlickLazyLibrary.cmake writes the tables). Where a failure must be told rather than
// end the program (a window that cannot open), `loadSdl` loads the library on purpose first.
#include <string>

namespace engine {

enum class LazyLibraryId { SDL, TEXT };

/// Loads the library now (SDL; the text library brings SDL too). True when it is loaded; false with
/// `error` naming the library and why it could not be loaded. Any thread may ask; the library stays
/// loaded for the program's life.
bool loadLazyLibrary(LazyLibraryId library, std::string& error);
/// Whether the library has been loaded: a program that never needed it has not.
bool isLazyLibraryLoaded(LazyLibraryId library);
/// The library's file name as the program looks for it (its soname).
const char* lazyLibraryName(LazyLibraryId library);
/// Whether the program loads these libraries late; where it does not (a build for a processor without
/// the tables), they were linked and are loaded from the start.
bool lazyLibrariesEnabled();

/// Opens a library of this kind by `soname` and finds `function` in it, the way the tables do: for
/// checking that a missing library or function is told by name. Null with `error` set on failure.
void* openLazyFunction(const char* soname, const char* function, std::string& error);

}  // namespace engine
