// The cost of the game over the engine: one whole match frame (frame
// services, scene manager with physics, scripted nodes, the computer's time
// slice, particles, GUI and render, then the match mode's update with its
// HUD) on the La Ciotat venue with every ball of a tête-à-tête mene thrown
// and at rest (target ball and six balls), beside a frame of the same engine
// services rendering the venue alone, and the venue holding thousands of
// sound nodes. Needs a display: run it under xvfb-run from anywhere.
//
// The match is the real one: started through the game's mode table with the
// test channel (fixed seed, both sides computer-played), played at a fast
// fixed step until the mene's last ball rests, then measured at a 1 ms step
// so that the result stays on screen while the frames are timed. It is
// played once per run and kept over the benchmark's repetitions.
//
// The venue frames are drawn alike: the same venue file through the match's
// camera (its place and projection as the match frames were measured), at the
// same 1 ms step, with the same scene: every entity the match showed beyond
// the venue's file (its players with the animations they played, its balls
// and markers) is copied in, and the venue's entities the match did not show
// are hidden ("entities_copied", "entities_hidden"; "entities_uncopied"
// counts those on a bone, which are not). Only the match's logic and its HUD
// are left out. Each run saves a picture of the match frame and of the venue
// frame beside this program (match_frame.png, venue_frame.png): look at them
// before trusting a ratio. BM_MatchFrameHudHidden is the match frame with
// every overlay and the GUI's root window hidden: the HUD's own drawing is
// what it saves.
//
// Both frames are drawn with the same graphics settings, the game's defaults
// (shadows on, textures high) unless BENCH_SHADOWS=off or BENCH_TEXTURES=low
// say otherwise: set once before the match, as the options screen sets them,
// and reported by every frame benchmark ("shadows", "textures_high"). The
// venue frame refuses to run under settings other than the match's.
//
// Every frame benchmark reports per frame: "thread_cpu_ms" the main thread's
// CPU, "process_cpu_ms" the whole process's CPU (the software rasterizer
// draws on threads of its own), "allocs" and "alloc_kB" the heap allocations
// of every thread (malloc, calloc, realloc; count and kB). The venue frame
// also reports the match frame over it, from the median of the match's
// repetitions in the same run: "match_x_wall", "match_x_thread_cpu",
// "match_x_process_cpu" (ratios), "match_extra_thread_cpu_ms" (the main
// thread's own match work), "match_extra_allocs" and "match_extra_alloc_kB";
// the same for the match frame with its HUD hidden ("hudless_*"). The sound
// nodes' "x_venue" is their wall time over the venue's.
//
// BENCH_ALLOC_SITES=n prints after each frame benchmark, on stderr, its n
// busiest allocation sites: calls and kB per frame, and the call chain
// (addr2line names the frames; a Release tree has no line numbers).
//
// The result view lasts about 970 measured frames: with repetitions, keep
// their frames within it (BENCH_FRAMES=50 --benchmark_repetitions=9 for the
// two match benchmarks).
//
// Instructions per frame come from callgrind, which then instruments the
// measured frames only. In the build folder's tests/bench, the one line
//   BENCH_FRAMES=100 xvfb-run -a -s "-screen 0 1280x1024x24" valgrind --tool=callgrind --instr-atstart=no --separate-threads=yes ./bench_match_frame --benchmark_filter='BM_Match|BM_VenueAloneFrame'
// leaves one dump per benchmark of the main thread there, callgrind.out.<pid>.1-01 (the match),
// .2-01 (the match with its HUD hidden) and .3-01 (the venue; each names its benchmark on its
// "desc: Trigger" line): its "summary:" is the instructions of the 100 frames. These counts do
// not depend on the machine's load, as the times do.
#include <CGameMode.h>
#include <CGUIMgr.h>
#include <CInputMgr.h>
#include <CKEMFrameWork.h>
#include <CKEMSceneCamera.h>
#include <CKEMSceneGraph.h>
#include <CMainApp.h>
#include <CNetMgr.h>
#include <COverlayHolder.h>
#include <CSceneMgr.h>
#include <GraphicSettings.h>
#include <HalMessages.h>
#include <HalTimer.h>
#include <MainWindow.h>
#include <PlatWindow.h>
#include <Platform.h>
#include <TestControl.h>
#include <CWrapOgreWorld.h>

#include <CEGUI/Window.h>
#include <OgreAnimationState.h>
#include <OgreEntity.h>
#include <OgreMesh.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreSubEntity.h>
#include <Overlay/OgreOverlay.h>
#include <Overlay/OgreOverlayManager.h>

#include <benchmark/benchmark.h>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define BENCH_CALLGRIND 1
#endif

#include <dlfcn.h>
#include <execinfo.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

