-- The peer bunnymark with nearest filtering, as the engine draws its sprites:
-- the default filter is set before the peer's love.load makes its image,
-- then the peer's own main.lua defines the benchmark (love.load, love.run).
love.graphics.setDefaultFilter("nearest", "nearest")
dofile(os.getenv("BUNNY_PEER_DIR") .. "/main.lua")
