#pragma once
// Delivers telegrams at once, either from one team to the other or to the ball and then every team. There
// is no queue: a handler that sends a telegram while handling one has it delivered completely, depth first,
// before the outer delivery moves on, so a later receiver of a broadcast may already have changed state.
//
// Written against its team and ball types like the entity manager; the game uses the MessageDispatcher
// alias. Include this header instead of forward-declaring MessageDispatcher.
#include "framework/EntityManager.h"
#include "framework/Telegram.h"

/// Team and Ball need HandleMessage(const Telegram&); Team also what the entity manager needs.
template <typename Team, typename Ball>
class BasicMessageDispatcher {
  public:
    /// entityManager is borrowed and must outlive the dispatcher.
    explicit BasicMessageDispatcher(BasicEntityManager<Team, Ball>* entityManager)
        : entityManager(entityManager) {}
    virtual ~BasicMessageDispatcher() = default;

    /// Hands the telegram to the receiver's current state; whether it was handled is not used.
    void Discharge(Team* receiver, const Telegram& telegram) { receiver->HandleMessage(telegram); }

    /// Team-to-team delivery. Both players must be registered (EntityNotFoundError otherwise, raised before
    /// anything is delivered). The telegram carries the raw player values, not the map keys.
    template <typename Player>
    void DispatchMessage(Player sender, Player receiver, Telegram::MESSAGE_TYPE type) {
        entityManager->getEntityById(Team::playerToInt(sender));
        Team* receiverTeam = entityManager->getEntityById(Team::playerToInt(receiver));
        const Telegram telegram(static_cast<int>(sender), static_cast<int>(receiver), type);
        Discharge(receiverTeam, telegram);
    }

    /// Delivery to the ball first, then to every registered team in ascending key order. Sender and
    /// receiver are 0; extraInfo is passed on as it is (borrowed).
    void BroadCastMessage(Telegram::MESSAGE_TYPE type, void* extraInfo = nullptr) {
        const Telegram telegram(0, 0, type, extraInfo);
        if (entityManager->ball) entityManager->ball->HandleMessage(telegram);
        for (const auto& entry : entityManager->getEntities()) Discharge(entry.second, telegram);
    }

    BasicEntityManager<Team, Ball>* getEntityManager() const { return entityManager; }

  private:
    BasicEntityManager<Team, Ball>* const entityManager;
};

using MessageDispatcher = BasicMessageDispatcher<SoccerTeam, BallSprite>;