// ---- heap allocations ----------------------------------------------------------------
// The program's own malloc family, counting and handing on to glibc's: every
// library's allocations (operator new included) pass through here.
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
void __libc_free(void* block);
}

namespace {
std::atomic<uint64_t> gAllocations{0};
std::atomic<uint64_t> gAllocatedBytes{0};

// ---- where the allocations come from ------------------------------------------------
// The hook keeps each call chain in a fixed table of its own, so that the
// record allocates nothing while the frames run.
constexpr int kSiteDepth = 30;
constexpr size_t kSiteSlots = 1 << 14;

struct AllocationSite {
    uint64_t key = 0;   // 0: a free slot
    int depth = 0;
    void* frames[kSiteDepth] = {};
    uint64_t count = 0;
    uint64_t bytes = 0;
};

AllocationSite gSites[kSiteSlots];
std::atomic<bool> gRecordSites{false};
std::atomic_flag gSitesLock = ATOMIC_FLAG_INIT;
uint64_t gLostSites = 0;   // allocations whose chain found no free slot
thread_local bool tInHook = false;

void RecordSite(size_t size)
{
    if (tInHook)
        return;
    tInHook = true;
    void* frames[kSiteDepth + 2];
    // The first two are this function and the malloc that called it.
    const int depth = std::max(backtrace(frames, kSiteDepth + 2) - 2, 0);
    uint64_t key = 1469598103934665603ull;
    for (int i = 0; i < depth; ++i)
        key = (key ^ uint64_t(uintptr_t(frames[i + 2]))) * 1099511628211ull;
    key |= 1;
    while (gSitesLock.test_and_set(std::memory_order_acquire)) {
    }
    size_t slot = key & (kSiteSlots - 1);
    size_t probes = 0;
    while (gSites[slot].key != 0 && gSites[slot].key != key && ++probes < kSiteSlots)
        slot = (slot + 1) & (kSiteSlots - 1);
    if (probes < kSiteSlots) {
        AllocationSite& site = gSites[slot];
        if (site.key == 0) {
            site.key = key;
            site.depth = depth;
            std::copy(frames + 2, frames + 2 + depth, site.frames);
        }
        ++site.count;
        site.bytes += size;
    } else {
        ++gLostSites;
    }
    gSitesLock.clear(std::memory_order_release);
    tInHook = false;
}

std::string ProgramFile()
{
    std::error_code error;
    return fs::read_symlink("/proc/self/exe", error).string();
}

void* ProgramBase()
{
    Dl_info info{};
    return dladdr(reinterpret_cast<void*>(&ProgramBase), &info) ? info.dli_fbase : nullptr;
}

// Each frame's function and place, read from its object file by addr2line
// (the frames' return addresses, one byte back into the call).
std::map<void*, std::string> Symbolise(const std::vector<void*>& addresses)
{
    std::map<std::string, std::vector<std::pair<void*, uintptr_t>>> byObject;
    std::map<void*, std::string> names;
    for (void* address : addresses) {
        Dl_info info{};
        if (dladdr(address, &info) && info.dli_fbase) {
            const uintptr_t offset = uintptr_t(address) - uintptr_t(info.dli_fbase) - 1;
            // The program itself comes without a name of its own.
            const bool program = !info.dli_fname || !*info.dli_fname || info.dli_fbase == ProgramBase();
            byObject[program ? ProgramFile() : info.dli_fname].push_back({address, offset});
        } else {
            names[address] = "?";
        }
    }
    for (const auto& [object, entries] : byObject) {
        std::ostringstream command;
        command << "addr2line -a -f -C -i -e '" << object << "'";
        for (const auto& entry : entries)
            command << " 0x" << std::hex << entry.second;
        FILE* pipe = popen(command.str().c_str(), "r");
        if (!pipe)
            continue;
        std::vector<std::string> lines;
        char buffer[4096];
        while (fgets(buffer, sizeof buffer, pipe)) {
            std::string line(buffer);
            while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
                line.pop_back();
            lines.push_back(line);
        }
        pclose(pipe);
        // Each address: its "0x..." line, then function and place pairs
        // (more than one pair where calls were inlined), innermost first.
        size_t entry = 0;
        std::string text;
        auto flush = [&] {
            if (entry > 0 && entry <= entries.size())
                names[entries[entry - 1].first] = text;
            text.clear();
        };
        for (size_t i = 0; i < lines.size(); ++i) {
            if (lines[i].rfind("0x", 0) == 0) {
                flush();
                ++entry;
                continue;
            }
            std::string place = i + 1 < lines.size() ? lines[i + 1] : "";
            ++i;
            if (const size_t slash = place.rfind('/'); slash != std::string::npos)
                place = place.substr(slash + 1);
            std::string function = lines[i - 1];
            if (function.size() > 110)
                function = function.substr(0, 107) + "...";
            if (!text.empty())
                text += "\n        inlined in ";
            text += function + (place.rfind("??", 0) == 0 ? " [" + fs::path(object).filename().string() + "]"
                                                          : " (" + place + ")");
        }
        flush();
    }
    return names;
}

int SitesWanted()
{
    const char* text = std::getenv("BENCH_ALLOC_SITES");
    return text ? std::atoi(text) : 0;
}

void ReportSites(const std::string& benchmark, double frames)
{
    const int wanted = SitesWanted();
    std::vector<const AllocationSite*> sites;
    for (const AllocationSite& site : gSites)
        if (site.key)
            sites.push_back(&site);
    std::sort(sites.begin(), sites.end(), [](const AllocationSite* a, const AllocationSite* b) {
        return a->count != b->count ? a->count > b->count : a->bytes > b->bytes;
    });
    if (sites.size() > size_t(wanted))
        sites.resize(size_t(wanted));
    std::vector<void*> addresses;
    for (const AllocationSite* site : sites)
        addresses.insert(addresses.end(), site->frames, site->frames + site->depth);
    const std::map<void*, std::string> names = Symbolise(addresses);
    std::ostringstream out;
    out << "\n== allocation sites of " << benchmark << " (per frame, the busiest " << sites.size() << ")";
    if (gLostSites)
        out << "; " << gLostSites << " allocations found no free slot";
    out << "\n";
    for (const AllocationSite* site : sites) {
        out << std::fixed << std::setprecision(2) << double(site->count) / frames << " allocs, "
            << double(site->bytes) / frames / 1024.0 << " kB\n";
        for (int i = 0; i < site->depth; ++i) {
            const auto name = names.find(site->frames[i]);
            out << "    " << (name != names.end() ? name->second : "?") << "\n";
        }
    }
    std::cerr << out.str() << std::flush;
}

void ClearSites()
{
    for (AllocationSite& site : gSites)
        site = AllocationSite();
    gLostSites = 0;
}

void CountAllocation(size_t size)
{
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    gAllocatedBytes.fetch_add(size, std::memory_order_relaxed);
    if (gRecordSites.load(std::memory_order_relaxed))
        RecordSite(size);
}
}  // namespace

