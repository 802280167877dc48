#include "ScriptSandbox.h"

#include <Platform.h>

#include <lua.hpp>
#include <luabind/detail/class_registry.hpp>
#include <luabind/detail/class_rep.hpp>
#include <luabind/luabind.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <set>

namespace {

using Clock = std::chrono::steady_clock;

const char kStoppedMessage[] = "stopped: ran past its time budget";

// Where the set opened at p[open] ('[') closes: the index of its ']', or
// the pattern's end when it never closes; 0 when an escape or the set's
// first character runs past the end.
size_t SetClose(const char* p, size_t m, size_t open)
{
    size_t j = open + 1;
    if (j < m && p[j] == '^')
        ++j;
    do {
        if (j >= m)
            return 0;
        j += p[j] == '%' ? 2 : 1;
    } while (j < m && p[j] != ']');
    return j;
}

// Worst-case steps of Lua's backtracking matcher for a pattern over a subject
// of `length` bytes: every item that matches a varying length may be retried
// at every position, for every start. 0 for a malformed pattern (the matcher
// itself refuses it at once).
double PatternSteps(size_t length, const char* p, size_t m, bool anchorable)
{
    const double positions = std::log(static_cast<double>(length) + 1.0);
    double logSteps = 0.0;
    size_t i = 0;
    if (anchorable && m > 0 && p[0] == '^')
        ++i;
    else
        logSteps += positions;
    while (i < m) {
        const char c = p[i];
        size_t end = i + 1;
        if (c == '(' || c == ')') {
            ++i;
            continue;
        }
        if (c == '%') {
            if (i + 1 >= m)
                return 0.0;
            const char e = p[i + 1];
            if (e == 'b') {   // a balanced run scans the subject
                logSteps += positions;
                i += 4;
                continue;
            }
            if (e == 'f') {   // a frontier tests one position; skip its set
                i += 2;
                if (i < m && p[i] == '[') {
                    const size_t close = SetClose(p, m, i);
                    if (close == 0)
                        return 0.0;
                    i = close + 1;
                }
                continue;
            }
            if (std::isdigit(static_cast<unsigned char>(e))) {   // a back reference compares a run
                logSteps += positions;
                i += 2;
                continue;
            }
            end = i + 2;
        } else if (c == '[') {
            const size_t close = SetClose(p, m, i);
            if (close == 0)
                return 0.0;
            end = close + 1;
        }
        if (end < m) {
            const char q = p[end];
            if (q == '*' || q == '+' || q == '-') {
                logSteps += positions;
                ++end;
            } else if (q == '?') {
                logSteps += std::log(2.0);
                ++end;
            }
        }
        i = end;
    }
    return std::exp(logSteps);
}

// Calls the library function a guard wraps (its upvalue) with the guard's
// arguments, returning what it returns.
int CallWrapped(lua_State* L)
{
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    return lua_gettop(L);
}

// string.find, match, gmatch and gsub run the whole search in C, where no
// count hook fires: a search whose worst case is past the budget stops the
// script before it starts. Upvalues: the library's function, whether its 4th
// argument asks for a plain search, whether '^' anchors the pattern.
int GuardedPatternSearch(lua_State* L)
{
    size_t length = 0;
    size_t patternLength = 0;
    const char* subject = lua_type(L, 1) == LUA_TSTRING || lua_type(L, 1) == LUA_TNUMBER
                              ? lua_tolstring(L, 1, &length) : nullptr;
    const char* pattern = lua_type(L, 2) == LUA_TSTRING || lua_type(L, 2) == LUA_TNUMBER
                              ? lua_tolstring(L, 2, &patternLength) : nullptr;
    const bool plain = lua_toboolean(L, lua_upvalueindex(2)) && lua_toboolean(L, 4);
    if (subject && pattern && !plain &&
        PatternSteps(length, pattern, patternLength, lua_toboolean(L, lua_upvalueindex(3))) >
            scriptlimits::kPatternSteps) {
        if (ScriptSandbox* sandbox = ScriptSandbox::Of(L))
            sandbox->Stop();
        return luaL_error(L, "%s (a string pattern over %d bytes)", kStoppedMessage, static_cast<int>(length));
    }
    return CallWrapped(L);
}

// string.rep of an empty string and separator loops n times in C for nothing.
int GuardedRep(lua_State* L)
{
    size_t length = 0;
    size_t separator = 0;
    luaL_checklstring(L, 1, &length);
    luaL_checkinteger(L, 2);
    luaL_optlstring(L, 3, "", &separator);
    if (length + separator == 0) {
        lua_pushliteral(L, "");
        return 1;
    }
    return CallWrapped(L);
}

// table.insert and table.remove shift up to the table's length in C; a
// __len that answers 2^31 would keep them there for a minute.
int GuardedShift(lua_State* L)
{
    if (lua_type(L, 1) == LUA_TTABLE) {
        const long length = static_cast<long>(luaL_len(L, 1));
        if (length > scriptlimits::kTableLength)
            return luaL_error(L, "table length %d is too long to shift", static_cast<int>(length));
    }
    return CallWrapped(L);
}

// Lua runs finalizers with its hooks off: a __gc of the script's could loop
// beyond any budget. Scripts get no finalizers (Lua 5.1 had none for tables),
// nor the bindings' metatables, whose __gc they could replace.
int GuardedSetMetatable(lua_State* L)
{
    if (lua_type(L, 2) == LUA_TTABLE) {
        lua_pushliteral(L, "__gc");
        lua_rawget(L, 2);
        const bool finalizer = !lua_isnil(L, -1);
        lua_pop(L, 1);
        if (finalizer)
            return luaL_error(L, "scripts may not set a __gc finalizer");
    }
    return CallWrapped(L);
}

int GuardedGetMetatable(lua_State* L)
{
    if (lua_type(L, 1) == LUA_TUSERDATA) {
        lua_pushnil(L);
        return 1;
    }
    return CallWrapped(L);
}

// luabind calls an object's "__finalize" from its __gc, where Lua runs no
// hook: a script's own would loop beyond any budget. Neither a bound class
// nor one of its objects takes one (nor a "__gc").
int GuardedBindingNewIndex(lua_State* L)
{
    const char* key = lua_type(L, 2) == LUA_TSTRING ? lua_tostring(L, 2) : nullptr;
    if (key && (std::strcmp(key, "__finalize") == 0 || std::strcmp(key, "__gc") == 0))
        return luaL_error(L, "scripts may not set a finalizer (%s)", key);
    return CallWrapped(L);
}

// Wraps the __newindex of the metatable on top of the stack once; pops it.
void GuardNewIndex(lua_State* L, std::set<const void*>& done)
{
    if (lua_istable(L, -1) && done.insert(lua_topointer(L, -1)).second) {
        lua_pushliteral(L, "__newindex");
        lua_rawget(L, -2);
        if (lua_isfunction(L, -1)) {
            lua_pushcclosure(L, GuardedBindingNewIndex, 1);
            lua_pushliteral(L, "__newindex");
            lua_insert(L, -2);
            lua_rawset(L, -3);
        } else {
            lua_pop(L, 1);
        }
    }
    lua_pop(L, 1);
}

// Replaces table[name] by `guard` holding the original and `flags` upvalues.
void Guard(lua_State* L, const char* table, const char* name, lua_CFunction guard, int flags = 0, bool first = false,
           bool second = false)
{
    if (table)
        lua_getglobal(L, table);
    else
        lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return;
    }
    lua_getfield(L, -1, name);
    if (!lua_iscfunction(L, -1)) {
        lua_pop(L, 2);
        return;
    }
    int upvalues = 1;
    if (flags > 0) {
        lua_pushboolean(L, first);
        lua_pushboolean(L, second);
        upvalues = 3;
    }
    lua_pushcclosure(L, guard, upvalues);
    lua_setfield(L, -2, name);
    lua_pop(L, 1);
}

