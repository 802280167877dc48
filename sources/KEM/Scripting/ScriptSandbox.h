// What one Lua state may take from the game: memory through its own
// allocator, time through a count hook that checks each call into the state
// against an instruction count and the clock. A script past either is
// stopped where it stands; the game goes on.
#pragma once

#include <chrono>
#include <cstddef>

struct lua_State;

namespace scriptlimits {

// In a match the shipped scripts' states stay under 200 KB (the bindings
// included) and each of their calls runs a few hundred instructions: these
// bounds leave them far inside. An endless loop reaches the count in well
// under a tenth of a second.
const size_t kMemory = 16u << 20;
const int kCallMs = 200;
const long kCallInstructions = 20000000;
// Instructions between two looks at the budget.
const int kHookInterval = 1000;
// Worst-case steps of one string pattern search: about the budget's worth.
const double kPatternSteps = 2e7;
// Longest sequence table.insert and table.remove shift; no table under the
// memory bound comes near it.
const long kTableLength = 1L << 24;

}  // namespace scriptlimits

class ScriptSandbox {
public:
    // A new state whose allocations and calls this sandbox bounds, with the
    // guards of the standard functions that loop in C; null when there is no
    // memory for it.
    static lua_State* NewState(size_t memoryLimit = scriptlimits::kMemory);
    // The sandbox of a state (or of one of its threads).
    static ScriptSandbox* Of(lua_State* state);
    // Closes the state and frees its sandbox.
    static void CloseState(lua_State* state);
    // Guards the functions of the standard libraries opened on the state.
    static void GuardLibraries(lua_State* state);
    // Keeps finalizers out of the bound classes and their objects.
    static void GuardBindings(lua_State* state);

    // A call into the state starts the budget; a nested one shares it.
    void Enter();
    void Leave();
    // The budget ran out: every Lua instruction from then on raises, so that
    // no pcall inside the script can hold the call.
    bool Stopped() const { return mStopped; }
    void Stop() { mStopped = true; }

    size_t Used() const { return mUsed; }
    size_t Peak() const { return mPeak; }
    size_t Limit() const { return mLimit; }
    // The most Lua instructions one call into the state has run so far
    // (outermost calls, nested ones included), counted in the hook's steps:
    // an upper bound within kHookInterval. Unlike the time a call takes, it
    // is the same on a loaded machine.
    long MostCallInstructions() const { return mMostTicks * long(scriptlimits::kHookInterval); }

private:
    explicit ScriptSandbox(size_t limit) : mLimit(limit) {}
    static void* Allocate(void* sandbox, void* block, size_t oldSize, size_t newSize);
    static void Hook(lua_State* state, struct lua_Debug* debug);

    size_t mLimit;
    size_t mUsed = 0;
    size_t mPeak = 0;
    int mDepth = 0;
    long mTicks = 0;
    bool mStopped = false;
    long mMostTicks = 0;
    std::chrono::steady_clock::time_point mDeadline;
};
