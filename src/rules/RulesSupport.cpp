#include "rules/RulesSupport.h"

#include "app/GameApplication.h"
#include "app/GameProperties.h"
#include "engine/Node.h"
#include "scenes/BaseLayer.h"
#include "scenes/PassAndPlayLayer.h"

namespace {

const GameProperties* propertiesOf(const BaseLayer* layer) {
    const GameApplication* application = layer ? layer->application : nullptr;
    if (!application) application = GameApplication::getInstance();
    return application ? application->gameProperties.get() : nullptr;
}

}  // namespace

namespace RulesSupport {

int gameMode(const BaseLayer* layer) {
    const GameProperties* properties = propertiesOf(layer);
    return properties ? properties->gameMode : -1;
}

int periodSeconds(const BaseLayer* layer) {
    const auto* match = dynamic_cast<const MatchProperties*>(propertiesOf(layer));
    return match ? match->time : 0;
}

bool isConnectedMatch(const BaseLayer* layer) {
    return isConnectedMode(gameMode(layer)) && !dynamic_cast<const PassAndPlayLayer*>(layer);
}

void setVisible(engine::Node* node, bool visible) {
    if (node) node->setVisible(visible);
}

}  // namespace RulesSupport
