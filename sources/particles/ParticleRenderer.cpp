/*
 * Draws particle batches through OGRE from one never-freed Renderer. ensureRenderer ties it to the
 * current world: a scene listener, a camera-hack node carrying a dummy object, two sprite
 * materials, a render queue listener and dynamic vertex and index buffers. The render queue
 * listener runs gParticleMgr.Render inside one queue group, and fillBuffers uploads the batches
 * queued with queueBatch and issues one draw per batch. Batches move between the queued list and a
 * spare list, so their arrays keep their capacity. shutdownRenderer touches only what still
 * exists, judged by flags that the scene listener and the dummy's detach notice set.
 */
#include "ParticleRenderer.h"

#include "CParticleMgr.h"

#include <CWrapOgreNode.h>
#include <CWrapOgreWorld.h>
#include <KEMException.h>
#include <Platform.h>

#include <Ogre.h>

#include <cstring>

namespace PRI {

namespace {

// Draws the shared render operation, as it stands for the current batch,
// with the identity world transform.
class SpriteRenderable : public Ogre::Renderable {
public:
    const Ogre::MaterialPtr& getMaterial() const override { return mMaterial; }
    // Copies the whole operation, so each draw uses the vertex and index start and count that
    // fillBuffers set just before injecting it.
    void getRenderOperation(Ogre::RenderOperation& op) override { op = *mOperation; }
    void getWorldTransforms(Ogre::Matrix4* xform) const override { *xform = Ogre::Matrix4::IDENTITY; }
    Ogre::Real getSquaredViewDepth(const Ogre::Camera*) const override { return 0.0f; }
    const Ogre::LightList& getLights() const override { return mNoLights; }

    Ogre::MaterialPtr mMaterial;
    // Null until fillBuffers points it at the shared operation; getRenderOperation dereferences
    // it, so no draw may be injected before that.
    Ogre::RenderOperation* mOperation = nullptr;

private:
    // Stays empty; setRenderState turns lighting off on both passes.
    Ogre::LightList mNoLights;
};

// Tells the renderer when its scene manager is destroyed.
class SceneWatch : public Ogre::SceneManager::Listener {
public:
    // Raises sceneGone only for the scene manager the renderer uses.
    void sceneManagerDestroyed(Ogre::SceneManager* source) override;
};

struct Renderer {
    Ogre::RenderSystem* renderSystem = nullptr;
    Ogre::SceneManager* sceneManager = nullptr;
    CWrapOgreWorld* world = nullptr;
    CWrapOgreNode* node = nullptr;
    ParticleSystemDummyObject* dummy = nullptr;
    // Both listeners are registered by address in ensureRenderer and removed in shutdownRenderer;
    // the Renderer is allocated once and never moves.
    ParticleRenderQueueListener listener;
    SceneWatch sceneWatch;
    // Set when the scene manager or the camera-hack node went without us.
    bool sceneGone = false;
    // Set by the dummy's _notifyAttached when it is detached while still the current dummy.
    bool nodeGone = false;

    // One operation serves every batch; createBuffers points it at vertexData and indexData.
    Ogre::RenderOperation operation;
    Ogre::VertexData* vertexData = nullptr;
    Ogre::IndexData* indexData = nullptr;
    Ogre::HardwareVertexBufferSharedPtr vertexBuffer;
    Ogre::HardwareIndexBufferSharedPtr indexBuffer;

    // Sprite state: one material with a texture unit, one without.
    Ogre::MaterialPtr textured;
    Ogre::MaterialPtr untextured;
    SpriteRenderable renderable;

    // Render-state descriptors.
    Ogre::TextureAddressingMode addressing = Ogre::TAM_CLAMP;
    Ogre::LayerBlendOperationEx colourOperation = Ogre::LBX_MODULATE;
    Ogre::LayerBlendOperationEx alphaOperation = Ogre::LBX_MODULATE;

