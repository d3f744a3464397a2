// Frame cost of a scene like a match screen: about 150 nodes (sprites, labels, draw nodes with many
// dots) at 1280x720 headless. Update (scheduler and actions) and drawing are measured separately; run
// with repetitions and read the medians.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/actions/ActionManager.h"
#include "engine/actions/MoveBy.h"
#include "engine/actions/RepeatForever.h"
#include "engine/actions/RotateBy.h"
#include "engine/actions/Sequence.h"
#include "engine/node/Director.h"
#include "engine/node/Scene.h"
#include "engine/node/Scheduler.h"
#include "engine/render/DrawNode.h"
#include "engine/render/HeadlessBackend.h"
#include "engine/render/Label.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"

using namespace engine;

namespace {

// Builds one synthetic scene through the Director singleton and times different parts of its
// frame. Each benchmark calls buildScene, which installs a headless backend, runs the scene and
// steps one frame before the timed loop begins. The loop then drives the scheduler and action
// manager, the renderer, or the director's stepFrame. Counters are read while the director still
// exists, and destroyInstance comes last, so the next run builds its scene afresh.
const char* FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr float DT = 1.0f / 30.0f;

std::string writeDisc() {
    const int n = 64;
    std::vector<uint8_t> rgba(size_t(n) * n * 4, 0);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // The half-pixel shift measures from pixel centres, so the disc is symmetric: x = 0
            // gives -31.5 and x = 63 gives 31.5. A corner has 1984.5 as its squared distance,
            // above 32 * 32 = 1024, and stays outside.
            float dx = x - n / 2.0f + 0.5f, dy = y - n / 2.0f + 0.5f;
            uint8_t* p = &rgba[(size_t(y) * n + x) * 4];
            bool inside = dx * dx + dy * dy < (n / 2.0f) * (n / 2.0f);
            // Colour is written outside the circle too; only the alpha, 255 or 0, cuts out the
            // disc.
            p[0] = uint8_t(200 + x), p[1] = uint8_t(50 + y * 2), p[2] = 40, p[3] = inside ? 255 : 0;
        }
    std::string path = "/tmp/flick_bench_disc.png";
    Texture2D::writePNG(path, rgba.data(), n, n);
    return path;
}

// Builds the scene once per benchmark: 60 sprites, 30 labels, 60 draw nodes (segments, polygons and a
// dotted circle of 629 dots each in 6 of them), every node moving or turning.
Scene* buildScene() {
    Director* director = Director::getInstance();
    director->setBackend(std::make_unique<HeadlessBackend>(Size(1280, 720)));
    std::string disc = writeDisc();
    Scene* scene = Scene::create();
    DrawNode* grass = DrawNode::create();
    grass->drawSolidRect(Vec2(0, 0), Vec2(1280, 720), Color4F(0.05f, 0.3f, 0.1f, 1));
    scene->addChild(grass);
    for (int i = 0; i < 60; ++i) {
        Sprite* sprite = Sprite::create(disc);
        // Twelve columns by five rows: sprite 59 lands in column 11, row 4, at (1140, 540).
        sprite->setPosition(40.0f + (i % 12) * 100.0f, 60.0f + (i / 12) * 120.0f);
        // Odd sprites get a negative x scale, so mirrored and unevenly scaled transforms are part
        // of the measured load.
        sprite->setScale(i % 2 ? -1.2f : 1.0f, 1.0f);
        // Opacity runs from 150 to 209, so no sprite is fully opaque.
        sprite->setOpacity(uint8_t(150 + i));
        sprite->runAction(RepeatForever::create(RotateBy::create(2.0f, 360.0f)));
        scene->addChild(sprite, i % 5);
    }
    for (int i = 0; i < 30; ++i) {
        Label* label = Label::createWithTTF("Label " + std::to_string(i), FONT, 22.0f);
        // A label that could not be created is left out, so the scene can hold fewer than 30.
        if (!label) continue;
        label->enableOutline(Color4B::BLACK, 2);
        label->setPosition(80.0f + (i % 10) * 120.0f, 40.0f + (i / 10) * 240.0f);
        // The two moves cancel out every two seconds, so a label stays near its place however many
        // iterations run. The nullptr ends the variadic list of actions.
        label->runAction(RepeatForever::create(Sequence::create(
            MoveBy::create(1.0f, Vec2(10, 0)), MoveBy::create(1.0f, Vec2(-10, 0)), nullptr)));
        scene->addChild(label, 10);
    }
    // The grass rectangle is the sixtieth draw node, hence 59 here.
    for (int i = 0; i < 59; ++i) {
        DrawNode* node = DrawNode::create();
        node->setPosition(100.0f + (i % 10) * 110.0f, 100.0f + (i / 10) * 100.0f);
        // Picks the first node of each row of ten: 0, 10, 20, 30, 40 and 50.
        if (i % 10 == 0) {
            for (float a = 0.0f; a <= 2.0f * 3.14159265f; a += 0.01f)
                node->drawDot(Vec2(60.0f * std::cos(a), 60.0f * std::sin(a)), 1.5f, Color4F::WHITE);
        } else {
            node->drawSegment(Vec2(-30, 0), Vec2(30, 10), 3.0f, Color4F(1, 1, 1, 0.8f));
            Vec2 square[4] = {{-10, -10}, {10, -10}, {10, 10}, {-10, 10}};
            node->drawPolygon(square, 4, Color4F(0, 0, 0, 0.4f), 1.0f, Color4F::WHITE);
        }
        scene->addChild(node, 3);
    }
    director->runWithScene(scene);
    // One untimed frame keeps first-frame work out of the loops that follow.
    director->stepFrame();
    return scene;
}

