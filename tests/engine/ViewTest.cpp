#include <gtest/gtest.h>

#include "engine/render/View.h"

using engine::Rect;
using engine::Size;
using engine::Vec2;
using engine::View;

namespace {

TEST(View, TheLogicalPictureIsScaledWholeAndCentredInAnyWindow) {
    struct Case {
        Size window;
        Size pixels;
        float scale;
        Rect viewport;  // pixels
    };
    const Size logical(1280, 720);
    const Case cases[] = {
        {{1280, 720}, {1280, 720}, 1.0f, Rect(0, 0, 1280, 720)},
        {{800, 600}, {800, 600}, 0.625f, Rect(0, 75, 800, 450)},  // bars above and below
        {{1920, 1080}, {1920, 1080}, 1.5f, Rect(0, 0, 1920, 1080)},
        {{1000, 400}, {1000, 400}, 400.0f / 720.0f, Rect(144, 0, 711.111f, 400)},  // bars at the sides
        {{1280, 720}, {2560, 1440}, 2.0f, Rect(0, 0, 2560, 1440)},                 // HiDPI: twice the pixels
        {{640, 360}, {640, 360}, 0.5f, Rect(0, 0, 640, 360)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.window.width << "x" << c.window.height);
        const View view(logical, c.window, c.pixels);
        EXPECT_FLOAT_EQ(view.scale(), c.scale);
        const Rect v = view.viewportInPixels();
        EXPECT_NEAR(v.getMinX(), c.viewport.getMinX(), 1.0f);
        EXPECT_NEAR(v.getMinY(), c.viewport.getMinY(), 1.0f);
        EXPECT_NEAR(v.size.width, c.viewport.size.width, 0.01f);
        EXPECT_NEAR(v.size.height, c.viewport.size.height, 0.01f);
        // Centred: the bars on either side are equal (to the pixel).
        EXPECT_NEAR(v.getMinX(), c.pixels.width - v.getMaxX(), 1.0f);
        EXPECT_NEAR(v.getMinY(), c.pixels.height - v.getMaxY(), 1.0f);
    }
}

TEST(View, WindowPositionsMapToThePointDrawnUnderThem) {
    const Size logical(1280, 720);
    struct Case {
        Size window;
        Size pixels;
        Vec2 at;        // window coordinates, y down
        Vec2 expected;  // game points, y up
        bool onPicture;
    };
    const Case cases[] = {
        {{1280, 720}, {1280, 720}, {100, 20}, {100, 700}, true},
        {{800, 600}, {800, 600}, {400, 300}, {640, 360}, true},  // the centre stays the centre
        {{800, 600}, {800, 600}, {0, 75}, {0, 720}, true},       // top-left corner of the picture
        {{800, 600}, {800, 600}, {400, 30}, {640, 792}, false},  // on the bar above
        {{1920, 1080}, {1920, 1080}, {960, 1080}, {640, 0}, true},
        {{1280, 720}, {2560, 1440}, {640, 360}, {640, 360}, true},     // HiDPI keeps window coordinates
        {{1000, 400}, {1000, 400}, {100, 200}, {-79.2f, 360}, false},  // on the bar at the left
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.window.width << "x" << c.window.height << " at " << c.at.x << "," << c.at.y);
        const View view(logical, c.window, c.pixels);
        const Vec2 p = view.toPoint(c.at);
        EXPECT_NEAR(p.x, c.expected.x, 1.0f);
        EXPECT_NEAR(p.y, c.expected.y, 1.0f);
        EXPECT_EQ(view.containsWindowPosition(c.at), c.onPicture);
    }
}

TEST(View, AnEmptyWindowMapsNothing) {
    const View view(Size(1280, 720), Size(0, 0), Size(0, 0));
    EXPECT_EQ(view.scale(), 0.0f);
    EXPECT_FALSE(view.containsWindowPosition(Vec2(0, 0)));
}

}  // namespace