extern "C" {
void* malloc(size_t size)
{
    CountAllocation(size);
    return __libc_malloc(size);
}
void* calloc(size_t count, size_t size)
{
    CountAllocation(count * size);
    return __libc_calloc(count, size);
}
void* realloc(void* block, size_t size)
{
    CountAllocation(size);
    return __libc_realloc(block, size);
}
void free(void* block) { __libc_free(block); }
}

// ---- start in the game's folder ----------------------------------------------------
// The tuning files and tables are read by static initialisers, from the
// working directory: enter the game's folder before them (priority 101 goes
// ahead of every initialiser without one in this program). The process is
// not started again, so a tool it runs under (callgrind) measures this one.
__attribute__((constructor(101))) static void StartInGameFolder()
{
    if (chdir(TAVIRELO_WORK_DIR) != 0) {
        std::cerr << "cannot enter " << TAVIRELO_WORK_DIR << "\n";
        std::_Exit(1);
    }
}

namespace {

// The match plays location 3: the venue alone must be the same ground for the
// ratio to mean anything.
const char kVenue[] = "../../mediaDemo/Saved_Scenes/la_ciotat.xml";
// Frames a benchmark measures (BENCH_FRAMES sets others). The match shows
// its result for 2 s of game time, about 970 frames of 1 ms once measuring
// starts: five repetitions of 150 fit.
int MeasuredFrameCount()
{
    const char* text = std::getenv("BENCH_FRAMES");
    const int frames = text ? std::atoi(text) : 0;
    return frames > 0 ? frames : 150;
}
const int kFrames = MeasuredFrameCount();
const int kWarmUpFrames = 30;
// Game time per measured frame, in every frame benchmark.
const float kMeasuredStepMs = 1.0f;

fs::path gControl;

// ---- the graphics settings both frames are drawn with --------------------------------

struct GraphicsInEffect {
    int shadows = 1;
    int textures = 1;
    bool operator==(const GraphicsInEffect& other) const
    {
        return shadows == other.shadows && textures == other.textures;
    }
};

GraphicsInEffect CurrentGraphics() { return {ShadowsSetting, TextureQualitySetting}; }

// The settings file of the staged game is a player's: the benchmark sets its own.
void ApplyBenchGraphics()
{
    const char* shadows = std::getenv("BENCH_SHADOWS");
    const char* textures = std::getenv("BENCH_TEXTURES");
    ShadowsSetting = FindStringNoCase(shadows, 1, g_ShadowTexts);
    TextureQualitySetting = FindStringNoCase(textures, 1, g_TextureQualityTexts);
    ApplyShadowSetting();
    AddTextureResourceLocation();
}

void ReportGraphics(benchmark::State& state)
{
    state.counters["shadows"] = ShadowsSetting;
    state.counters["textures_high"] = TextureQualitySetting;
}

// ---- what a frame costs ----------------------------------------------------------------

double ThreadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + 1e-9 * double(now.tv_nsec);
}

double ProcessCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           1e-6 * double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
}

struct FrameCost {
    double wall = 0.0;      // s
    double thread = 0.0;    // s of the main thread's CPU
    double process = 0.0;   // s of the whole process's CPU
    double allocations = 0.0;
    double bytes = 0.0;
};

// The measured frames alone, apart from any set-up. Under callgrind started
// with --instr-atstart=no, only these frames are instrumented, each
// benchmark's in a dump of its own named after it (the rest of the run,
// playing the match included, goes at the uninstrumented speed).
__attribute__((noinline)) void MeasuredFrames(benchmark::State& state, const std::string& name, void (*beforeFrame)())
{
#ifdef BENCH_CALLGRIND
    CALLGRIND_START_INSTRUMENTATION;
    CALLGRIND_ZERO_STATS;
#endif
    for (auto _ : state) {
        if (beforeFrame)
            beforeFrame();
        g_pMainApp->StepFrame();
    }
#ifdef BENCH_CALLGRIND
    CALLGRIND_DUMP_STATS_AT(name.c_str());
    CALLGRIND_STOP_INSTRUMENTATION;
#else
    (void)name;
#endif
}

FrameCost MeasureFrames(benchmark::State& state, const std::string& name, void (*beforeFrame)() = nullptr)
{
    FrameCost cost;
    const uint64_t allocations = gAllocations.load();
    const uint64_t bytes = gAllocatedBytes.load();
    const double thread = ThreadCpuSeconds();
    const double process = ProcessCpuSeconds();
    const bool sites = SitesWanted() > 0;
    if (sites) {
        ClearSites();
        gRecordSites = true;
    }
    const auto start = std::chrono::steady_clock::now();
    MeasuredFrames(state, name, beforeFrame);
    gRecordSites = false;
    const double frames = double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    cost.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / frames;
    cost.process = (ProcessCpuSeconds() - process) / frames;
    cost.thread = (ThreadCpuSeconds() - thread) / frames;
    cost.allocations = double(gAllocations.load() - allocations) / frames;
    cost.bytes = double(gAllocatedBytes.load() - bytes) / frames;
    state.counters["thread_cpu_ms"] = 1e3 * cost.thread;
    state.counters["process_cpu_ms"] = 1e3 * cost.process;
    state.counters["allocs"] = cost.allocations;
    state.counters["alloc_kB"] = cost.bytes / 1024.0;
    if (sites)
        ReportSites(name, frames);
    return cost;
}

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : 0.5 * (values[middle - 1] + values[middle]);
}

// ---- the test channel ------------------------------------------------------------------

int CountLines(const std::string& line)
{
    std::ifstream in(gControl / "report.txt");
    std::string text;
    int count = 0;
    while (std::getline(in, text))
        if (text == line)
            ++count;
    return count;
}

// Whether a line starting so was reported after the first `skip` lines.
bool Reported(const std::string& prefix, int skip = 0)
{
    std::ifstream in(gControl / "report.txt");
    std::string text;
    for (int line = 0; std::getline(in, text); ++line)
        if (line >= skip && text.compare(0, prefix.size(), prefix) == 0)
            return true;
    return false;
}

int ReportLineCount()
{
    std::ifstream in(gControl / "report.txt");
    std::string text;
    int count = 0;
    while (std::getline(in, text))
        ++count;
    return count;
}

// The next frame's picture, beside this program.
void AskScreenshot(const char* name)
{
    std::ofstream(gControl / "commands.txt", std::ios::app) << "screenshot " << (fs::path(BENCH_OUTPUT_DIR) / name).string()
                                                           << "\n";
}

// ---- the match, played once a run ----------------------------------------------------

// Where the match's camera stood and what it saw while its frames were measured.
struct View {
    bool known = false;
    Ogre::Vector3 position = Ogre::Vector3::ZERO;
    Ogre::Quaternion orientation = Ogre::Quaternion::IDENTITY;
    int projection = 1;
    float nearClip = 0.0f, farClip = 0.0f, fov = 0.0f, aspect = 0.0f;
};

