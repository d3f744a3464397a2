/*
 * Boils the running game down to 64-bit sums by which a recording and its replay can be compared.
 * The bodies sum reads the physics world directly, while the state sum hashes the scene's dump as
 * text; both feed their bytes through mix. The score comes from that same kind of dump.
 */
#include "replay/GameFingerprint.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include <box2d/box2d.h>

#include "scenes/BaseLayer.h"
#include "trace/Dump.h"

namespace {

constexpr uint64_t FNV_OFFSET = 1469598103934665603ull;
constexpr uint64_t FNV_PRIME = 1099511628211ull;

// Carries on from the hash passed in, so several calls give the same sum as one call over the
// joined bytes. The multiplication wraps modulo 2^64.
void mix(uint64_t& hash, const void* data, size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) {
        hash ^= bytes[i];
        hash *= FNV_PRIME;
    }
}

// Hashes the exact bits, so the smallest difference shows, and 0.0 and -0.0 give different sums.
void mixFloat(uint64_t& hash, float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    mix(hash, &bits, sizeof bits);
}

}  // namespace

namespace GameFingerprint {

uint64_t bodies() {
    BaseLayer* layer = Dump::runningGameLayer();
    // A world without bodies does not give 0 but FNV_OFFSET, untouched.
    if (!layer || !layer->getWorld()) return 0;
    uint64_t hash = FNV_OFFSET;
    for (const b2Body* body = layer->getWorld()->GetBodyList(); body; body = body->GetNext()) {
        const b2Vec2 p = body->GetPosition();
        const b2Vec2 v = body->GetLinearVelocity();
        for (float value : {p.x, p.y, body->GetAngle(), v.x, v.y, body->GetAngularVelocity()})
            mixFloat(hash, value);
    }
    return hash;
}

uint64_t state() {
    nlohmann::ordered_json dump = Dump::describeRunningScene();
    dump.erase("sceneStackDepth");
    dump.erase("queuedCommands");
    // The players' pictures are how the HUD looks, not how the game went (a peer's arrives by the link).
    if (dump.contains("hud") && dump["hud"].is_object()) {
        dump["hud"].erase("leftPicture");
        dump["hud"].erase("rightPicture");
    }
    // An ordered_json keeps insertion order, so adding, renaming or moving a dump field changes
    // this sum.
    const std::string text = dump.dump();
    uint64_t hash = FNV_OFFSET;
    mix(hash, text.data(), text.size());
    return hash;
}

void score(int& left, int& right) {
    left = right = 0;
    const nlohmann::ordered_json dump = Dump::describeRunningScene();
    // Numbers, or the HUD's texts of numbers.
    auto read = [](const nlohmann::ordered_json& object, const char* key) {
        // A missing key counts as 0, as does a text that does not start with a number.
        if (!object.contains(key)) return 0;
        const auto& value = object[key];
        if (value.is_number_integer()) return value.get<int>();
        if (value.is_string()) return std::atoi(value.get<std::string>().c_str());
        return 0;
    };
    if (dump.contains("hud") && dump["hud"].is_object()) {
        left = read(dump["hud"], "leftScore");
        right = read(dump["hud"], "rightScore");
    } else if (dump.contains("training") && dump["training"].is_object()) {
        left = read(dump["training"], "goals");
        right = read(dump["training"], "conceded");
    }
}

}  // namespace GameFingerprint
