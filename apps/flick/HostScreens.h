#pragma once
// The desktop host's own screens: what the host shows when the game hands over to it (back key, pause
// statistics, end of match, training description and result, achievements). This first version keeps
// them minimal: in a window the back key leaves the program and the other screens are one line each on
// standard output; headless runs show nothing (the trace records the calls). Richer screens replace
// these methods.
#include <array>

class HostScreens {
  public:
    explicit HostScreens(bool headless) : headless_(headless) {}
    virtual ~HostScreens() = default;

    virtual void backKey();
    virtual void statistics(const std::array<int, 12>& values, bool running);
    virtual void description(int trainingId);
    virtual void result(int value, bool result);
    virtual void achievement(int trainingId, int medal, int theme);

  protected:
    bool headless_;
};