// ---- what the match drew, drawn again in the venue frame -------------------------------
// The match draws more than its venue's file: its players (skinned, animated,
// casting stencil shadows), its balls and markers. The venue frame draws a
// copy of each entity the match showed (same mesh, place, materials, shadow,
// the animations it played, moved on by the same step) and hides the venue's
// entities that the match did not show, so that both frames draw the same
// scene and the ratio holds only the match's own work: its logic and its HUD.
struct DrawnEntity {
    struct Animation {
        std::string name;
        float time = 0.0f, weight = 1.0f;
        bool loop = true;
    };
    Ogre::Entity* entity = nullptr;   // in the scene it was read from
    std::string mesh;
    Ogre::Vector3 position, scale;
    Ogre::Quaternion orientation;
    std::vector<std::string> materials;   // one per sub-entity
    std::vector<bool> subVisible;
    bool castShadows = true;
    uint8_t queue = 0;
    std::vector<Animation> animations;
};

std::vector<DrawnEntity> gMatchDrawn;
// The copies in the venue frame's scene, and the venue's own entities hidden.
std::vector<std::pair<Ogre::Entity*, Ogre::SceneNode*>> gCopies;
std::vector<Ogre::Entity*> gHiddenVenueEntities;
// Entities on a bone (a ball in a hand) are not copied: counted, they say
// how far the venue frame falls short of the match's.
int gUncopiedEntities = 0;

std::vector<DrawnEntity> DrawnEntities()
{
    std::vector<DrawnEntity> drawn;
    Ogre::SceneManager* scene = CWrapOgreWorld::GetSceneManager();
    if (!scene)
        return drawn;
    for (const auto& named : scene->getMovableObjects("Entity")) {
        auto* entity = static_cast<Ogre::Entity*>(named.second);
        Ogre::SceneNode* node = entity->getParentSceneNode();
        if (!node || !entity->isInScene() || !entity->isVisible() || !entity->getMesh())
            continue;
        DrawnEntity copy;
        copy.entity = entity;
        copy.mesh = entity->getMesh()->getName();
        if (entity->isParentTagPoint()) {
            copy.mesh.clear();   // marks it: not copied
            drawn.push_back(copy);
            continue;
        }
        copy.position = node->_getDerivedPosition();
        copy.orientation = node->_getDerivedOrientation();
        copy.scale = node->_getDerivedScale();
        for (size_t i = 0; i < entity->getNumSubEntities(); ++i) {
            const Ogre::SubEntity* sub = entity->getSubEntity(i);
            copy.materials.push_back(sub->getMaterialName());
            copy.subVisible.push_back(sub->isVisible());
        }
        copy.castShadows = entity->getCastShadows();
        copy.queue = entity->getRenderQueueGroup();
        if (const Ogre::AnimationStateSet* states = entity->getAllAnimationStates())
            for (const Ogre::AnimationState* animation : states->getEnabledAnimationStates())
                copy.animations.push_back(
                    {animation->getAnimationName(), animation->getTimePosition(), animation->getWeight(), animation->getLoop()});
        drawn.push_back(copy);
    }
    return drawn;
}

void RemoveCopies()
{
    Ogre::SceneManager* scene = CWrapOgreWorld::GetSceneManager();
    for (auto& [entity, node] : gCopies) {
        node->detachAllObjects();
        scene->destroyEntity(entity);
        scene->destroySceneNode(node);
    }
    gCopies.clear();
    for (Ogre::Entity* entity : gHiddenVenueEntities)
        entity->setVisible(true);
    gHiddenVenueEntities.clear();
}

// Into the venue frame's scene: what the match drew and the venue lacks.
void CopyMatchDrawn()
{
    Ogre::SceneManager* scene = CWrapOgreWorld::GetSceneManager();
    if (!scene || gMatchDrawn.empty())
        return;
    std::vector<DrawnEntity> venue = DrawnEntities();
    std::vector<bool> kept(venue.size(), false);
    gUncopiedEntities = 0;
    for (const DrawnEntity& drawn : gMatchDrawn) {
        if (drawn.mesh.empty()) {
            ++gUncopiedEntities;
            continue;
        }
        bool inVenue = false;
        for (size_t i = 0; i < venue.size() && !inVenue; ++i)
            if (!kept[i] && venue[i].mesh == drawn.mesh && venue[i].position.squaredDistance(drawn.position) < 1e-6f)
                kept[i] = inVenue = true;
        if (inVenue)
            continue;
        Ogre::Entity* entity = scene->createEntity(drawn.mesh);
        Ogre::SceneNode* node = scene->getRootSceneNode()->createChildSceneNode(drawn.position, drawn.orientation);
        node->setScale(drawn.scale);
        node->attachObject(entity);
        for (size_t i = 0; i < drawn.materials.size() && i < entity->getNumSubEntities(); ++i) {
            entity->getSubEntity(i)->setMaterialName(drawn.materials[i]);
            entity->getSubEntity(i)->setVisible(drawn.subVisible[i]);
        }
        entity->setCastShadows(drawn.castShadows);
        entity->setRenderQueueGroup(drawn.queue);
        for (const DrawnEntity::Animation& played : drawn.animations) {
            if (!entity->hasAnimationState(played.name))
                continue;
            Ogre::AnimationState* animation = entity->getAnimationState(played.name);
            animation->setEnabled(true);
            animation->setLoop(played.loop);
            animation->setWeight(played.weight);
            animation->setTimePosition(played.time);
        }
        gCopies.push_back({entity, node});
    }
    for (size_t i = 0; i < venue.size(); ++i)
        if (!kept[i] && venue[i].entity) {
            venue[i].entity->setVisible(false);
            gHiddenVenueEntities.push_back(venue[i].entity);
        }
}

