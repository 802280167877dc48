// The class "KEMSceneNode": what every node's base RegisterScriptClass binds.
#include "KEMScriptAPI.h"

#include "CKEMScript.h"
#include "CScriptVM.h"

#include <CKEMSceneNode.h>
#include <CPhysicObject.h>

#include <OgreQuaternion.h>
#include <OgreVector.h>
#include <Platform.h>

#include <lua.hpp>
#include <luabind/luabind.hpp>

#include <cstdio>
#include <string>

namespace {

// getName hands back a reference into the node; Lua gets its own copy.
std::string NodeName(const CKEMSceneNode& node) { return node.getName(); }

// A refused call names the node it was made on and the script that asked; a
// script asking every frame is told once. `moved` is the node the call would
// have moved.
void LogRefused(const CKEMSceneNode& node, const std::string& call, const CKEMSceneNode& moved)
{
    std::string line = "KEMSceneNode:" + call + " on node \"" + node.getName() + "\" => REFUSED: ";
    if (const CKEMSceneNode* fixed = moved.FixedNodeCarried()) {
        line += "it would move \"" + fixed->getName() + "\", which no script may move";
    } else {
        char reach[160];
        std::snprintf(reach, sizeof(reach), "the pose would leave the world's reach of %g m or has no direction",
                      static_cast<double>(CKEMSceneNode::kScriptReach));
        line += reach;
    }
    CScriptVM* vm = CScriptVM::GetCurrent();
    if (!vm) {
        PlatLog("%s", line.c_str());
        return;
    }
    vm->Report(call.substr(0, call.find('(')) + " " + moved.getName(), line + " (" + vm->Describe() + ")");
}

void LogRefusedPose(const CKEMSceneNode& node, const char* setter, const Ogre::Vector4& value)
{
    char call[256];
    std::snprintf(call, sizeof(call), "%s(%g, %g, %g, %g)", setter, value.x, value.y, value.z, value.w);
    LogRefused(node, call, node);
}

void AttachChild(CKEMSceneNode& node, CKEMSceneNode* child)
{
    if (!node.ScriptAttachChild(child))
        LogRefused(node, "attachChild(\"" + child->getName() + "\")", *child);
}

void DetachChild(CKEMSceneNode& node, CKEMSceneNode* child)
{
    if (!node.ScriptDetachChild(child))
        LogRefused(node, "detachChild(\"" + child->getName() + "\")", *child);
}

void SetPosition(CKEMSceneNode& node, const Ogre::Vector3& position, bool syncPhysics)
{
    if (!node.ScriptSetPosition(position, syncPhysics))
        LogRefusedPose(node, "setPosition", Ogre::Vector4(position.x, position.y, position.z, syncPhysics));
}

void Translate(CKEMSceneNode& node, const Ogre::Vector3& move, int space)
{
    if (!node.ScriptTranslate(move, space))
        LogRefusedPose(node, "translate", Ogre::Vector4(move.x, move.y, move.z, static_cast<float>(space)));
}

void Rotate(CKEMSceneNode& node, const Ogre::Quaternion& rotation, int space)
{
    if (!node.ScriptRotate(rotation, space))
        LogRefusedPose(node, "rotate", Ogre::Vector4(rotation.w, rotation.x, rotation.y, rotation.z));
}

}  // namespace

void RegisterScriptSceneNode(lua_State* L)
{
    using namespace luabind;
    module(L, "kem")[
        class_<CKEMSceneNode>("KEMSceneNode")
            .enum_("constants")[
                value("KEM_SCENEOBJECT_MESH", CKEMSceneNode::KEM_SCENEOBJECT_MESH),
                value("KEM_SCENEOBJECT_SCENE", CKEMSceneNode::KEM_SCENEOBJECT_SCENE),
                value("KEM_SCENE_LIGHT", CKEMSceneNode::KEM_SCENE_LIGHT),
                value("KEM_SCENE_CAMERA", CKEMSceneNode::KEM_SCENE_CAMERA),
                value("KEM_SCENE_PATH", CKEMSceneNode::KEM_SCENE_PATH),
                value("KEM_SCENE_TRIGGER", CKEMSceneNode::KEM_SCENE_TRIGGER)
            ]
            .def("getName", &NodeName)
            .def("setName", &CKEMSceneNode::setName)
            .def("getKEM_NodeType", &CKEMSceneNode::getKEM_NodeType)
            .def("attachChild", &AttachChild)
            .def("detachChild", &DetachChild)
            .def("getParent", &CKEMSceneNode::getParent)
            .def("setDebugMode", &CKEMSceneNode::setDebugMode)
            .def("getDebugMode", &CKEMSceneNode::getDebugMode)
            .def("setToVisible", &CKEMSceneNode::setToVisible)
            .def("translate", &Translate)
            .def("setPosition", &SetPosition)
            .def("rotate", &Rotate)
            .def("attachScript", &CKEMSceneNode::attachScript)
            .def("removeScript", &CKEMSceneNode::removeScript)
            .def("attachPhysicObject", &CKEMSceneNode::attachPhysicObject)
            .def("removePhysicObject", &CKEMSceneNode::removePhysicObject)
            .def("detachPhysicObject", &CKEMSceneNode::detachPhysicObject)
            .def("getPhysicObject", &CKEMSceneNode::getPhysicObject)
            .def("getKEMScript", &CKEMSceneNode::getKEMScript)
            .def("VMSetLife", &CKEMSceneNode::VMSetLife)
            .def("VMCallFirstManageCall", &CKEMSceneNode::VMCallFirstManageCall)
            .def("VMCallLife", &CKEMSceneNode::VMCallLife)
            .def("VMCallTerm", &CKEMSceneNode::VMCallTerm)
            .def("VMOnEvent", &CKEMSceneNode::VMOnEvent)
            .def("VMLogMessage", &CKEMSceneNode::VMLogMessage)
            .def("VMLogWarning", &CKEMSceneNode::VMLogWarning)
            .def("VMLogError", &CKEMSceneNode::VMLogError)
    ];
}