int Panic(lua_State* L)
{
    const char* message = lua_tostring(L, -1);
    PlatLog("CScriptVM => FATAL Lua error outside a protected call: %s", message ? message : "(no message)");
    return 0;
}

}  // namespace

void* ScriptSandbox::Allocate(void* user, void* block, size_t oldSize, size_t newSize)
{
    ScriptSandbox* sandbox = static_cast<ScriptSandbox*>(user);
    const size_t old = block ? oldSize : 0;   // without a block, oldSize is a type tag
    if (newSize == 0) {
        std::free(block);
        sandbox->mUsed -= old;
        return nullptr;
    }
    // Past the bound Lua answers "not enough memory" (after a full collection).
    if (newSize > old && sandbox->mUsed - old + newSize > sandbox->mLimit)
        return nullptr;
    void* moved = std::realloc(block, newSize);
    if (!moved)
        return nullptr;
    sandbox->mUsed = sandbox->mUsed - old + newSize;
    if (sandbox->mUsed > sandbox->mPeak)
        sandbox->mPeak = sandbox->mUsed;
    return moved;
}

void ScriptSandbox::Hook(lua_State* L, lua_Debug*)
{
    ScriptSandbox* sandbox = Of(L);
    if (!sandbox || sandbox->mDepth == 0)
        return;
    if (!sandbox->mStopped) {
        ++sandbox->mTicks;
        if (sandbox->mTicks * scriptlimits::kHookInterval <= scriptlimits::kCallInstructions &&
            Clock::now() <= sandbox->mDeadline)
            return;
        sandbox->mStopped = true;
    }
    // From now on every instruction raises, on this thread at least; others
    // raise at their next count.
    lua_sethook(L, &ScriptSandbox::Hook, LUA_MASKCOUNT, 1);
    luaL_error(L, "%s (%d ms)", kStoppedMessage, scriptlimits::kCallMs);
}

