-- Term runs the code the test gave this node; `nodes` holds every scripted
-- node by name as it was when the code was given.
function me()
    return script.getThis():getKEMSceneNode()
end

function Plan(code, names)
    nodes = {}
    for name in string.gmatch(names, "%S+") do
        nodes[name] = kem.getScenaricMgr():getObjectByName(name)
    end
    plan = code
end

function Term(frame)
    if plan then
        load(plan)()
    end
end