// The copies' animations go on as the match's nodes move theirs: by the step.
void AnimateCopies()
{
    for (auto& copy : gCopies)
        if (Ogre::AnimationStateSet* states = copy.first->getAllAnimationStates())
            for (Ogre::AnimationState* animation : states->getEnabledAnimationStates())
                animation->addTime(kMeasuredStepMs / 1000.0f);
}

struct Match {
    std::unique_ptr<CGameMode> mode;
    std::string error;   // empty: ready to measure
};

std::unique_ptr<Match> gMatch;
GraphicsInEffect gMatchGraphics;
View gView;
std::vector<FrameCost> gMatchCosts;
std::vector<double> gVenueSeconds;

void RecordView()
{
    CKEMSceneCamera* camera = CKEMSceneGraph::GetCurrentCamera();
    if (!camera)
        return;
    gView.known = true;
    camera->GetPosition(gView.position, 2);
    camera->GetOrientation(gView.orientation, 2);
    gView.projection = camera->GetProjectionType();
    gView.nearClip = camera->GetNearClip();
    gView.farClip = camera->GetFarClip();
    gView.fov = camera->GetFov();
    gView.aspect = camera->GetAspectRatio();
}

bool ApplyView()
{
    CKEMSceneCamera* camera = CKEMSceneGraph::GetCurrentCamera();
    if (!camera || !gView.known)
        return false;
    // The default camera hangs from the root: its own pose is its world pose.
    camera->setPosition(gView.position, false);
    camera->SetOrientation(gView.orientation, false);
    camera->SetProjectionType(gView.projection);
    if (gView.nearClip > 0.0f)
        camera->SetNearClip(gView.nearClip);
    if (gView.farClip > 0.0f)
        camera->SetFarClip(gView.farClip);
    if (gView.fov > 0.0f)
        camera->SetFov(gView.fov);
    if (gView.aspect > 0.0f)
        camera->SetAspectRatio(gView.aspect);
    return true;
}

void StartMatch()
{
    gMatch = std::make_unique<Match>();
    gMatch->mode.reset(CreateGameModeById(GAME_MODE_QUICK_MATCH, -1));
    if (!gMatch->mode) {
        gMatch->error = "no match mode in this build";
        return;
    }
    // The mode is the application's current one, as in the game-mode loop.
    g_pMainApp->SetCurrentGameMode(gMatch->mode.get());
    gMatch->mode->Init();
    // The target ball and the six balls of a tête-à-tête: the 7th throw
    // result of the first mene.
    const int kThrows = 7;
    bool ready = false;
    for (int frame = 0; frame < 200000 && !gMatch->mode->IsFinished(); ++frame) {
        g_pMainApp->StepFrame();
        if (Reported("mene "))
            break;   // the mene ended early (target out): no full set of balls
        if (CountLines("state CQMGMLaunchResultState") >= kThrows) {
            ready = true;
            break;
        }
    }
    if (!ready) {
        gMatch->error = "the first mene never had all its balls thrown";
        return;
    }
    // Let the last ball rest, then hold the result on screen while timing.
    for (int i = 0; i < 10; ++i)
        g_pMainApp->StepFrame();
    gTimer.SetFixedStep(kMeasuredStepMs);
    for (int i = 0; i < kWarmUpFrames; ++i)
        g_pMainApp->StepFrame();
    RecordView();
    gMatchDrawn = DrawnEntities();
    AskScreenshot("match_frame.png");
    g_pMainApp->StepFrame();
}

// What the match showed goes with it: its HUD overlays, its windows.
void EndMatch()
{
    if (!gMatch)
        return;
    if (gMatch->mode) {
        gMatch->mode->Exit();
        g_pMainApp->SetCurrentGameMode(nullptr);
    }
    gMatch.reset();
    HideAllOverlays();
}

