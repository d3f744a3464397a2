#pragma once
// The layer's register of the two teams, keyed by their wire number (1 for the first player, 2 for the
// second), plus the match ball. Nothing here is owned. Looking up an unregistered team raises
// EntityNotFoundError, the only exception the game raises.
//
// Written against its team and ball types so that it carries no dependency on the pieces; the game uses
// the EntityManager alias. Include this header instead of forward-declaring EntityManager.
#include <map>
#include <stdexcept>
#include <string>

class SoccerTeam;
class BallSprite;

/// An unregistered team was asked for.
class EntityNotFoundError : public std::out_of_range {
  public:
    explicit EntityNotFoundError(int id)
        : std::out_of_range("no entity registered with id " + std::to_string(id)), id(id) {}
    const int id;
};

/// Team needs a member `player` and a static `playerToInt(player)` giving its key.
template <typename Team, typename Ball>
class BasicEntityManager {
  public:
    BasicEntityManager() = default;
    virtual ~BasicEntityManager() = default;

    BasicEntityManager(const BasicEntityManager&) = delete;
    BasicEntityManager& operator=(const BasicEntityManager&) = delete;

    /// Registers team under its key; when the key is already taken the first team stays.
    void registerEntity(Team* team) {
        if (!team) return;
        entityMap.emplace(Team::playerToInt(team->player), team);
    }

    /// The team registered under id; throws EntityNotFoundError when there is none.
    Team* getEntityById(int id) const {
        const auto found = entityMap.find(id);
        if (found == entityMap.end()) throw EntityNotFoundError(id);
        return found->second;
    }

    /// Unregisters the team's key; throws EntityNotFoundError when the key (or a null team) is unknown.
    void removeEntity(Team* team) {
        if (!team) throw EntityNotFoundError(0);
        const int key = Team::playerToInt(team->player);
        if (entityMap.erase(key) == 0) throw EntityNotFoundError(key);
    }

    /// Registered teams in ascending key order: the first player's team always comes first.
    const std::map<int, Team*>& getEntities() const { return entityMap; }

    /// The match ball, borrowed; null until the match layer adds it.
    Ball* ball = nullptr;

  private:
    std::map<int, Team*> entityMap;
};

using EntityManager = BasicEntityManager<SoccerTeam, BallSprite>;
