// The test channel's aim for the computer's boules: a test that needs a
// course of the match (a knock, a side behind) makes it, whatever course
// the match would take on a loaded machine. Inert unless TAVIRELO_TEST_AI_AIM
// is set.
#pragma once

#include <OgreVector.h>

class MeneRecord;

// TAVIRELO_TEST_AI_AIM on this machine's computer boules (never the target
// ball's throw):
// - "knock": once a boule lies in play, the boule comes down onto the first
//   one thrown in the mene;
// - "wide": the boule is aimed 60 degrees off the target ball's line, as far
//   away: it ends out of play, and the other side takes the mene;
// - "lob": the boule is pointed at the target ball as a high lob
//   ("Plombee"), at the pointing throw's steepest angle (`lob` set).
// True, with `aim` the point to throw at, when the throw is to be made so,
// without the thrower's errors; false otherwise. `release` is where the
// thrower lets the ball go.
bool TestAiAim(const MeneRecord* mene, const Ogre::Vector3& release, Ogre::Vector3& aim, bool* lob = nullptr);
