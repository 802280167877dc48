-- Scripts that would hold the game, each in one function the engine calls.

function EndlessLoop()
    while true do end
end

function EndlessTailCall(n)
    return EndlessTailCall(n)
end

-- The overrun raised inside must not be swallowed by the script's own pcall.
function PcallInLoop()
    while true do
        pcall(function() while true do end end)
    end
end

function EndlessCoroutine()
    coroutine.wrap(function() while true do end end)()
end

-- A search that backtracks for ages inside the C matcher.
function Backtracking()
    return string.find(string.rep("a", 5000), string.rep("a*", 12) .. "b")
end

function BacktrackingMethod()
    local subject = string.rep("a", 5000)
    for _ in subject:gmatch(string.rep("a-", 8) .. "b") do end
end

-- The engine's message handler asks the error for its text.
function LoopingErrorText()
    error(setmetatable({}, { __tostring = function() while true do end end }))
end

function Hog()
    collectgarbage("stop")
    local t = {}
    while true do t[#t + 1] = string.rep("x", 1e5) .. #t end
end

function HugeString()
    return string.rep("x", 1e9)
end

-- Honest use stays untouched: a short search, a failed allocation caught by
-- the script itself.
function Honest()
    local ok, message = pcall(string.rep, "x", 1e9)
    local s = string.rep("ab", 200)
    return not ok and message == "not enough memory" and s:find("b+a") == 2
        and select(2, s:gsub("a", "")) == 200 and ("k=v"):match("^(%w+)=(%w+)$") == "k"
end

-- A long honest call: two instructions a turn.
function Spin(n)
    local sum = 0
    for i = 1, n do sum = sum + i end
    return sum > 0
end

-- Library calls that loop in C, and finalizers (run with Lua's hooks off).
function CLoopsAndFinalizers()
    local empty = string.rep("", 1e15)
    local long = setmetatable({}, { __len = function() return 2 ^ 31 - 2 end })
    local inserted = pcall(table.insert, long, 1, 0)
    local finalized = pcall(setmetatable, {}, { __gc = function() while true do end end })
    return empty == "" and not inserted and not finalized
        and getmetatable(kem.Vector3(1, 2, 3)) == nil and getmetatable("").__index == string
end

-- An honest mistake made every frame.
function Life(frame)
    undefinedHelper(frame)
end

function Alive()
    return 1
end

-- Finalizers the bindings would run (with Lua's hooks off).
function BindingFinalizer()
    local loop = function() while true do end end
    local v = kem.Vector3(1, 2, 3)
    local onClass = pcall(function() kem.Vector3.__finalize = loop end)
    local onObject = pcall(function() v.__finalize = loop end)
    v = nil
    for i = 1, 10 do local w = kem.Vector3(i, 0, 0) end
    collectgarbage()
    local w = kem.Vector3(4, 0, 0)
    w.x = 7   -- the bound fields still take values
    return class == nil and not onClass and not onObject and w.x == 7
end