lua_State* ScriptSandbox::NewState(size_t memoryLimit)
{
    ScriptSandbox* sandbox = new ScriptSandbox(memoryLimit);
    lua_State* L = lua_newstate(&ScriptSandbox::Allocate, sandbox);
    if (!L) {
        delete sandbox;
        return nullptr;
    }
    lua_atpanic(L, &Panic);
    // Threads the script creates inherit the hook.
    lua_sethook(L, &ScriptSandbox::Hook, LUA_MASKCOUNT, scriptlimits::kHookInterval);
    return L;
}

ScriptSandbox* ScriptSandbox::Of(lua_State* L)
{
    void* user = nullptr;
    if (!L || lua_getallocf(L, &user) != &ScriptSandbox::Allocate)
        return nullptr;
    return static_cast<ScriptSandbox*>(user);
}

void ScriptSandbox::CloseState(lua_State* L)
{
    if (!L)
        return;
    // Lua runs finalizers with hooks off; the guards keep the script's own
    // out, so only the bindings' (in C++) run here.
    ScriptSandbox* sandbox = Of(L);
    lua_close(L);
    delete sandbox;
}

void ScriptSandbox::GuardLibraries(lua_State* L)
{
    Guard(L, "string", "find", GuardedPatternSearch, 1, true, true);
    Guard(L, "string", "match", GuardedPatternSearch, 1, false, true);
    Guard(L, "string", "gmatch", GuardedPatternSearch, 1, false, false);
    Guard(L, "string", "gsub", GuardedPatternSearch, 1, false, true);
    Guard(L, "string", "rep", GuardedRep);
    Guard(L, "table", "insert", GuardedShift);
    Guard(L, "table", "remove", GuardedShift);
    Guard(L, nullptr, "setmetatable", GuardedSetMetatable);
    Guard(L, nullptr, "getmetatable", GuardedGetMetatable);
}

void ScriptSandbox::GuardBindings(lua_State* L)
{
    // Classes defined in Lua would bring their own __finalize.
    lua_pushnil(L);
    lua_setglobal(L, "class");
    luabind::detail::class_registry* registry = luabind::detail::class_registry::get_registry(L);
    if (!registry)
        return;
    std::set<const void*> done;
    for (int metatable : {registry->cpp_class(), registry->cpp_instance(), registry->lua_class(),
                          registry->lua_instance()}) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, metatable);
        GuardNewIndex(L, done);
    }
    for (const auto& entry : registry->get_classes()) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, entry.second->metatable_ref());
        GuardNewIndex(L, done);
    }
}

void ScriptSandbox::Enter()
{
    if (mDepth++ > 0)
        return;
    mTicks = 0;
    mDeadline = Clock::now() + std::chrono::milliseconds(scriptlimits::kCallMs);
}

void ScriptSandbox::Leave()
{
    if (mDepth == 0 || --mDepth > 0)
        return;
    // The steps begun count whole: a call shorter than one step is one.
    mMostTicks = std::max(mMostTicks, mTicks + 1);
}
