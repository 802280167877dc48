// The physics' own steps as a recorder of the balls' paths reads them: told
// after every fixed step of a frame, it reads a body where the step left it,
// ahead of the node the frame will move there.
#pragma once

#include <OgreQuaternion.h>
#include <OgreVector.h>

#include <cstdint>

class CPhysicObject;

// Told after every fixed world step that CPhysicMgr::Step runs, with the
// step's moment on the game clock (ms), before the frame writes the poses
// to the nodes: so that a long frame hides none of its steps. Null: nobody
// is told.
using PhysicsStepListener = void (*)(uint32_t moment);
void SetPhysicsStepListener(PhysicsStepListener listener);

// The node's world pose that the frame's sync will give it from the body as
// it stands now. False without a body, or for a pose no node can take.
bool BodyNodePose(const CPhysicObject& object, Ogre::Vector3& position, Ogre::Quaternion& orientation);
