#include "connected/PreMatchStateQuickGame.h"

#include "connected/ConnectedMatchLayer.h"
#include "host/MessageHandler.h"

namespace {
/// This side is ready, with an empty text.
constexpr int CODE_READY = 1;
}  // namespace

void PreMatchStateQuickGame::Enter(BaseLayer* layer) {
    readyLayer = dynamic_cast<ConnectedMatchLayer*>(layer);
    layer->schedule([layer](float dt) { layer->updateFSM(dt); }, "updateFSM");
    MessageHandler::getInstance().sendMessageToAndroid(CODE_READY, "");
}
