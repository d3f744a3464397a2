// Box2D times the phases of every world step for its profile (b2World::GetProfile), reading the system
// clock about ten times a step, in every world (the match's and the computer player's copies); nothing in
// this program reads that profile, and the clock reads were a twelfth of an undrawn match. These
// definitions take the place of the library's own timer in this program (the library calls its timer
// through the dynamic linker, which finds the program's first), so the profile reads zero.
#include <box2d/b2_timer.h>

b2Timer::b2Timer() : m_start_sec(0), m_start_usec(0) {}

void b2Timer::Reset() {}

float b2Timer::GetMilliseconds() const {
    return 0.0f;
}
