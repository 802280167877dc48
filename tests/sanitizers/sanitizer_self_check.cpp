// Small faults of our own, each placed where a suppression or an exception of
// scripts/sanitize applies, and the libraries' own cases those entries exist
// for. `scripts/sanitize --self-check` runs each case under the script's
// options: every fault must be reported, every library case must stay quiet.
extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}
#include <CEGUI/String.h>
#include <CEGUI/XMLHandler.h>
#include <CEGUI/XMLParser.h>
#include <X11/Xlib.h>
#include <dlfcn.h>
#include <expat.h>
#include <luabind/luabind.hpp>
#include <unistd.h>

#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

// Kept volatile so that the optimiser cannot drop an allocation that leaks.
int *volatile gSink;

void StartElement(void *, const XML_Char *name, const XML_Char **) {
    if (!std::strcmp(name, "unknown"))
        throw std::runtime_error("no such element");  // as CEGUI's handlers do, losing our parser
    if (!std::strcmp(name, "child"))
        gSink = new int[4];  // a handler of ours that loses what it made
}

void EndElement(void *, const XML_Char *) {}

int ParseXml(const char *text) {
    XML_Parser parser = XML_ParserCreate(nullptr);
    XML_SetElementHandler(parser, StartElement, EndElement);
    try {
        XML_Parse(parser, text, static_cast<int>(std::strlen(text)), 1);
    } catch (const std::exception &) {
        return 0;  // the parser is lost, as CEGUI loses it
    }
    XML_ParserFree(parser);
    gSink = nullptr;
    return 0;
}

// CEGUI's own parser module, as the GUI loads a layout whose handler throws:
// the module loses its parser.
class ThrowingHandler : public CEGUI::XMLHandler {
public:
    const CEGUI::String &getDefaultResourceGroup() const override { return mGroup; }
    void elementStart(const CEGUI::String &element, const CEGUI::XMLAttributes &) override {
        if (element == "unknown")
            throw std::runtime_error("no such element");
    }

private:
    CEGUI::String mGroup;
};

int ParseXmlInCegui(const char *text) {
    void *module = dlopen(CEGUI_EXPAT_MODULE, RTLD_NOW);
    if (!module)
        return 5;
    using Create = CEGUI::XMLParser *(*)();
    using Destroy = void (*)(CEGUI::XMLParser *);
    auto create = reinterpret_cast<Create>(dlsym(module, "createParser"));
    auto destroy = reinterpret_cast<Destroy>(dlsym(module, "destroyParser"));
    if (!create || !destroy)
        return 6;
    CEGUI::XMLParser *parser = create();
    ThrowingHandler handler;
    int result = 7;
    try {
        parser->parseXMLString(handler, text, "");
    } catch (const std::exception &) {
        result = 0;
    }
    destroy(parser);
    return result;  // the module stays mapped for the leak check's stacks
}

int QueryTreeWithoutFree() {
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return 2;
    XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 8, 8, 0, 0, 0);
    Window root, parent, *children = nullptr;
    unsigned int count = 0;
    XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count);
    children = nullptr;  // never handed to XFree
    XCloseDisplay(display);
    return count ? 0 : 3;
}

struct Counter {
    long value = 7;
    long Get() const { return value; }
};

alignas(16) unsigned char gStorage[64];

int RunLua(bool misaligned) {
    lua_State *state = luaL_newstate();
    luaL_openlibs(state);
    luabind::open(state);
    luabind::module(state)[luabind::class_<Counter>("Counter")
                               .def(luabind::constructor<>())
                               .def("Get", &Counter::Get)];
    int failed;
    if (misaligned) {
        // Only luabind reads it, through the reference it binds.
        luabind::globals(state)["counter"] = reinterpret_cast<Counter *>(gStorage + 4);
        failed = luaL_dostring(state, "got = counter:Get()");
    } else {
        failed = luaL_dostring(state, "local made = Counter() got = made:Get()");
    }
    lua_close(state);
    return failed ? 4 : 0;
}