// The venue file alone, seen as the match saw it.
bool LoadVenue(benchmark::State& state, const char* file)
{
    if (!gView.known) {
        // Run on its own: the match's camera is still needed.
        StartMatch();
        EndMatch();
    }
    if (!gView.known) {
        state.SkipWithError("the match never showed its camera");
        return false;
    }
    if (!CKEMFrameWork::LoadScene(file)) {
        state.SkipWithError("the venue does not load");
        return false;
    }
    if (!ApplyView()) {
        state.SkipWithError("the venue has no camera");
        CKEMFrameWork::LoadScene(nullptr);
        return false;
    }
    CopyMatchDrawn();
    state.counters["entities_copied"] = double(gCopies.size());
    state.counters["entities_hidden"] = double(gHiddenVenueEntities.size());
    state.counters["entities_uncopied"] = gUncopiedEntities;
    gTimer.SetFixedStep(kMeasuredStepMs);
    for (int i = 0; i < kWarmUpFrames; ++i) {
        AnimateCopies();
        g_pMainApp->StepFrame();
    }
    return true;
}

void UnloadVenue()
{
    RemoveCopies();
    CKEMFrameWork::LoadScene(nullptr);
}

bool MatchReady(benchmark::State& state)
{
    if (!gMatch)
        StartMatch();
    if (!gMatch->error.empty()) {
        state.SkipWithError(gMatch->error.c_str());
        return false;
    }
    return true;
}

// Frames past the result view measure another frame.
bool ResultViewHeld(benchmark::State& state, int reportLinesBefore)
{
    if (!Reported("state ", reportLinesBefore))
        return true;
    gMatch->error = "the result view ended during the measured frames: ask for fewer (BENCH_FRAMES)";
    state.SkipWithError(gMatch->error.c_str());
    return false;
}

void BM_MatchFrame(benchmark::State& state)
{
    if (!MatchReady(state))
        return;
    gMatchGraphics = CurrentGraphics();
    ReportGraphics(state);
    const int before = ReportLineCount();
    const FrameCost cost = MeasureFrames(state, "BM_MatchFrame");
    if (ResultViewHeld(state, before))
        gMatchCosts.push_back(cost);
}

// The same match frame with its HUD hidden (every overlay and the GUI's root
// window): what it saves is the HUD's own drawing.
std::vector<FrameCost> gHudHiddenCosts;

void BM_MatchFrameHudHidden(benchmark::State& state)
{
    if (!MatchReady(state))
        return;
    ReportGraphics(state);
    std::vector<Ogre::Overlay*> shown;
    for (auto overlays = Ogre::OverlayManager::getSingleton().getOverlayIterator(); overlays.hasMoreElements();) {
        Ogre::Overlay* overlay = overlays.getNext();
        if (overlay->isVisible()) {
            shown.push_back(overlay);
            overlay->hide();
        }
    }
    CEGUI::Window* root = gGUIMgr.GetWindow("Root");
    const bool rootShown = root && root->isVisible();
    if (rootShown)
        root->setVisible(false);
    const int before = ReportLineCount();
    const FrameCost cost = MeasureFrames(state, "BM_MatchFrameHudHidden");
    for (Ogre::Overlay* overlay : shown)
        overlay->show();
    if (rootShown)
        root->setVisible(true);
    if (ResultViewHeld(state, before))
        gHudHiddenCosts.push_back(cost);
}

// The match frame over this one, from the median of the match's
// repetitions in the same run.
void ReportMatchOver(benchmark::State& state, const std::vector<FrameCost>& match, const FrameCost& venue,
                     const std::string& prefix)
{
    if (match.empty())
        return;
    std::vector<double> wall, thread, process, allocations, bytes;
    for (const FrameCost& frame : match) {
        wall.push_back(frame.wall);
        thread.push_back(frame.thread);
        process.push_back(frame.process);
        allocations.push_back(frame.allocations);
        bytes.push_back(frame.bytes);
    }
    state.counters[prefix + "_x_wall"] = Median(wall) / venue.wall;
    state.counters[prefix + "_x_thread_cpu"] = Median(thread) / venue.thread;
    state.counters[prefix + "_x_process_cpu"] = Median(process) / venue.process;
    state.counters[prefix + "_extra_thread_cpu_ms"] = 1e3 * (Median(thread) - venue.thread);
    state.counters[prefix + "_extra_allocs"] = Median(allocations) - venue.allocations;
    state.counters[prefix + "_extra_alloc_kB"] = (Median(bytes) - venue.bytes) / 1024.0;
}

