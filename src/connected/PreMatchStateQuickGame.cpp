#include "connected/PreMatchStateQuickGame.h"

#include "connected/ConnectedMatchLayer.h"
#include "host/HostCodes.h"
#include "host/MessageHandler.h"

namespace {
/// This side is ready, with an empty text.
}  // namespace

void PreMatchStateQuickGame::Enter(BaseLayer* layer) {
    readyLayer = dynamic_cast<ConnectedMatchLayer*>(layer);
    layer->schedule([layer](float dt) { layer->updateFSM(dt); }, "updateFSM");
    MessageHandler::getInstance().sendMessageToAndroid(HostCodes::Notice::READY, "");
}