// Calls the two update steps directly with a fixed DT instead of stepFrame, so that the drawing
// calls stay out of the figure.
void BM_EngineUpdate(benchmark::State& state) {
    buildScene();
    Director* director = Director::getInstance();
    for (auto _ : state) {
        director->getScheduler()->update(DT);
        director->getActionManager()->update(DT);
    }
    state.counters["actions"] = double(director->getActionManager()->getNumberOfRunningActions());
    Director::destroyInstance();
}

// Nothing updates the scene between iterations, so each one draws the state that buildScene's
// single frame left behind.
void BM_EngineDraw(benchmark::State& state) {
    Scene* scene = buildScene();
    Director* director = Director::getInstance();
    Renderer* renderer = director->getRenderer();
    for (auto _ : state) {
        renderer->clear(Color4B::BLACK);
        scene->visit(*renderer, AffineTransform::IDENTITY);
    }
    state.counters["draw_calls"] = renderer->getDrawCalls() / double(state.iterations());
    Director::destroyInstance();
}

void BM_EngineFrame(benchmark::State& state) {
    buildScene();
    Director* director = Director::getInstance();
    for (auto _ : state) director->stepFrame();
    Director::destroyInstance();
}

// Every label's text changes before each drawn frame (a clock's digits, a counter): laying the text out
// again and drawing it.
void BM_EngineDrawNewTexts(benchmark::State& state) {
    Scene* scene = buildScene();
    Director* director = Director::getInstance();
    Renderer* renderer = director->getRenderer();
    std::vector<Label*> labels;
    // The labels are looked up once, before timing. The raw pointers stay usable because the loop
    // adds and removes no children and the director is destroyed last.
    for (Node* child : scene->getChildren())
        if (Label* label = dynamic_cast<Label*>(child)) labels.push_back(label);
    std::vector<std::string> texts;
    // Sixty different four-character strings, made beforehand so that building them is not timed:
    // i = 37 gives 3:79.
    for (int i = 0; i < 60; ++i) texts.push_back(std::to_string(i / 10) + ":" + std::to_string(i % 10) + "9");
    size_t next = 0;
    for (auto _ : state) {
        // Moving next on by one gives each label a different string from the frame before: label 2
        // shows texts[2], then texts[3]. The modulo wraps after texts[59].
        for (size_t i = 0; i < labels.size(); ++i) labels[i]->setString(texts[(next + i) % texts.size()]);
        ++next;
        renderer->clear(Color4B::BLACK);
        scene->visit(*renderer, AffineTransform::IDENTITY);
    }
    state.counters["labels"] = double(labels.size());
    Director::destroyInstance();
}

}  // namespace

// The library calls the function anew for each repetition, and also while it searches for an
// iteration count, so setup before the loop must be repeatable.
BENCHMARK(BM_EngineDrawNewTexts)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_EngineUpdate)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_EngineDraw)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_EngineFrame)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
