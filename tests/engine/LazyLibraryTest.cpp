// SDL and its text library are loaded when first needed: loading one on purpose works and is seen, and a
// library or function that cannot be found is told by name.
#include <gtest/gtest.h>

#include <string>

#include "engine/base/LazyLibrary.h"

using namespace engine;

TEST(LazyLibraryTest, LoadingALibraryOnPurposeLoadsIt) {
    for (LazyLibraryId library : {LazyLibraryId::SDL, LazyLibraryId::TEXT}) {
        std::string error;
        EXPECT_TRUE(loadLazyLibrary(library, error)) << lazyLibraryName(library) << ": " << error;
        EXPECT_TRUE(error.empty()) << error;
        EXPECT_TRUE(isLazyLibraryLoaded(library)) << lazyLibraryName(library);
    }
}

TEST(LazyLibraryTest, AMissingLibraryOrFunctionIsNamed) {
    struct Case {
        const char* soname;
        const char* function;
        const char* told;
    };
    const std::string sdl = lazyLibraryName(LazyLibraryId::SDL);
    const Case cases[] = {
        {"libflick-no-such-library.so.0", "SDL_Init",
         "the library libflick-no-such-library.so.0 cannot be loaded ("},
        {sdl.c_str(), "SDL_NoSuchFunction", "has no function SDL_NoSuchFunction"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(openLazyFunction(c.soname, c.function, error), nullptr) << c.soname;
        EXPECT_NE(error.find(c.told), std::string::npos) << error;
        EXPECT_NE(error.find(c.soname), std::string::npos) << error;
    }
    std::string error;
    EXPECT_NE(openLazyFunction(sdl.c_str(), "SDL_GetVersion", error), nullptr) << error;
}
