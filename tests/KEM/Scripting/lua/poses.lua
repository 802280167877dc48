-- Moves the node above its own: Run("terrain():setPosition(...)").
function terrain()
    return script.getThis():getKEMSceneNode():getParent()
end

-- Another scripted node.
function named(name)
    return kem.getScenaricMgr():getObjectByName(name)
end

function Run(code)
    load(code)()
end