// Made apart, as an array usually comes from elsewhere than its release.
__attribute__((noinline)) int *NewArray() { return new int[4]; }

int ArrayFreedByDelete() {
    int *values = NewArray();
    delete values;
    std::puts("went on after the mismatch");
    return 0;
}

// A thread's dynamic TLS block (malloc'd by glibc on the first use) that
// starts 16 bytes into a page: clang 14's runtime takes the two words before
// it, ASan's own chunk header, for the header an old glibc put there, and
// records them as the block's range; the leak check at exit scanned that range
// and died ("Tracer caught signal 11"). Where the block lands is chance (the
// run's allocations before it): here each try is a thread of its own that
// steps through its malloc(24) chunks until the next one starts 16 bytes into
// a page and lets glibc take that one. The thread that placed it stays alive
// for the exit's leak check, and what only its block holds must count as held.
const int kTlsTries = 8, kTlsSteps = 2048;
void *volatile gStepped[kTlsTries][kTlsSteps];

struct TlsPlacement {
    std::mutex mutex;
    std::condition_variable changed;
    int tries = 0;
    bool placed = false;
};

void PlaceTlsBlock(void **(*slots)(), TlsPlacement *placement, int attempt) {
    void *volatile *steps = gStepped[attempt];
    int n = 0;
    uintptr_t last = reinterpret_cast<uintptr_t>(steps[n++] = std::malloc(24));
    intptr_t stride = 0;
    while (n < kTlsSteps && !(stride && (last + stride) % 4096 == 16)) {
        const uintptr_t next = reinterpret_cast<uintptr_t>(steps[n++] = std::malloc(24));
        stride = intptr_t(next - last);
        last = next;
    }
    void **block = slots();   // nothing else allocates in between
    const bool placed = reinterpret_cast<uintptr_t>(block) % 4096 == 16;
    if (placed)
        block[0] = new int[4];
    {
        std::lock_guard<std::mutex> lock(placement->mutex);
        ++placement->tries;
        placement->placed = placement->placed || placed;
        placement->changed.notify_all();
    }
    while (placed)
        pause();
}

int DynamicTlsAtPageOffset16() {
    void *module = dlopen(DYNAMIC_TLS_MODULE, RTLD_NOW);
    if (!module)
        return 8;
    auto slots = reinterpret_cast<void **(*)()>(dlsym(module, "DynamicTlsSlots"));
    if (!slots)
        return 8;
    static TlsPlacement placement;   // the parked thread outlives this call
    for (int attempt = 0; attempt < kTlsTries; ++attempt) {
        std::thread thread(PlaceTlsBlock, slots, &placement, attempt);
        std::unique_lock<std::mutex> lock(placement.mutex);
        placement.changed.wait(lock, [&] { return placement.tries > attempt; });
        if (placement.placed) {
            thread.detach();
            std::printf("dynamic TLS block placed 16 bytes into a page on try %d\n", attempt + 1);
            std::fflush(stdout);   // before a leak check that may die
            return 0;
        }
        lock.unlock();
        thread.join();
    }
    return 9;
}

}  // namespace

int main(int argc, char **argv) {
    const std::string which = argc > 1 ? argv[1] : "";
    if (which == "expat-library")
        return ParseXmlInCegui("<layout><unknown/></layout>");
    if (which == "expat-ours")
        return ParseXml("<layout><unknown/></layout>");
    if (which == "expat-handler")
        return ParseXml("<layout><child/></layout>");
    if (which == "querytree-ours")
        return QueryTreeWithoutFree();
    if (which == "luabind-library")
        return RunLua(false);
    if (which == "luabind-ours")
        return RunLua(true);
    if (which == "mismatch-unit" || which == "mismatch-display")
        return ArrayFreedByDelete();
    if (which == "dynamic-tls")
        return DynamicTlsAtPageOffset16();
    std::fprintf(stderr, "unknown case '%s'\n", which.c_str());
    return 1;
}