    // Queued for this frame; DiscardBatches hands each one to spare.
    std::vector<ParticleBatch*> batches;
    // Flushed batches kept for the next frame's draws, their arrays' room
    // with them: the sprites of every frame need no allocation.
    std::vector<ParticleBatch*> spare;
    RendererStats stats;
};

// Never destroyed: it holds OGRE handles that must not be released after
// OGRE has gone at program exit.
Renderer& R() {
    // Allocated on first use and never deleted.
    static Renderer* renderer = new Renderer;
    return *renderer;
}

// The dummy object takes this node's name.
const char* const kCameraHackNode = "PfxCameraHack";
const char* const kTexturedMaterial = "PfxSprite";
const char* const kUntexturedMaterial = "PfxSpriteUntextured";

Ogre::Pass* PassOf(const Ogre::MaterialPtr& material) {
    // Reads technique 0, pass 0; a null material gives null.
    return material ? material->getTechnique(0)->getPass(0) : nullptr;
}

Ogre::MaterialPtr CreateSpriteMaterial(const char* name, bool textured) {
    Ogre::MaterialManager& materials = Ogre::MaterialManager::getSingleton();
    // A material left under the same name is removed first, so a restart after shutdown can create
    // it again.
    if (materials.resourceExists(name, Ogre::ResourceGroupManager::INTERNAL_RESOURCE_GROUP_NAME))
        materials.remove(name, Ogre::ResourceGroupManager::INTERNAL_RESOURCE_GROUP_NAME);
    Ogre::MaterialPtr material =
        materials.create(name, Ogre::ResourceGroupManager::INTERNAL_RESOURCE_GROUP_NAME);
    // Only the textured material gets a texture unit; setRenderState checks for one before setting
    // it up.
    if (textured)
        material->getTechnique(0)->getPass(0)->createTextureUnitState();
    return material;
}

void RemoveMaterial(Ogre::MaterialPtr& material) {
    if (!material)
        return;
    // Without a MaterialManager only the handle is dropped.
    if (Ogre::MaterialManager* materials = Ogre::MaterialManager::getSingletonPtr())
        materials->remove(material);
    material.reset();
}

// The ARGB packing of the batches turned into the bytes r, g, b, a that the
// buffer's normalised ubyte4 colour element reads.
uint32_t ToBufferColour(uint32_t argb) {
    // Keeps alpha and green and swaps red with blue: 0x80FF2010 becomes 0x801020FF, stored
    // little-endian as the bytes FF 20 10 80, read as r, g, b, a.
    return (argb & 0xFF00FF00u) | ((argb >> 16) & 0xFFu) | ((argb & 0xFFu) << 16);
}

void SceneWatch::sceneManagerDestroyed(Ogre::SceneManager* source) {
    if (source == R().sceneManager)
        R().sceneGone = true;
}

uint8_t ColourByte(float value) {
    // NaN and anything below 0 give 0; anything above 1 gives 255.
    if (!(value > 0.0f))
        return 0;
    if (value > 1.0f)
        value = 1.0f;
    // 0.5 gives 127 (127.5 truncated); 1.0 gives 255.
    return static_cast<uint8_t>(static_cast<int>(value * 255.0f) & 0xFF);
}

}  // namespace

// ---- listener and dummy object ---------------------------------------------------------

namespace {

// Called from inside OGRE's frame: nothing may be thrown back into it.
void RenderParticles() {
    // On an OGRE exception the queued batches are dropped, so none are carried into the next
    // frame.
    try {
        gParticleMgr.Render();
    } catch (const Ogre::Exception& e) {
        PlatLog("particle rendering: %s", e.getDescription().c_str());
        DiscardBatches();
    }
}

}  // namespace

void ParticleRenderQueueListener::renderQueueStarted(Ogre::uint8 queueGroupId, const Ogre::String&, bool&) {
    // mDrawAfter 0 draws as the chosen queue group starts, 1 as it ends; any other value never
    // draws.
    if (queueGroupId == mQueueGroupId && mDrawAfter == 0)
        RenderParticles();
}

void ParticleRenderQueueListener::renderQueueEnded(Ogre::uint8 queueGroupId, const Ogre::String&, bool&) {
    if (queueGroupId == mQueueGroupId && mDrawAfter == 1)
        RenderParticles();
}

ParticleSystemDummyObject::ParticleSystemDummyObject(const Ogre::String& name)
    : Ogre::MovableObject(name), mBox(Ogre::Vector3(-1e16f, -1e16f, -1e16f), Ogre::Vector3(1e16f, 1e16f, 1e16f)) {}

const Ogre::String& ParticleSystemDummyObject::getMovableType() const {
    static const Ogre::String type = "PSDummy";
    return type;
}

void ParticleSystemDummyObject::_notifyCurrentCamera(Ogre::Camera* camera) {
    Ogre::MovableObject::_notifyCurrentCamera(camera);
    Ogre::Vector3 x, y, z;
    // ToAxes gives the camera's local x, y and z axes in world space; they are passed on as right,
    // up and direction.
    camera->getRealOrientation().ToAxes(x, y, z);
    const float right[3] = {x.x, x.y, x.z};
    const float up[3] = {y.x, y.y, y.z};
    const float direction[3] = {z.x, z.y, z.z};
    gParticleMgr.SetCameraAxes(right, up, direction);
}

void ParticleSystemDummyObject::_notifyAttached(Ogre::Node* parent, bool isTagPoint) {
    Ogre::MovableObject::_notifyAttached(parent, isTagPoint);
    // A null parent means detached; only the current dummy counts, so the shutdownRenderer path,
    // which clears R().dummy first, does not raise the flag.
    if (!parent && R().dummy == this)
        R().nodeGone = true;
}

const Ogre::AxisAlignedBox& ParticleSystemDummyObject::getBoundingBox() const { return mBox; }

Ogre::Real ParticleSystemDummyObject::getBoundingRadius() const { return 1e16f; }

// Adds no renderables; drawing goes through the render queue listener instead.
void ParticleSystemDummyObject::_updateRenderQueue(Ogre::RenderQueue*) {}

void ParticleSystemDummyObject::visitRenderables(Ogre::Renderable::Visitor*, bool) {}

// ---- renderer life ---------------------------------------------------------------------------

uint32_t PackColour(float alpha, float red, float green, float blue) {
    // alpha 1, red 0.5, green 0, blue 1 packs to 0xFF7F00FF.
    return static_cast<uint32_t>(ColourByte(alpha)) << 24 | static_cast<uint32_t>(ColourByte(red)) << 16 |
           static_cast<uint32_t>(ColourByte(green)) << 8 | static_cast<uint32_t>(ColourByte(blue));
}

// renderSystem is set only inside a successful ensureRenderer and cleared by shutdownRenderer.
bool IsReady() { return R().renderSystem != nullptr; }

const RendererStats& GetStats() { return R().stats; }

void ensureRenderer() {
    Renderer& r = R();
    CWrapOgreWorld* world = CWrapOgreWorld::GetCurrentWorld();
    Ogre::SceneManager* sceneManager = CWrapOgreWorld::GetSceneManager();
    if (r.renderSystem) {
        // Nothing changed since the last setup, so nothing is done.
        if (!r.sceneGone && !r.nodeGone && world == r.world && sceneManager == r.sceneManager)
            return;
        // The 3D engine was restarted under us: start again on the new one.
        shutdownRenderer();
    }
    Ogre::Root* root = Ogre::Root::getSingletonPtr();
    // Without a world, scene manager, root or render system the renderer stays not ready, and a
    // later call tries again.
    if (!world || !sceneManager || !root || !root->getRenderSystem())
        return;
    try {
        r.world = world;
        r.sceneManager = sceneManager;
        r.sceneGone = false;
        r.nodeGone = false;
        // Registered first, so sceneGone tracks this scene manager from here on.
        sceneManager->addListener(&r.sceneWatch);
        r.node = world->CreateNode(kCameraHackNode);
        r.dummy = new ParticleSystemDummyObject(r.node->getOgreNode()->getName());
        r.dummy->setCastShadows(false);
        r.node->getOgreNode()->attachObject(r.dummy);
        r.textured = CreateSpriteMaterial(kTexturedMaterial, true);
        r.untextured = CreateSpriteMaterial(kUntexturedMaterial, false);
        // Set once the node and materials exist; if a later step throws, shutdownRenderer clears
        // it again.
        r.renderSystem = root->getRenderSystem();
        sceneManager->addRenderQueueListener(&r.listener);
        r.stats = RendererStats();
        setRenderState();
        r.textured->load();
        r.untextured->load();
        // Room for 256 vertices and 384 indices; fillBuffers doubles them as needed.
        createBuffers(256, 384);
    } catch (const Ogre::Exception& e) {
        PlatLog("particle renderer: %s", e.getDescription().c_str());
        shutdownRenderer();
    } catch (const CKEMException& e) {
        PlatLog("particle renderer: %s", e.GetReason().c_str());
        shutdownRenderer();
    }
}

void shutdownRenderer() {
    Renderer& r = R();
    // Queued batches go to spare first, and the spare list is then freed, so no batch outlives the
    // renderer.
    DiscardBatches();
    freeSpareBatches();
    // The graphics world or its scene manager may have gone first (tests,
    // or a shutdown out of order): only what still exists is touched.
    const bool sceneAlive = r.sceneManager && !r.sceneGone;
    // The node counts as alive only while its scene manager does.
    const bool nodeAlive = r.node && !r.nodeGone && sceneAlive;
    if (sceneAlive) {
        r.sceneManager->removeRenderQueueListener(&r.listener);
        r.sceneManager->removeListener(&r.sceneWatch);
    }
    if (r.dummy) {
        ParticleSystemDummyObject* dummy = r.dummy;
        // Cleared before the detach, so _notifyAttached does not take this teardown for the node
        // going away.
        r.dummy = nullptr;
        if (nodeAlive)
            dummy->detachFromParent();
        delete dummy;
    }
    if (nodeAlive)
        delete r.node;
    r.node = nullptr;
    destroyBuffers();
    RemoveMaterial(r.textured);
    RemoveMaterial(r.untextured);
    // The renderable still holds one of the materials; dropping it lets the removal finish.
    r.renderable.mMaterial.reset();
    r.renderSystem = nullptr;
    r.sceneManager = nullptr;
    r.world = nullptr;
    r.sceneGone = false;
    r.nodeGone = false;
}

void resetRenderState() {
    Renderer& r = R();
    r.addressing = Ogre::TAM_CLAMP;
    r.colourOperation = Ogre::LBX_MODULATE;
    r.alphaOperation = Ogre::LBX_MODULATE;
}

void createBuffers(uint32_t vertices, uint32_t indices) {
    Renderer& r = R();
    // Any previous buffers and their VertexData and IndexData are freed first.
    destroyBuffers();
    Ogre::HardwareBufferManager& buffers = Ogre::HardwareBufferManager::getSingleton();
    r.vertexData = new Ogre::VertexData();
    Ogre::VertexDeclaration* declaration = r.vertexData->vertexDeclaration;
    // Layout per vertex: position at bytes 0 to 11, texture coordinates at 12 to 19, colour at 20
    // to 23.
    declaration->addElement(0, 0, Ogre::VET_FLOAT3, Ogre::VES_POSITION);
    declaration->addElement(0, 12, Ogre::VET_FLOAT2, Ogre::VES_TEXTURE_COORDINATES, 0);
    declaration->addElement(0, 20, Ogre::VET_UBYTE4_NORM, Ogre::VES_DIFFUSE);
    r.vertexBuffer = buffers.createVertexBuffer(sizeof(ParticleVertex), vertices,
                                                Ogre::HardwareBuffer::HBU_DYNAMIC_WRITE_ONLY_DISCARDABLE, false);
    r.vertexData->vertexBufferBinding->setBinding(0, r.vertexBuffer);
    r.indexData = new Ogre::IndexData();
    r.indexBuffer = buffers.createIndexBuffer(Ogre::HardwareIndexBuffer::IT_16BIT, indices,
                                              Ogre::HardwareBuffer::HBU_DYNAMIC_WRITE_ONLY_DISCARDABLE, false);
    r.indexData->indexBuffer = r.indexBuffer;
    r.operation.vertexData = r.vertexData;
    r.operation.indexData = r.indexData;
    r.operation.operationType = Ogre::RenderOperation::OT_TRIANGLE_LIST;
    r.operation.useIndexes = true;
    r.stats.vertexBufferSize = vertices;
    r.stats.indexBufferSize = indices;
    ++r.stats.bufferCreations;
}

void destroyBuffers() {
    Renderer& r = R();
    // The operation stops pointing at the data before that data is deleted.
    r.operation.vertexData = nullptr;
    r.operation.indexData = nullptr;
    delete r.vertexData;
    r.vertexData = nullptr;
    delete r.indexData;
    r.indexData = nullptr;
    r.vertexBuffer.reset();
    r.indexBuffer.reset();
    r.stats.vertexBufferSize = 0;
    r.stats.indexBufferSize = 0;
}

void queueBatch(ParticleBatch* batch) {
    // A null batch is ignored.
    if (batch)
        R().batches.push_back(batch);
}

const std::vector<ParticleBatch*>& GetQueuedBatches() { return R().batches; }

void DiscardBatches() {
    for (ParticleBatch* batch : R().batches)
        releaseBatch(batch);
    R().batches.clear();
}

ParticleBatch* acquireBatch() {
    std::vector<ParticleBatch*>& spare = R().spare;
    if (spare.empty())
        return new ParticleBatch;
    // Batches are reused last in, first out.
    ParticleBatch* batch = spare.back();
    spare.pop_back();
    return batch;
}

void releaseBatch(ParticleBatch* batch) {
    if (!batch)
        return;
    // clear keeps each vector's capacity, so the next frame refills it without allocating.
    batch->vertices.clear();
    batch->indices.clear();
    batch->vertexCount = batch->indexCount = 0;
    batch->vertexCapacity = batch->indexCapacity = 0;
    batch->texture.reset();   // a kept batch holds no texture
    batch->sourceBlend = 7;
    batch->destBlend = 9;
    R().spare.push_back(batch);
}

void freeSpareBatches() {
    for (ParticleBatch* batch : R().spare)
        delete batch;
    R().spare.clear();
    // Gives back the list's own memory as well.
    R().spare.shrink_to_fit();
}

// Sprite state: depth test on (less or equal) without depth writes, no
// culling, no fog, no lighting, Gouraud shading, all colour channels
// written, no alpha rejection; texture unit 0 linear filtered, point
// mipmaps, clamped, identity texture matrix, texture x diffuse. Scene
// blending is set per batch.
void setRenderState() {
    Renderer& r = R();
    // Both passes get the same state; a material not yet created is skipped.
    for (Ogre::Pass* pass : {PassOf(r.textured), PassOf(r.untextured)}) {
        if (!pass)
            continue;
        pass->setDepthCheckEnabled(true);
        pass->setDepthWriteEnabled(false);
        pass->setDepthFunction(Ogre::CMPF_LESS_EQUAL);
        pass->setCullingMode(Ogre::CULL_NONE);
        pass->setManualCullingMode(Ogre::MANUAL_CULL_NONE);
        // Overriding fog with FOG_NONE turns scene fog off for these passes.
        pass->setFog(true, Ogre::FOG_NONE, Ogre::ColourValue::White, 1.0f, 0.0f, 1.0f);
        pass->setColourWriteEnabled(true);
        pass->setLightingEnabled(false);
        pass->setShadingMode(Ogre::SO_GOURAUD);
        pass->setAlphaRejectFunction(Ogre::CMPF_ALWAYS_PASS);
        pass->setVertexColourTracking(Ogre::TVC_NONE);
        if (pass->getNumTextureUnitStates() > 0) {
            Ogre::TextureUnitState* unit = pass->getTextureUnitState(0);
            unit->setTextureCoordSet(0);
            unit->setTextureFiltering(Ogre::FO_LINEAR, Ogre::FO_LINEAR, Ogre::FO_POINT);
            unit->setTextureAddressingMode(r.addressing);
            unit->setTextureTransform(Ogre::Matrix4::IDENTITY);
            unit->setColourOperationEx(r.colourOperation, Ogre::LBS_TEXTURE, Ogre::LBS_DIFFUSE);
            unit->setAlphaOperation(r.alphaOperation, Ogre::LBS_TEXTURE, Ogre::LBS_DIFFUSE);
        }
    }
}

void fillBuffers() {
    Renderer& r = R();
    if (r.batches.empty())
        return;
    // When the renderer cannot draw, the batches are dropped instead of piling up.
    if (!r.renderSystem || !r.vertexBuffer || !r.indexBuffer || r.sceneGone) {
        DiscardBatches();
        return;
    }
    size_t totalVertices = 0, totalIndices = 0;
    for (const ParticleBatch* batch : r.batches) {
        totalVertices += static_cast<size_t>(batch->vertexCount);
        totalIndices += static_cast<size_t>(batch->indexCount);
    }
    if (totalVertices == 0)
        return;

    // Buffers only grow, by doubling, so steady frames allocate nothing.
    size_t vertexSize = r.vertexBuffer->getNumVertices();
    size_t indexSize = r.indexBuffer->getNumIndexes();
    const bool growVertices = totalVertices > vertexSize;
    const bool growIndices = totalIndices > indexSize;
    // A 256-vertex buffer asked for 600 vertices grows to 512, then 1024; growing either buffer
    // rebuilds both.
    while (vertexSize < totalVertices)
        vertexSize *= 2;
    while (indexSize < totalIndices)
        indexSize *= 2;
    if (growVertices || growIndices)
        createBuffers(static_cast<uint32_t>(vertexSize), static_cast<uint32_t>(indexSize));

    {
        // HBL_DISCARD replaces the whole contents; batches are written back to back in queue
        // order.
        ParticleVertex* vertices = static_cast<ParticleVertex*>(r.vertexBuffer->lock(Ogre::HardwareBuffer::HBL_DISCARD));
        uint16_t* indices = static_cast<uint16_t*>(r.indexBuffer->lock(Ogre::HardwareBuffer::HBL_DISCARD));
        for (const ParticleBatch* batch : r.batches) {
            for (int32_t i = 0; i < batch->vertexCount; ++i) {
                ParticleVertex vertex = batch->vertices[static_cast<size_t>(i)];
                vertex.colour = ToBufferColour(vertex.colour);
                *vertices++ = vertex;
            }
            if (batch->indexCount > 0) {
                // Indices are copied as they are; the draw loop sets vertexStart to the batch's
                // first vertex.
                std::memcpy(indices, batch->indices.data(), sizeof(uint16_t) * static_cast<size_t>(batch->indexCount));
                indices += batch->indexCount;
            }
        }
        r.indexBuffer->unlock();
        r.vertexBuffer->unlock();
        ++r.stats.bufferLocks;
    }

    // Run every frame, so descriptors restored by resetRenderState take effect.
    setRenderState();
    size_t vertexOffset = 0, indexOffset = 0;
    r.renderable.mOperation = &r.operation;
    for (const ParticleBatch* batch : r.batches) {
        if (batch->vertexCount <= 0)
            continue;
        r.vertexData->vertexStart = vertexOffset;
        r.vertexData->vertexCount = static_cast<size_t>(batch->vertexCount);
        // A batch with no indices is drawn as plain vertices.
        r.operation.useIndexes = batch->indexCount > 0;
        r.indexData->indexStart = indexOffset;
        r.indexData->indexCount = static_cast<size_t>(batch->indexCount);

        const bool textured = static_cast<bool>(batch->texture);
        r.renderable.mMaterial = textured ? r.textured : r.untextured;
        Ogre::Pass* pass = PassOf(r.renderable.mMaterial);
        if (textured)
            pass->getTextureUnitState(0)->setTexture(batch->texture);
        pass->setSceneBlending(static_cast<Ogre::SceneBlendFactor>(batch->sourceBlend),
                               static_cast<Ogre::SceneBlendFactor>(batch->destBlend));
        // Draws at once with this pass, using the operation as just set.
        r.sceneManager->_injectRenderWithPass(pass, &r.renderable, false);
        ++r.stats.drawCalls;

        vertexOffset += static_cast<size_t>(batch->vertexCount);
        indexOffset += static_cast<size_t>(batch->indexCount);
    }
    // No texture stays held by the material between frames.
    if (Ogre::Pass* pass = PassOf(r.textured))
        pass->getTextureUnitState(0)->setBlank();
    // Every drawn batch goes to spare for the next frame.
    DiscardBatches();
}

}  // namespace PRI