void BM_VenueAloneFrame(benchmark::State& state)
{
    EndMatch();
    if (!gMatchCosts.empty() && !(CurrentGraphics() == gMatchGraphics)) {
        state.SkipWithError("the graphics settings changed since the match was measured");
        return;
    }
    ReportGraphics(state);
    if (!LoadVenue(state, kVenue))
        return;
    AskScreenshot("venue_frame.png");
    AnimateCopies();
    g_pMainApp->StepFrame();
    const FrameCost cost = MeasureFrames(state, "BM_VenueAloneFrame", AnimateCopies);
    gVenueSeconds.push_back(cost.wall);
    ReportMatchOver(state, gMatchCosts, cost, "match");
    ReportMatchOver(state, gHudHiddenCosts, cost, "hudless");
    UnloadVenue();
}

BENCHMARK(BM_MatchFrame)->Iterations(kFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MatchFrameHudHidden)->Iterations(kFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VenueAloneFrame)->Iterations(kFrames)->Unit(benchmark::kMillisecond);

// The venue alone with `count` sound nodes (class 10, no overlap handler)
// under its ground, as a hostile venue file may hold them: "x_venue" is the
// ratio to the venue's own frame, which the nodes must leave near 1.
void BM_VenueWithSoundNodes(benchmark::State& state)
{
    EndMatch();
    std::stringstream text;
    text << std::ifstream(kVenue).rdbuf();
    std::string venue = text.str();
    const size_t end = venue.rfind("</ROOT>");
    if (end == std::string::npos) {
        state.SkipWithError("the venue cannot be read");
        return;
    }
    std::string nodes;
    for (int64_t i = 0; i < state.range(0); ++i)
        nodes += "<KEM_SCENE_NODE_VARLIST><CKEMSCENENODE_CLASSTYPE value=\"10\" /><CKEMSCENENODE_NAME value=\"flood" +
                 std::to_string(i) +
                 "\"/><CKEMSCENENODE_PARENTNAME value=\"terrain\"/>"
                 "<CKEMSCENENODE_POSITION_IC x=\"0\" y=\"0\" z=\"0\" /></KEM_SCENE_NODE_VARLIST>\n";
    venue.insert(end, nodes);
    const fs::path file = gControl / "flood.xml";
    std::ofstream(file) << venue;
    if (!LoadVenue(state, file.c_str()))
        return;
    const FrameCost cost =
        MeasureFrames(state, "BM_VenueWithSoundNodes/" + std::to_string(state.range(0)), AnimateCopies);
    if (!gVenueSeconds.empty())
        state.counters["x_venue"] = cost.wall / Median(gVenueSeconds);
    UnloadVenue();
}

BENCHMARK(BM_VenueWithSoundNodes)->Arg(0)->Arg(1000)->Arg(5000)->Iterations(kFrames)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // The unwinder's first call loads what it needs (allocating): not in
    // the hook.
    void* frame[1];
    backtrace(frame, 1);
    gControl = fs::temp_directory_path() / ("bench_match_frame_" + std::to_string(getpid()));
    fs::create_directories(gControl);
    const fs::path match = gControl / "match.txt";
    std::ofstream(match) << "GAMEPARAMS.QuickMatch=1\nNbPlayers=0\nGameType=1\nTeamA=8\nTeamB=9\nlocation=3\n"
                            "IsRegional=0\n";
    setenv("TAVIRELO_TEST_CONTROL", gControl.c_str(), 1);
    setenv("TAVIRELO_TEST_SEED", "20261210", 1);
    setenv("TAVIRELO_TEST_TOSS", "0", 1);
    setenv("TAVIRELO_TEST_FIXED_STEP_MS", "100", 1);
    setenv("TAVIRELO_TEST_MATCH", match.c_str(), 1);
    setenv("TAVIRELO_NO_MESSAGEBOX", "1", 1);

    PlatInit();
    KEMWindowHandle window = CreateMainWindow();
    if (!window) {
        std::cerr << "no main window: run under a display (xvfb-run)\n";
        return 1;
    }
    CMainApp& app = *g_pMainApp;
    app.SetWindowHandle(window);
    PlatSetEventDispatcher(&MainWndProc);
    int status = 0;
    try {
        app.Init();
        PlatShowMainWindow();
        int width = 0, height = 0;
        PlatGetClientSize(MainWindowId(window), width, height);
        app.SetClientSize(width, height);
        TestStartUp(GAME_MODE_QUICK_MATCH);
        ApplyBenchGraphics();
        benchmark::RunSpecifiedBenchmarks();
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        status = 1;
    }
    EndMatch();
    HideAllOverlays();
    app.Shutdown();
    PlatSetEventDispatcher(nullptr);
    app.SetWindowHandle(nullptr);
    DestroyMainWindow();
    benchmark::Shutdown();
    fs::remove_all(gControl);
    return status;
}
